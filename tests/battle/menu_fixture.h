// Fixture of the display manager and command menu tests: a started battle on
// the kit's test mode with every gauge far from full, so that only the turns a
// test opens happen, and keys pressed frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/key_codes.h"
#include "tests/battle/core_fixture.h"

class CDisplayManager;

namespace menu_test {

// Far below full: a gauge that never fills during a test.
constexpr int kNeverReady = -100000;

// The fixture pictures of core_fixture.cpp: a solid 16 x 16 cursor and a solid
// 10 x 10 mark.
constexpr uint32_t kCursorColor = 0xF0F0F0;
constexpr uint32_t kMarkColor = 0xF0F000;

// One enemy of a test's own party: its kind (1 to 3), home position and hit points.
struct EnemyAt {
    int kind;
    int x;
    int y;
    int hp = 30;
};

class MenuTest : public core_test::BattleCoreTest {
protected:
    // The standard party 3 (kind 1 at (10, 20), kind 2 at (60, 40)).
    void SetUp() override;

    CDisplayManager* dm() const;
    // Replaces the battle by one against these enemies, everyone at home and
    // idle. The table builds its slots kind by kind, so kinds must not
    // decrease along the list for the slots to follow it.
    void StartWithEnemies(const std::vector<EnemyAt>& enemies);
    // One frame with exactly these keys down; they are up again for the next.
    void KeyFrame(std::initializer_list<int> keys);
    // One frame per entry with exactly its keys down (an empty entry releases
    // them, so that a key can be pressed again); all up afterwards.
    void KeyFrames(const std::vector<std::vector<int>>& frames);
    // Fills member's gauge and runs the frame in which its turn opens.
    void OpenTurn(int member);
    // Plays of the decide, cancel and cursor effects since the log was cleared.
    int Decides() const;
    int Cancels() const;
    int CursorMoves() const;
};

// Exactly a solid rectangle of colour at (x, y), and no pixel of that colour
// in the one-pixel ring around it.
testing::AssertionResult SolidAt(int x, int y, int w, int h, uint32_t color);
// No pixel of colour anywhere on the back screen.
testing::AssertionResult Absent(uint32_t color);

}  // namespace menu_test
