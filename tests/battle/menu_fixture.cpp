/*
 * Builds the command-menu fixture on top of the battle core fixture. SetUp starts party 3 and then
 * parks every enemy gauge at kNeverReady, while StartWithEnemies writes the party, arrangement and
 * enemy tables under kTestParty and starts again against them. KeyFrame and KeyFrames drive input
 * one frame at a time through the kit's key table, and OpenTurn fills one member's gauge and
 * checks that the command menu opened for that member. The sound counters count plays of three
 * effect files in the kit's sound log, which both start paths clear. SolidAt and Absent read
 * back-screen pixels through the kit's test hooks.
 */
#include "tests/battle/menu_fixture.h"

#include <cstdio>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "platform/kit/testing/kit_test.h"

namespace menu_test {

namespace {

// Party id that StartWithEnemies writes into the party and arrangement tables and then passes to
// MakeSetup, so the battle reads the rows just written.
constexpr int kTestParty = 9;

}  // namespace

void MenuTest::SetUp() {
    BattleCoreTest::SetUp();
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3, 100, kNeverReady);
    Start(&setup);
    // The enemy gauges are set after Start has built the enemies, so no enemy fills its gauge and
    // queues a command during a test.
    for (int i = 0; i < battle_->enemyCount; ++i) battle_->enemies[i]->enemyInfo.atb = kNeverReady;
    RunUntilIdle();
    // Clearing here makes Decides, Cancels and CursorMoves count only the sounds that the test
    // itself triggers, not those of the battle start.
    kit::test::ClearSoundLog();
}

CDisplayManager* MenuTest::dm() const {
    return battle_->displayManager;
}

void MenuTest::StartWithEnemies(const std::vector<EnemyAt>& enemies) {
    std::vector<int> kinds;
    std::vector<std::pair<int, int>> places;
    for (const EnemyAt& e : enemies) {
        // A decreasing kind is reported but still recorded, so the test goes on with slots that
        // may not follow the list.
        if (!kinds.empty() && e.kind < kinds.back())
            ADD_FAILURE() << "kinds out of order: slots would not follow";
        kinds.push_back(e.kind);
        places.push_back({e.x, e.y});
    }
    // One party row for kTestParty lists the kinds in list order with their count, and one
    // arrangement row gives the positions in that same order.
    core_test::WriteFile("res/tables/EnemyPartyTable.csv",
                         core_test::Table({core_test::PartyRow(
                             kTestParty, "Test", static_cast<int>(kinds.size()), kTestParty, kinds)}));
    core_test::WriteFile("res/tables/ArrangeTable.csv",
                         core_test::Table({core_test::ArrangeRow(kTestParty, places)}));
    // Only kinds 1 to 3 exist in the enemy table, which is why EnemyAt kinds must stay in that
    // range.
    core_test::WriteFile("res/tables/EnemyTable.csv",
                         core_test::Table({core_test::EnemyRow(1, "Slime", 30, kNeverReady, 5),
                                           core_test::EnemyRow(2, "Bat", 30, kNeverReady, 5),
                                           core_test::EnemyRow(3, "Imp", 30, kNeverReady, 5)}));
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, kTestParty, 100, kNeverReady);
    Start(&setup);
    // Hit points are written by slot index after Start and before the idle run; slot i matches
    // enemies[i] only when the kinds do not decrease.
    for (size_t i = 0; i < enemies.size(); ++i) battle_->enemies[i]->hp = enemies[i].hp;
    RunUntilIdle();
    kit::test::ClearSoundLog();
}

void MenuTest::KeyFrame(std::initializer_list<int> keys) {
    KeyFrames({std::vector<int>(keys)});
}

void MenuTest::KeyFrames(const std::vector<std::vector<int>>& frames) {
    for (const std::vector<int>& keys : frames) {
        // A fresh zeroed 256-byte table for each frame, so only the keys listed for this frame are
        // 1; each key code must be below 256.
        uint8_t table[256] = {};
        for (int key : keys) table[key] = 1;
        kit::test::SetKeys(table);
        Frame();
    }
    const uint8_t none[256] = {};
    kit::test::SetKeys(none);
}

void MenuTest::OpenTurn(int member) {
    // An ASSERT failure here returns from this helper only, so the calling test keeps running
    // unless it checks for a fatal failure.
    battle_->characters[member]->charInfo.atb = 100;
    Frame();
    ASSERT_EQ(dm()->menuState, MENU_STATE_COMMAND);
    ASSERT_EQ(dm()->currentActor, member);
}

int MenuTest::Decides() const {
    return CountSound(kit::test::SoundEvent::Play, "sounds_02/001.mp3");
}

int MenuTest::Cancels() const {
    return CountSound(kit::test::SoundEvent::Play, "sounds_02/002.mp3");
}

int MenuTest::CursorMoves() const {
    return CountSound(kit::test::SoundEvent::Play, "sounds_02/003.mp3");
}

testing::AssertionResult SolidAt(int x, int y, int w, int h, uint32_t color) {
    // Scans a box one pixel larger on each side. For example, x = 10 and w = 16 check px from 9 to
    // 26, where 10 to 25 must match the colour and 9 and 26 must not.
    for (int py = y - 1; py <= y + h; ++py) {
        for (int px = x - 1; px <= x + w; ++px) {
            const bool inside = px >= x && px < x + w && py >= y && py < y + h;
            const bool match = kit::test::Pixel(px, py) == color;
            // Stops at the first mismatch in row order, and the message gives its position, its
            // actual colour and what was wanted.
            if (inside != match) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d,%d) is %06X; want %s%06X", px, py,
                              kit::test::Pixel(px, py), inside ? "" : "anything but ", color);
                return testing::AssertionFailure() << text;
            }
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult Absent(uint32_t color) {
    // Covers the whole 320 x 240 back screen row by row and reports only the first pixel found.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (kit::test::Pixel(x, y) == color) {
                return testing::AssertionFailure() << "colour found at (" << x << "," << y << ")";
            }
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace menu_test
