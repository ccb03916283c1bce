// Every key of an open turn, as sequences of frames: where the menu state,
// the focus, the cursor, the queues and the effect sounds end up.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/display_manager.h"
#include "battle/windows/item_window.h"
#include "battle/windows/menu_window.h"
#include "tests/battle/menu_fixture.h"

namespace {

using namespace menu_test;

enum Focus { kNone, kCommand, kSub, kItem };

struct KeyCase {
    const char* name;
    // One entry per frame: the keys down in it (an empty entry releases them,
    // so that the same key can be pressed again).
    std::vector<std::vector<int>> frames;
    int state;
    Focus top;
    int cursor;  // of the top menu; ignored without one
    bool subShown;
    std::list<int32_t> ready;
    int decides;
    int cancels;
    int cursorMoves;
    int attackTarget = -1;  // member 0 attacks this enemy slot; -1: no attack
    int guard = 0;
    int atb = 100;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

const KeyCase kCases[] = {
    {"DownSkipsEmptyRowsToItem", {{kKeyDown}}, MENU_STATE_COMMAND, kCommand, 3, false, {}, 0, 0, 1},
    {"DownOnItemDoesNothing",
     {{kKeyDown}, {}, {kKeyDown}},
     MENU_STATE_COMMAND,
     kCommand,
     3,
     false,
     {},
     0,
     0,
     1},
    {"UpOnFightDoesNothing", {{kKeyUp}}, MENU_STATE_COMMAND, kCommand, 0, false, {}, 0, 0, 0},
    {"UpFromItemBackToFight", {{kKeyDown}, {kKeyUp}}, MENU_STATE_COMMAND, kCommand, 0, false, {}, 0, 0, 2},
    {"RightOpensSecondMenuOnGuard", {{kKeyRight}}, MENU_STATE_COMMAND, kSub, 0, true, {}, 0, 0, 1},
    {"RightWhileSecondMenuFocusedDoesNothing",
     {{kKeyRight}, {kKeyDown}, {kKeyRight}},
     MENU_STATE_COMMAND,
     kSub,
     1,
     true,
     {},
     0,
     0,
     2},
    {"LeftOnCommandMenuDoesNothing", {{kKeyLeft}}, MENU_STATE_COMMAND, kCommand, 0, false, {}, 0, 0, 0},
    {"LeftClosesSecondMenuKeepingTheCommandRow",
     {{kKeyDown}, {kKeyRight}, {kKeyLeft}},
     MENU_STATE_COMMAND,
     kCommand,
     3,
     false,
     {},
     0,
     0,
     3},
    {"SecondMenuReopensOnGuard",
     {{kKeyRight}, {kKeyDown}, {kKeyLeft}, {kKeyRight}},
     MENU_STATE_COMMAND,
     kSub,
     0,
     true,
     {},
     0,
     0,
     4},
    {"SecondMenuRowsOneByOne",
     {{kKeyRight}, {kKeyDown}, {}, {kKeyDown}, {}, {kKeyDown}, {}, {kKeyDown}, {kKeyUp}},
     MENU_STATE_COMMAND,
     kSub,
     2,
     true,
     {},
     0,
     0,
     5},
    {"ZClosesSecondMenuTurnGoesOn",
     {{kKeyRight}, {kKeyZ}},
     MENU_STATE_COMMAND,
     kCommand,
     0,
     false,
     {},
     0,
     1,
     1},
    {"ZOnCommandMenuGivesTheTurnUp", {{kKeyZ}}, MENU_STATE_WAIT, kNone, 0, false, {0}, 0, 1, 0},
    {"SPassesTheTurnOn", {{kKeyS}}, MENU_STATE_WAIT, kNone, 0, false, {0}, 0, 1, 0},
    {"SPassesFromTheSecondMenu", {{kKeyRight}, {kKeyS}}, MENU_STATE_WAIT, kNone, 0, false, {0}, 0, 1, 1},
    {"SWithXPassesAndIgnoresX", {{kKeyS, kKeyX}}, MENU_STATE_WAIT, kNone, 0, false, {0}, 0, 1, 0},
    {"XOnFightStartsTargetChoice", {{kKeyX}}, MENU_STATE_TARGET, kCommand, 0, false, {}, 1, 0, 0},
    {"XOnItemOpensTheItemWindow", {{kKeyDown}, {kKeyX}}, MENU_STATE_ITEM, kItem, -1, false, {}, 1, 0, 1},
    {"ItemWindowIgnoresUpAndDown",
     {{kKeyDown}, {kKeyX}, {kKeyUp}, {kKeyDown}},
     MENU_STATE_ITEM,
     kItem,
     -1,
     false,
     {},
     1,
     0,
     1},
    {"ZClosesTheItemWindowBackOnItem",
     {{kKeyDown}, {kKeyX}, {kKeyZ}},
     MENU_STATE_COMMAND,
     kCommand,
     3,
     false,
     {},
     1,
     1,
     1},
    {"ItemWindowIgnoresSAndX",
     {{kKeyDown}, {kKeyX}, {kKeyS}, {kKeyX}},
     MENU_STATE_ITEM,
     kItem,
     -1,
     false,
     {},
     1,
     0,
     1},
    {"GuardEmptiesTheGaugeAndQueuesNothing",
     {{kKeyRight}, {kKeyX}},
     MENU_STATE_WAIT,
     kNone,
     0,
     false,
     {},
     1,
     0,
     1,
     -1,
     1,
     0},
    {"PassQueuesTheMemberAgain",
     {{kKeyRight}, {kKeyDown}, {kKeyX}},
     MENU_STATE_WAIT,
     kNone,
     0,
     false,
     {0},
     1,
     0,
     2},
    {"ChangeDecidesAndChangesNothing",
     {{kKeyRight}, {kKeyDown}, {}, {kKeyDown}, {kKeyX}},
     MENU_STATE_COMMAND,
     kSub,
     2,
     true,
     {},
     1,
     0,
     3},
    {"EscapeDecidesAndChangesNothing",
     {{kKeyRight}, {kKeyUp}, {kKeyDown}, {}, {kKeyDown}, {}, {kKeyDown}, {kKeyX}},
     MENU_STATE_COMMAND,
     kSub,
     3,
     true,
     {},
     1,
     0,
     4},
    {"DownWithXMovesThenDecides", {{kKeyDown, kKeyX}}, MENU_STATE_ITEM, kItem, -1, false, {}, 1, 0, 1},
    {"UpWithXMovesThenDecides",
     {{kKeyDown}, {kKeyUp, kKeyX}},
     MENU_STATE_TARGET,
     kCommand,
     0,
     false,
     {},
     1,
     0,
     2},
    {"ZOnSecondMenuWithXDecidesOnTheCommandMenu",
     {{kKeyRight}, {kKeyZ, kKeyX}},
     MENU_STATE_TARGET,
     kCommand,
     0,
     false,
     {},
     1,
     1,
     1},
    {"RightWithXOpensOnly", {{kKeyRight, kKeyX}}, MENU_STATE_COMMAND, kSub, 0, true, {}, 0, 0, 1},
    {"LeftWithXClosesOnly",
     {{kKeyRight}, {kKeyLeft, kKeyX}},
     MENU_STATE_COMMAND,
     kCommand,
     0,
     false,
     {},
     0,
     0,
     2},
    {"ZOnCommandMenuWithXGivesUpOnly", {{kKeyZ, kKeyX}}, MENU_STATE_WAIT, kNone, 0, false, {0}, 0, 1, 0},
    {"ZInTargetChoiceBackToFight",
     {{kKeyDown}, {kKeyUp}, {kKeyX}, {kKeyZ}},
     MENU_STATE_COMMAND,
     kCommand,
     0,
     false,
     {},
     1,
     1,
     2},
    {"XInTargetChoiceQueuesTheAttack",
     {{kKeyX}, {}, {kKeyX}},
     MENU_STATE_WAIT,
     kNone,
     0,
     false,
     {},
     2,
     0,
     0,
     1,
     0,
     0},
    {"XWithZInTargetChoiceAttacks",
     {{kKeyX}, {}, {kKeyX, kKeyZ}},
     MENU_STATE_WAIT,
     kNone,
     0,
     false,
     {},
     2,
     0,
     0,
     1,
     0,
     0},
    {"TargetKeyWithXMovesThenConfirms",
     {{kKeyX}, {}, {kKeyLeft, kKeyX}},
     MENU_STATE_WAIT,
     kNone,
     0,
     false,
     {},
     2,
     0,
     1,
     0,
     0,
     0},
    {"SInTargetChoiceDoesNothing", {{kKeyX}, {kKeyS}}, MENU_STATE_TARGET, kCommand, 0, false, {}, 1, 0, 0},
};

class CommandMenuKeys : public MenuTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(CommandMenuKeys, EndsAsExpected) {
    const KeyCase& c = GetParam();
    battle_->characters[0]->guard = 1;  // a new turn clears it
    OpenTurn(0);
    EXPECT_EQ(battle_->characters[0]->guard, 0);
    ASSERT_EQ(Decides() + Cancels() + CursorMoves(), 0) << "opening a turn plays nothing";
    KeyFrames(c.frames);

    CDisplayManager* d = dm();
    EXPECT_EQ(d->menuState, c.state);
    CMenuWindow* expectedTop = c.top == kCommand ? d->commandMenu
                               : c.top == kSub   ? d->subMenu
                               : c.top == kItem  ? static_cast<CMenuWindow*>(d->itemWindow)
                                                 : nullptr;
    std::list<CMenuWindow*> expectedStack;
    if (expectedTop != nullptr) expectedStack.push_back(d->commandMenu);
    if (expectedTop != nullptr && expectedTop != d->commandMenu) expectedStack.push_back(expectedTop);
    EXPECT_EQ(d->focusStack, expectedStack);
    if (expectedTop != nullptr) {
        EXPECT_EQ(expectedTop->cursor, c.cursor);
    }
    EXPECT_EQ(d->commandMenu->visible, expectedTop != nullptr ? 1 : 0);
    EXPECT_EQ(d->subMenu->visible, c.subShown ? 1 : 0);
    EXPECT_EQ(d->itemWindow->visible, c.top == kItem ? 1 : 0);
    EXPECT_EQ(d->currentActor, 0);
    EXPECT_EQ(battle_->readyQueue, c.ready);
    EXPECT_EQ(Decides(), c.decides);
    EXPECT_EQ(Cancels(), c.cancels);
    EXPECT_EQ(CursorMoves(), c.cursorMoves);

    const CCharacter* member = battle_->characters[0];
    if (c.attackTarget == -1) {
        EXPECT_EQ(member->action, ACTION_IDLE);
    } else {
        EXPECT_EQ(member->action, ACTION_ATTACK);
        EXPECT_EQ(member->actionParam.target, c.attackTarget);
    }
    EXPECT_EQ(member->guard, c.guard);
    EXPECT_EQ(member->charInfo.atb, c.atb);
}

INSTANTIATE_TEST_SUITE_P(Turn, CommandMenuKeys, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
