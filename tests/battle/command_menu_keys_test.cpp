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

// Which window is expected at the top of the focus stack; kNone means the stack is empty and the
// command menu is hidden.
enum Focus { kNone, kCommand, kSub, kItem };

// Where member 0's turn ends up after the frames. Every row names the state,
// the focused menu and the three effect counts; the rest, where a row leaves
// it out, is as its default says.
struct KeyCase {
    const char* name;
    // One entry per frame: the keys down in it (an empty entry releases them,
    // so that the same key can be pressed again).
    std::vector<std::vector<int>> frames;
    // Expected menuState after the last frame.
    int state;
    Focus top;
    int cursor = 0;  // of the top menu; ignored without one
    bool subShown = false;
    std::list<int32_t> ready = {};
    // decides, cancels and cursorMoves count the decide, cancel and cursor sounds played after the
    // turn opened.
    int decides;
    int cancels;
    int cursorMoves;
    int attackTarget = -1;  // member 0 attacks this enemy slot; -1: no attack
    int guard = 0;
    // Expected gauge of member 0. It stays 100 unless guarding or confirming an attack empties it.
    int atb = 100;
};

// gtest prints a parameter through this PrintTo overload, so failure output shows the row name
// instead of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// The command menu holds fight in row 0 and item in row 3 with empty rows between, so Down from
// fight jumps straight to 3. Right opens the second menu at row 0; its rows are guard, pass,
// change and escape. A key that cannot move plays no cursor sound: in SecondMenuRowsOneByOne the
// fourth Down on row 3 is silent, so Right, three Downs and one Up make 5. Z and S hand the turn
// back to the ready queue with a cancel sound, while guard empties the gauge without queueing.
const KeyCase kCases[] = {
    {.name = "DownSkipsEmptyRowsToItem",
     .frames = {{kKeyDown}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 3,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "DownOnItemDoesNothing",
     .frames = {{kKeyDown}, {}, {kKeyDown}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 3,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "UpOnFightDoesNothing",
     .frames = {{kKeyUp}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 0,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 0},
    {.name = "UpFromItemBackToFight",
     .frames = {{kKeyDown}, {kKeyUp}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 0,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 2},
    {.name = "RightOpensSecondMenuOnGuard",
     .frames = {{kKeyRight}},
     .state = MENU_STATE_COMMAND,
     .top = kSub,
     .cursor = 0,
     .subShown = true,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "RightWhileSecondMenuFocusedDoesNothing",
     .frames = {{kKeyRight}, {kKeyDown}, {kKeyRight}},
     .state = MENU_STATE_COMMAND,
     .top = kSub,
     .cursor = 1,
     .subShown = true,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 2},
    {.name = "LeftOnCommandMenuDoesNothing",
     .frames = {{kKeyLeft}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 0,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 0},
    {.name = "LeftClosesSecondMenuKeepingTheCommandRow",
     .frames = {{kKeyDown}, {kKeyRight}, {kKeyLeft}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 3,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 3},
    {.name = "SecondMenuReopensOnGuard",
     .frames = {{kKeyRight}, {kKeyDown}, {kKeyLeft}, {kKeyRight}},
     .state = MENU_STATE_COMMAND,
     .top = kSub,
     .cursor = 0,
     .subShown = true,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 4},
    {.name = "SecondMenuRowsOneByOne",
     .frames = {{kKeyRight}, {kKeyDown}, {}, {kKeyDown}, {}, {kKeyDown}, {}, {kKeyDown}, {kKeyUp}},
     .state = MENU_STATE_COMMAND,
     .top = kSub,
     .cursor = 2,
     .subShown = true,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 5},
    {.name = "ZClosesSecondMenuTurnGoesOn",
     .frames = {{kKeyRight}, {kKeyZ}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 0,
     .decides = 0,
     .cancels = 1,
     .cursorMoves = 1},
    {.name = "ZOnCommandMenuGivesTheTurnUp",
     .frames = {{kKeyZ}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .ready = {0},
     .decides = 0,
     .cancels = 1,
     .cursorMoves = 0},
    {.name = "SPassesTheTurnOn",
     .frames = {{kKeyS}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .ready = {0},
     .decides = 0,
     .cancels = 1,
     .cursorMoves = 0},
    {.name = "SPassesFromTheSecondMenu",
     .frames = {{kKeyRight}, {kKeyS}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .ready = {0},
     .decides = 0,
     .cancels = 1,
     .cursorMoves = 1},
    {.name = "SWithXPassesAndIgnoresX",
     .frames = {{kKeyS, kKeyX}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .ready = {0},
     .decides = 0,
     .cancels = 1,
     .cursorMoves = 0},
    {.name = "XOnFightStartsTargetChoice",
     .frames = {{kKeyX}},
     .state = MENU_STATE_TARGET,
     .top = kCommand,
     .cursor = 0,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 0},
    {.name = "XOnItemOpensTheItemWindow",
     .frames = {{kKeyDown}, {kKeyX}},
     .state = MENU_STATE_ITEM,
     .top = kItem,
     .cursor = -1,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "ItemWindowIgnoresUpAndDown",
     .frames = {{kKeyDown}, {kKeyX}, {kKeyUp}, {kKeyDown}},
     .state = MENU_STATE_ITEM,
     .top = kItem,
     .cursor = -1,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "ZClosesTheItemWindowBackOnItem",
     .frames = {{kKeyDown}, {kKeyX}, {kKeyZ}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 3,
     .decides = 1,
     .cancels = 1,
     .cursorMoves = 1},
    {.name = "ItemWindowIgnoresSAndX",
     .frames = {{kKeyDown}, {kKeyX}, {kKeyS}, {kKeyX}},
     .state = MENU_STATE_ITEM,
     .top = kItem,
     .cursor = -1,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "GuardEmptiesTheGaugeAndQueuesNothing",
     .frames = {{kKeyRight}, {kKeyX}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 1,
     .guard = 1,
     .atb = 0},
    {.name = "PassQueuesTheMemberAgain",
     .frames = {{kKeyRight}, {kKeyDown}, {kKeyX}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .ready = {0},
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 2},
    {.name = "ChangeDecidesAndChangesNothing",
     .frames = {{kKeyRight}, {kKeyDown}, {}, {kKeyDown}, {kKeyX}},
     .state = MENU_STATE_COMMAND,
     .top = kSub,
     .cursor = 2,
     .subShown = true,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 3},
    {.name = "EscapeDecidesAndChangesNothing",
     .frames = {{kKeyRight}, {kKeyUp}, {kKeyDown}, {}, {kKeyDown}, {}, {kKeyDown}, {kKeyX}},
     .state = MENU_STATE_COMMAND,
     .top = kSub,
     .cursor = 3,
     .subShown = true,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 4},
    {.name = "DownWithXMovesThenDecides",
     .frames = {{kKeyDown, kKeyX}},
     .state = MENU_STATE_ITEM,
     .top = kItem,
     .cursor = -1,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "UpWithXMovesThenDecides",
     .frames = {{kKeyDown}, {kKeyUp, kKeyX}},
     .state = MENU_STATE_TARGET,
     .top = kCommand,
     .cursor = 0,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 2},
    {.name = "ZOnSecondMenuWithXDecidesOnTheCommandMenu",
     .frames = {{kKeyRight}, {kKeyZ, kKeyX}},
     .state = MENU_STATE_TARGET,
     .top = kCommand,
     .cursor = 0,
     .decides = 1,
     .cancels = 1,
     .cursorMoves = 1},
    {.name = "RightWithXOpensOnly",
     .frames = {{kKeyRight, kKeyX}},
     .state = MENU_STATE_COMMAND,
     .top = kSub,
     .cursor = 0,
     .subShown = true,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 1},
    {.name = "LeftWithXClosesOnly",
     .frames = {{kKeyRight}, {kKeyLeft, kKeyX}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 0,
     .decides = 0,
     .cancels = 0,
     .cursorMoves = 2},
    {.name = "ZOnCommandMenuWithXGivesUpOnly",
     .frames = {{kKeyZ, kKeyX}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .ready = {0},
     .decides = 0,
     .cancels = 1,
     .cursorMoves = 0},
    {.name = "ZInTargetChoiceBackToFight",
     .frames = {{kKeyDown}, {kKeyUp}, {kKeyX}, {kKeyZ}},
     .state = MENU_STATE_COMMAND,
     .top = kCommand,
     .cursor = 0,
     .decides = 1,
     .cancels = 1,
     .cursorMoves = 2},
    {.name = "XInTargetChoiceQueuesTheAttack",
     .frames = {{kKeyX}, {}, {kKeyX}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .decides = 2,
     .cancels = 0,
     .cursorMoves = 0,
     .attackTarget = 1,
     .atb = 0},
    {.name = "XWithZInTargetChoiceAttacks",
     .frames = {{kKeyX}, {}, {kKeyX, kKeyZ}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .decides = 2,
     .cancels = 0,
     .cursorMoves = 0,
     .attackTarget = 1,
     .atb = 0},
    {.name = "TargetKeyWithXMovesThenConfirms",
     .frames = {{kKeyX}, {}, {kKeyLeft, kKeyX}},
     .state = MENU_STATE_WAIT,
     .top = kNone,
     .decides = 2,
     .cancels = 0,
     .cursorMoves = 1,
     .attackTarget = 0,
     .atb = 0},
    {.name = "SInTargetChoiceDoesNothing",
     .frames = {{kKeyX}, {kKeyS}},
     .state = MENU_STATE_TARGET,
     .top = kCommand,
     .cursor = 0,
     .decides = 1,
     .cancels = 0,
     .cursorMoves = 0},
};

// Joins the MenuTest fixture with a KeyCase parameter.
class CommandMenuKeys : public MenuTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(CommandMenuKeys, EndsAsExpected) {
    const KeyCase& c = GetParam();
    battle_->characters[0]->guard = 1;  // a new turn clears it
    // Opens member 0's turn on the command menu before any of the case's keys.
    OpenTurn(0);
    EXPECT_EQ(battle_->characters[0]->guard, 0);
    ASSERT_EQ(Decides() + Cancels() + CursorMoves(), 0) << "opening a turn plays nothing";
    // Each entry is played as one frame. The combined-key rows fix the order within a frame: a
    // cursor move, or Z on the second menu, is handled before X. Opening or closing the second
    // menu, giving up with Z and passing with S swallow an X in the same frame, and in target
    // choice X wins over Z.
    KeyFrames(c.frames);

    CDisplayManager* d = dm();
    EXPECT_EQ(d->menuState, c.state);
    // The item window is upcast to CMenuWindow* so all three branches share a type for the
    // comparison with the focus stack.
    CMenuWindow* expectedTop = c.top == kCommand ? d->commandMenu
                               : c.top == kSub   ? d->subMenu
                               : c.top == kItem  ? static_cast<CMenuWindow*>(d->itemWindow)
                                                 : nullptr;
    // An open stack always has the command menu at the bottom, with a second menu or the item
    // window above it. With kNone the stack is empty.
    std::list<CMenuWindow*> expectedStack;
    if (expectedTop != nullptr) expectedStack.push_back(d->commandMenu);
    if (expectedTop != nullptr && expectedTop != d->commandMenu) expectedStack.push_back(expectedTop);
    EXPECT_EQ(d->focusStack, expectedStack);
    // The cursor is compared only when a menu is still open, because a closed turn has no top menu
    // to check.
    if (expectedTop != nullptr) {
        EXPECT_EQ(expectedTop->cursor, c.cursor);
    }
    // The command menu stays visible under the second menu and the item window, and hides only
    // once the turn has closed.
    EXPECT_EQ(d->commandMenu->visible, expectedTop != nullptr ? 1 : 0);
    EXPECT_EQ(d->subMenu->visible, c.subShown ? 1 : 0);
    EXPECT_EQ(d->itemWindow->visible, c.top == kItem ? 1 : 0);
    // currentActor still names member 0 even after the turn ends in MENU_STATE_WAIT.
    EXPECT_EQ(d->currentActor, 0);
    // readyQueue holds member 0 again only after giving up with Z, passing with S or choosing
    // pass. A confirmed attack or a guard leaves it empty.
    EXPECT_EQ(battle_->readyQueue, c.ready);
    EXPECT_EQ(Decides(), c.decides);
    EXPECT_EQ(Cancels(), c.cancels);
    EXPECT_EQ(CursorMoves(), c.cursorMoves);

    const CCharacter* member = battle_->characters[0];
    // Without a confirmed target the member must still be idle; no other key row starts an action.
    if (c.attackTarget == -1) {
        EXPECT_EQ(member->action, ACTION_IDLE);
    } else {
        EXPECT_EQ(member->action, ACTION_ATTACK);
        EXPECT_EQ(member->actionParam.target, c.attackTarget);
    }
    // Only the guard row sets guard, after OpenTurn cleared it.
    EXPECT_EQ(member->guard, c.guard);
    EXPECT_EQ(member->charInfo.atb, c.atb);
}

INSTANTIATE_TEST_SUITE_P(Turn, CommandMenuKeys, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
