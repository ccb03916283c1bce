/*
 * Builds the world the battle core tests run in. It writes small solid-colour PNGs, silent MP3s
 * and CSV tables into res/ under a temporary working folder, then starts the kit in test mode and
 * the battle program as a fresh process would. The colour and size helpers are also what tests use
 * to predict screen pixels, so pictures and expectations come from one source.
 * BattleCoreTest::SetUp keeps a fixed order: folder, res files, start-up, then an empty sound log,
 * so sound counts see only what a test causes. TearDown shuts the kit down before the folder goes,
 * leaving the state the next start-up needs.
 */
#include "tests/battle/core_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "battle/battle_system.h"
#include "battle/command_manager.h"
#include "battle/enemy.h"
#include "battle/frame_loop.h"
#include "battle/program_startup.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "tests/support/setup_record.h"

namespace fs = std::filesystem;

namespace core_test {

uint32_t SpriteColor(int member, int tile) {
    // Red is 40*member, green 10+15*tile and blue 200-30*member, each kept within one byte for
    // members 1 to 4 and tiles 0 to 14. For example, member 2 tile 3 gives 80, 55 and 140, which
    // is 0x50378C.
    return static_cast<uint32_t>((40 * member) << 16 | (10 + 15 * tile) << 8 | (200 - 30 * member));
}

uint32_t EnemyColor(int kind) {
    // Red steps by 20 per kind (kind 1 gives 0x328010, kind 9 red 210), so the red channel alone
    // tells kinds apart, as the flash test's EnemyColor(1) & 0xFF0000 relies on.
    return static_cast<uint32_t>((30 + 20 * kind) << 16 | 0x80 << 8 | 0x10);
}

Size EnemySize(int kind) {
    // Kinds 1 and 2 have the sizes the layout tests count on (Slime 40 x 30, Bat 20 x 24); every
    // other kind is 32 x 32.
    switch (kind) {
        case 1:
            return {40, 30};
        case 2:
            return {20, 24};
        default:
            return {32, 32};
    }
}

void WritePng(const fs::path& path, int width, int height, const std::vector<uint32_t>& pixels) {
    fs::create_directories(path.parent_path());
    // A failed write is a non-fatal failure, so the rest of the res set-up still runs and later
    // checks show what is missing.
    if (!WriteArgbPng(path.string(), width, height, pixels)) ADD_FAILURE() << "cannot write " << path;
}

void WriteSolidPng(const fs::path& path, int width, int height, uint32_t rgb) {
    // The pixel count is multiplied in size_t, and 0xFF000000 makes every pixel opaque whatever
    // alpha bits rgb carries.
    WritePng(path, width, height,
             std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF000000u | rgb));
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps the text's CR LF as written, with no newline translation.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string PartyRow(int id, const std::string& name, int enemyCount, int arrangeId,
                     const std::vector<int>& enemyIds) {
    std::string row =
        std::to_string(id) + "," + name + "," + std::to_string(enemyCount) + "," + std::to_string(arrangeId);
    // There are exactly ten enemy-id columns: missing ids become 0 and ids past the tenth are
    // dropped. PartyRow(3, "Party3", 2, 1, {1, 2}) gives "3,Party3,2,1,1,2" followed by twelve
    // ",0".
    for (int i = 0; i < 10; ++i)
        row += "," + std::to_string(i < static_cast<int>(enemyIds.size()) ? enemyIds[i] : 0);
    return row + ",0,0,0,0";
}

std::string ArrangeRow(int id, const std::vector<std::pair<int, int>>& positions) {
    // After the id and a 0 come ten x,y pairs, the unused ones 0,0. ArrangeRow(1, {{10, 20}})
    // begins "1,0,10,20,0,0".
    std::string row = std::to_string(id) + ",0";
    for (int i = 0; i < 10; ++i) {
        auto [x, y] = i < static_cast<int>(positions.size()) ? positions[i] : std::pair<int, int>{0, 0};
        row += "," + std::to_string(x) + "," + std::to_string(y);
    }
    return row;
}

std::string EnemyRow(int id, const std::string& name, int maxHp, int atb, int attack) {
    std::string row = std::to_string(id) + "," + name + ",7," + std::to_string(maxHp) + ",12," +
                      std::to_string(atb) + "," + std::to_string(attack);
    // The 21 filler columns hold 8 to 28, so no two trailing columns are equal.
    for (int i = 0; i < 21; ++i) row += "," + std::to_string(i + 8);
    return row;
}

std::string Table(const std::vector<std::string>& rows) {
    // The reader is expected to skip two header lines, so their text does not matter.
    std::string text = "header one\r\nheader,two\r\n";
    for (const std::string& row : rows) text += row + "\r\n";
    return text;
}

std::string MemberLine(int id, const std::string& name, int position, int hp, int atb, int attack) {
    // level, jobLevel, position, exp, hp, mp, atb, attack, then 21 more values.
    std::vector<int> values = {1, 1, position, 0, hp, 0, atb, attack};
    while (values.size() < 29) values.push_back(0);
    // Values are joined with ", " rather than the tables' bare comma, and there are always 29 of
    // them.
    std::string line = std::to_string(id) + "," + name;
    for (int v : values) line += ", " + std::to_string(v);
    return line + "\r\n";
}

BATTLE_SETUP_ST MakeSetup(int fieldId, int enemyPartyId, int hp, int atb, int attack) {
    return test_support::FourMemberSetup(fieldId, enemyPartyId, {hp, 0, atb, attack});
}

void WriteStandardRes() {
    WriteSolidPng("res/graphs_02/field_01.png", 320, 240, kField1Color);
    WriteSolidPng("res/graphs_02/field_02.png", 320, 240, kField2Color);
    WriteSolidPng("res/graphs_02/cursor.png", 16, 16, 0xF0F0F0);
    WriteSolidPng("res/graphs_02/mark.png", 10, 10, 0xF0F000);
    WriteSolidPng("res/graphs_02/atb_gauge.png", 64, 9, 0x808080);
    // The 144 x 16 strip is nine 16-pixel cells in grey steps of 0x101010, from black in cell 0 to
    // 0x808080 in cell 8.
    std::vector<uint32_t> chips(144 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 144; ++x)
            chips[y * 144 + x] = 0xFF000000u | static_cast<uint32_t>(x / 16 * 0x101010);
    }
    WritePng("res/graphs_02/wnd_frame_chip.png", 144, 16, chips);
    for (int m = 1; m <= 4; ++m) {
        std::vector<uint32_t> sheet(405 * 27);
        for (int y = 0; y < 27; ++y) {
            // Each 405 x 27 sheet is fifteen 27-pixel tiles, with tile x / 27 in SpriteColor.
            for (int x = 0; x < 405; ++x) sheet[y * 405 + x] = 0xFF000000u | SpriteColor(m, x / 27);
        }
        char name[64];
        std::snprintf(name, sizeof name, "res/graphs_04/player_%03d.png", m);
        WritePng(name, 405, 27, sheet);
    }
    for (int k = 1; k <= 9; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "res/graphs_03/enemy_%03d.png", k);
        WriteSolidPng(name, EnemySize(k).width, EnemySize(k).height, EnemyColor(k));
    }
    for (const char* sound :
         {"res/sounds_01/battle_001.mp3", "res/sounds_01/battle_002.mp3", "res/sounds_01/battle_003.mp3",
          "res/sounds_02/001.mp3", "res/sounds_02/002.mp3", "res/sounds_02/003.mp3"}) {
        fs::create_directories(fs::path(sound).parent_path());
        if (!test_support::WriteSilentMp3(sound, 40)) ADD_FAILURE() << "cannot write " << sound;
    }
    // The header "4,500" is followed by four members at positions 0, 1, 0, 1, all with 100 hp and
    // attack 10.
    WriteFile("res/default.csv", "4,500\r\n" + MemberLine(1, "Aki", 0, 100, 0, 10) +
                                     MemberLine(2, "Bo", 1, 100, 0, 10) + MemberLine(3, "Cy", 0, 100, 0, 10) +
                                     MemberLine(4, "Dee", 1, 100, 0, 10));
    WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(3, "Party3", 2, 1, {1, 2})}));
    WriteFile("res/tables/ArrangeTable.csv",
              Table({ArrangeRow(1, {{10, 20}, {60, 40}, {110, 60}, {10, 100}})}));
    WriteFile("res/tables/EnemyTable.csv",
              Table({EnemyRow(1, "Slime", 30, 0, 5), EnemyRow(2, "Bat", 40, 0, 6)}));
}

void StartBattleProgramForTest() {
    kit::test::EnableTestMode();
    // The singleton outlives tests, so it is put back on its start screen before start-up.
    CBattleSystem::GetInstance()->ReturnToStartScreen();
    const StartupOutcome outcome = StartUpBattleProgram({});
    ASSERT_TRUE(outcome.kitStarted);
    // These ASSERTs only leave this function, which is why SetUp wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(outcome.fontFound);
}

void BattleCoreTest::SetUp() {
    dir_ = std::make_unique<test_support::TempWorkDir>("olv-core");
    WriteStandardRes();
    ASSERT_NO_FATAL_FAILURE(StartBattleProgramForTest());
    battle_ = CBattleSystem::GetInstance();
    kit::test::ClearSoundLog();
}

void BattleCoreTest::TearDown() {
    kit::Shutdown();
    dir_.reset();
}

void BattleCoreTest::Frame() {
    ASSERT_TRUE(RunFrame());
}

void BattleCoreTest::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void BattleCoreTest::Start(const BATTLE_SETUP_ST* rec) {
    battle_->StartBattle(rec);
}

void BattleCoreTest::RunUntilIdle(int limit) {
    // The condition is checked before each frame, so an idle battle runs no frame. Reaching limit
    // while still busy just stops, without a failure.
    for (int i = 0; i < limit && (battle_->IsBusy() || !battle_->commandManager->commandList.empty()); ++i)
        Frame();
}

void BattleCoreTest::StartIdleBattle() {
    // An atb of -100000 keeps members' gauges far from full. The enemies' atb is overwritten after
    // Start, because their table rows give 0.
    BATTLE_SETUP_ST setup = MakeSetup(1, 3, 100, -100000, 7);
    Start(&setup);
    for (int i = 0; i < battle_->enemyCount; ++i) battle_->enemies[i]->enemyInfo.atb = -100000;
    RunUntilIdle();
}

int BattleCoreTest::CountSound(int kind, const std::string& fileEnd) const {
    int count = 0;
    for (const auto& event : kit::test::SoundLog()) {
        // The length check comes before compare so the start offset can never be negative. The
        // ending "battle_001.mp3" matches "res/sounds_01/battle_001.mp3".
        if (event.kind == kind && event.path.size() >= fileEnd.size() &&
            event.path.compare(event.path.size() - fileEnd.size(), fileEnd.size(), fileEnd) == 0) {
            ++count;
        }
    }
    return count;
}

}  // namespace core_test
