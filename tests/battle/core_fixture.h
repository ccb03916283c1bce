// Fixture data for the battle core tests: a temporary working folder holding
// small self-made res/ files, and the kit in test mode around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/support/temp_dir.h"

class CBattleSystem;

namespace core_test {

// Colours of the fixture pictures, 0x00RRGGBB.
constexpr uint32_t kField1Color = 0x204060;
constexpr uint32_t kField2Color = 0x603020;
// Tile t of party member m's sheet is solid SpriteColor(m, t).
uint32_t SpriteColor(int member, int tile);
// Enemy kind k's picture is solid EnemyColor(k), EnemySize(k) pixels.
uint32_t EnemyColor(int kind);
struct Size {
    int width;
    int height;
};
Size EnemySize(int kind);

// Writes an RGBA PNG of width x height, every pixel opaque rgb.
void WriteSolidPng(const std::filesystem::path& path, int width, int height, uint32_t rgb);
// pixels: width * height entries of 0xAARRGGBB.
void WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint32_t>& pixels);
// Writes text as it is (tables carry their own CR LF).
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Table rows built in the files' column order.
std::string PartyRow(int id, const std::string& name, int enemyCount, int arrangeId,
                     const std::vector<int>& enemyIds);
std::string ArrangeRow(int id, const std::vector<std::pair<int, int>>& positions);
std::string EnemyRow(int id, const std::string& name, int maxHp, int atb, int attack);
// Two header lines, then the rows, each ended with CR LF.
std::string Table(const std::vector<std::string>& rows);
std::string MemberLine(int id, const std::string& name, int position, int hp, int atb, int attack);

// A set-up record with four members of ids 1 to 4 in the front row.
BATTLE_SETUP_ST MakeSetup(int fieldId, int enemyPartyId, int hp = 100, int atb = 0, int attack = 10);

// Writes every picture and sound a battle loads, a default.csv and the three
// enemy tables (party 3: kinds 1 and 2 in slots 0 and 1, arrangement 1).
void WriteStandardRes();

// The kit's test mode, the battle system singleton back on its start screen as
// a fresh process has it, then the battle program's own start-up (its sounds
// from ./res). Needs the kit shut down, as every test's TearDown leaves it.
void StartBattleProgramForTest();

// The kit in test mode around each test, in a fresh working folder with the
// standard res/, started as the battle program starts.
class BattleCoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One pass of the frame loop.
    void Frame();
    void Frames(int count);
    // Starts a battle from rec (null: the default battle).
    void Start(const BATTLE_SETUP_ST* rec);
    // Runs frames until nobody is busy and no command waits (at most limit).
    void RunUntilIdle(int limit = 1000);
    // A started battle (party 3: two enemies) with everyone at home, idle, and
    // gauges far from full, so that only what a test queues happens.
    void StartIdleBattle();
    // Sound events of one kind for a file name ending, in log order.
    int CountSound(int kind, const std::string& fileEnd) const;

    std::unique_ptr<test_support::TempWorkDir> dir_;
    CBattleSystem* battle_ = nullptr;
};

}  // namespace core_test
