// What the frame draw adds over the combatants: the windows in their order,
// the cursor and the mark by menu state, and the cursor-control error box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/field.h"
#include "battle/windows/menu_window.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/menu_fixture.h"
#include "tests/support/screen_pixels.h"

namespace {

using namespace menu_test;

constexpr int kCursorSize = 16;
constexpr int kMarkSize = 10;
// Member 0 stands at (230, 45) in the front row: the mark 2 right, 12 above.
constexpr int kMarkX = 232;
constexpr int kMarkY = 33;

struct CursorCase {
    const char* name;
    std::vector<std::vector<int>> frames;  // after member 0's turn opened
    int cursorX;                           // -1: no cursor
    int cursorY;
    bool mark;
};

void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << c.name;
}

const CursorCase kCursorCases[] = {
    {"CommandMenuOnFight", {}, 17, 178, true},
    {"CommandMenuOnItem", {{kKeyDown}}, 17, 223, true},
    {"SecondMenuRow0", {{kKeyRight}}, 107, 178, true},
    {"SecondMenuRow2", {{kKeyRight}, {kKeyDown}, {}, {kKeyDown}}, 107, 208, true},
    {"BackOnTheCommandMenuRow", {{kKeyDown}, {kKeyRight}, {kKeyZ}}, 17, 223, true},
    // Bat, 20 x 24 at (60, 40): 8 left of its home x, 8 above half its height.
    {"TargetOnTheBat", {{kKeyX}}, 52, 44, false},
    // Slime, 40 x 30 at (10, 20).
    {"TargetOnTheSlime", {{kKeyX}, {kKeyLeft}}, 2, 27, false},
    {"BackFromTargetChoice", {{kKeyX}, {kKeyZ}}, 17, 178, true},
    {"ItemWindowShowsNeither", {{kKeyDown}, {kKeyX}}, -1, 0, false},
    {"TurnGivenUpShowsNeither", {{kKeyS}}, -1, 0, false},
};

class CursorAndMark : public MenuTest, public testing::WithParamInterface<CursorCase> {};

TEST_P(CursorAndMark, DrawnWhereTheStateSays) {
    const CursorCase& c = GetParam();
    OpenTurn(0);
    KeyFrames(c.frames);
    if (c.cursorX == -1) {
        EXPECT_TRUE(Absent(kCursorColor));
    } else {
        EXPECT_TRUE(SolidAt(c.cursorX, c.cursorY, kCursorSize, kCursorSize, kCursorColor));
        EXPECT_EQ(dm()->cursorX, c.cursorX);
        EXPECT_EQ(dm()->cursorY, c.cursorY);
    }
    if (c.mark) {
        EXPECT_TRUE(SolidAt(kMarkX, kMarkY, kMarkSize, kMarkSize, kMarkColor));
    } else {
        EXPECT_TRUE(Absent(kMarkColor));
    }
}

INSTANTIATE_TEST_SUITE_P(Draw, CursorAndMark, testing::ValuesIn(kCursorCases),
                         [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

TEST_F(MenuTest, NoCursorOrMarkBeforeAnyTurn) {
    Frame();
    EXPECT_TRUE(Absent(kCursorColor));
    EXPECT_TRUE(Absent(kMarkColor));
}

TEST_F(MenuTest, MarkFollowsTheActingMember) {
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3, 100, kNeverReady);
    setup.charInfo[3].position = 1;
    Start(&setup);
    for (int i = 0; i < battle_->enemyCount; ++i) battle_->enemies[i]->enemyInfo.atb = kNeverReady;
    RunUntilIdle();
    OpenTurn(3);
    EXPECT_TRUE(SolidAt(275 + 2, 135 - 12, kMarkSize, kMarkSize, kMarkColor));
}

// The bottom row once the menus have been shown and closed again is the same
// as before any turn: hidden windows draw nothing, not even their frames.
TEST_F(MenuTest, HiddenWindowsDrawNothing) {
    StartWithEnemies({{1, 40, 60}, {2, 120, 80}});
    Frame();
    const Region bottom{0, 170, 320, 70};
    const std::vector<uint32_t> before = Snapshot(bottom);
    // The information window's place holds only the field.
    EXPECT_TRUE(RegionMatches({20, 5, 280, 25}, [](int, int) { return core_test::kField1Color; }));

    OpenTurn(0);
    KeyFrame({kKeyRight});
    EXPECT_FALSE(RegionMatches(bottom, before)) << "the menus did not show";
    KeyFrame({kKeyX});  // guard: the turn ends with the gauge at 0, as before
    ASSERT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_TRUE(RegionMatches(bottom, before));
}

// The red of a flashing enemy is the enemy's alone: the members and windows
// drawn after it keep their colours.
TEST_F(MenuTest, EnemyFlashTintsOnlyTheEnemy) {
    Frame();
    const Region bottom{0, 170, 320, 70};
    const std::vector<uint32_t> windows = Snapshot(bottom);
    const CCharacter* member = battle_->characters[0];
    const uint32_t memberColor = kit::test::Pixel(member->x + 13, member->y + 13);

    CEnemy* enemy = battle_->enemies[0];
    enemy->SetAction(ACTION_ATTACK, {ACTION_CODE_ENEMY_ATTACK, 1, 1});
    Frame();  // counter 0: flashing
    EXPECT_EQ(kit::test::Pixel(enemy->x + 3, enemy->y + 3), core_test::EnemyColor(1) & 0xFF0000);
    EXPECT_EQ(kit::test::Pixel(member->x + 13, member->y + 13), memberColor);
    EXPECT_TRUE(RegionMatches(bottom, windows));
    Frame();  // counter 1: its own colours
    EXPECT_EQ(kit::test::Pixel(enemy->x + 3, enemy->y + 3), core_test::EnemyColor(1));
}

TEST_F(MenuTest, VictoryDrawsTheInformationWindowAndNoCursor) {
    OpenTurn(0);
    for (int i = 0; i < battle_->enemyCount; ++i) battle_->enemies[i]->hp = 0;
    Frame();
    ASSERT_EQ(battle_->state, BATTLE_STATE_WIN);
    EXPECT_TRUE(Absent(kCursorColor));
    EXPECT_TRUE(Absent(kMarkColor));
    // The information window's frame chip lies over the field at its corner.
    EXPECT_NE(kit::test::Pixel(20, 5), core_test::kField1Color);
    EXPECT_EQ(kit::test::Pixel(19, 5), core_test::kField1Color);
}

std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

struct LostCursor {
    const char* name;
    std::vector<std::vector<int>> frames;
    int cursorX;
};

void PrintTo(const LostCursor& c, std::ostream* os) {
    *os << c.name;
}

const LostCursor kLostCursors[] = {
    {"CommandMenu", {}, 17},
    {"SecondMenu", {{kKeyRight}}, 107},
};

class CursorControlError : public MenuTest, public testing::WithParamInterface<LostCursor> {};

// A focused menu without a cursor row: the box, then row 0, and the frame
// drawn to its end.
TEST_P(CursorControlError, BoxThenRowZero) {
    OpenTurn(0);
    KeyFrames(GetParam().frames);
    CMenuWindow* menu = dm()->focusStack.back();
    menu->cursor = -1;
    Frame();
    ASSERT_EQ(kit::test::ErrorBoxes().size(), 1u);
    EXPECT_EQ(kit::test::ErrorBoxes()[0], Utf8(u8"カーソル制御エラー"));
    EXPECT_EQ(menu->cursor, 0);
    EXPECT_TRUE(SolidAt(GetParam().cursorX, 178, kCursorSize, kCursorSize, kCursorColor));
    EXPECT_TRUE(SolidAt(kMarkX, kMarkY, kMarkSize, kMarkSize, kMarkColor));
    Frame();
    EXPECT_EQ(kit::test::ErrorBoxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Draw, CursorControlError, testing::ValuesIn(kLostCursors),
                         [](const testing::TestParamInfo<LostCursor>& info) { return info.param.name; });

// A battle start message that comes while the box is open waits for the next
// frame's message processing: the draw finishes with the menu it started
// with, and the next frame starts the new battle.
TEST_F(MenuTest, BattleStartDuringTheErrorBoxWaitsForTheNextFrame) {
    OpenTurn(0);
    kit::ProcessMessages();
    battle_->Update();
    CMenuWindow* menu = dm()->commandMenu;
    menu->cursor = -1;
    BATTLE_SETUP_ST setup = core_test::MakeSetup(2, 3, 100, kNeverReady);
    std::vector<uint8_t> payload(sizeof setup);
    std::memcpy(payload.data(), &setup, sizeof setup);
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, BATTLE_SETUP_DATA_ID, payload, false);
    dm()->Draw();
    ASSERT_EQ(kit::test::ErrorBoxes().size(), 1u);
    EXPECT_EQ(dm()->commandMenu, menu);
    EXPECT_EQ(menu->cursor, 0);
    EXPECT_EQ(battle_->field->fieldId, 1);
    EXPECT_TRUE(SolidAt(17, 178, kCursorSize, kCursorSize, kCursorColor));

    Frame();
    EXPECT_EQ(battle_->field->fieldId, 2);
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_TRUE(dm()->focusStack.empty());
    EXPECT_TRUE(Absent(kCursorColor));
    EXPECT_EQ(kit::test::ErrorBoxes().size(), 1u);
}

}  // namespace
