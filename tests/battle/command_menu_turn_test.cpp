// When a turn opens and ends: waiting for a ready member and for the last
// actor, the acting member falling, passing with nobody else waiting, and a
// battle start message in the middle of a turn.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/field.h"
#include "battle/number_animation.h"
#include "battle/windows/enemy_party_window.h"
#include "battle/windows/item_window.h"
#include "battle/windows/menu_window.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/menu_fixture.h"

namespace {

using namespace menu_test;

TEST_F(MenuTest, NobodyReadyKeepsWaiting) {
    // With the fixture's gauges nobody becomes ready within 30 frames, so no turn opens and
    // currentActor stays -1.
    Frames(30);
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_EQ(dm()->currentActor, -1);
    EXPECT_EQ(dm()->commandMenu->visible, 0);
    EXPECT_TRUE(dm()->focusStack.empty());
}

TEST_F(MenuTest, TurnOpensOnTheCommandMenuWithTheMarkOverTheMember) {
    battle_->characters[2]->guard = 1;
    // Opening the turn clears guard and places the mark 2 pixels right of and 12 pixels above the
    // member's home.
    OpenTurn(2);
    const CCharacter* member = battle_->characters[2];
    EXPECT_EQ(member->guard, 0);
    EXPECT_EQ(dm()->markX, member->homeX + 2);
    EXPECT_EQ(dm()->markY, member->homeY - 12);
    const CMenuWindow* menu = dm()->commandMenu;
    EXPECT_EQ(dm()->focusStack, std::list<CMenuWindow*>{dm()->commandMenu});
    EXPECT_EQ(menu->visible, 1);
    EXPECT_EQ(menu->cursor, 0);
    // Only rows 0 and 3 carry commands and every other row has id -1, which is why Down from fight
    // lands on item.
    const int ids[8] = {CMD_FIGHT, -1, -1, CMD_ITEM, -1, -1, -1, -1};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(menu->items[r].id, ids[r]) << r;
    EXPECT_STREQ(menu->items[0].text, "たたかう");
    EXPECT_STREQ(menu->items[3].text, "アイテム");
    EXPECT_TRUE(battle_->readyQueue.empty());
}

TEST_F(MenuTest, NextTurnResetsTheCursorAndMovesTheMark) {
    OpenTurn(0);
    KeyFrame({kKeyDown});
    battle_->characters[3]->charInfo.atb = 100;
    // Member 0 passes with S while member 3 is ready.
    KeyFrame({kKeyS});
    Frame();  // member 3 was waiting first
    EXPECT_EQ(dm()->currentActor, 3);
    EXPECT_EQ(dm()->commandMenu->cursor, 0);
    EXPECT_EQ(dm()->markX, battle_->characters[3]->homeX + 2);
    // The pass put member 0 behind member 3, so it is still queued.
    EXPECT_EQ(battle_->readyQueue, std::list<int32_t>{0});
}

TEST_F(MenuTest, PassWithNobodyElseWaitingReopensInTheNextFrame) {
    // With nobody else ready, the passing member is queued and its turn reopens in the very next
    // frame, gauge still full.
    OpenTurn(1);
    KeyFrame({kKeyS});
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_EQ(dm()->commandMenu->visible, 0);
    Frame();
    EXPECT_EQ(dm()->menuState, MENU_STATE_COMMAND);
    EXPECT_EQ(dm()->currentActor, 1);
    EXPECT_EQ(battle_->characters[1]->charInfo.atb, 100);
}

TEST_F(MenuTest, NextTurnWaitsForTheLastActorsAttackAndNumber) {
    OpenTurn(0);
    // X enters target choice and the empty Frame releases it. The second X confirms after member 1
    // has been made ready.
    KeyFrame({kKeyX});
    Frame();
    battle_->characters[1]->charInfo.atb = 100;
    KeyFrame({kKeyX});
    ASSERT_EQ(battle_->characters[0]->action, ACTION_ATTACK);
    int frames = 0;
    // The 300-frame cap only bounds the loop. Every waiting frame must find member 0 busy, so the
    // next turn opens in the first frame after the attack and its number have finished.
    while (dm()->menuState == MENU_STATE_WAIT && frames < 300) {
        // Busy as this frame's menu update saw it: the member's own update ran first.
        ASSERT_TRUE(battle_->IsCharBusy(battle_->characters[0])) << "turn held back after frame " << frames;
        Frame();
        ++frames;
    }
    EXPECT_EQ(dm()->menuState, MENU_STATE_COMMAND);
    EXPECT_EQ(dm()->currentActor, 1);
    EXPECT_FALSE(battle_->IsCharBusy(battle_->characters[0]));
    EXPECT_GT(frames, 10) << "an attack takes this long";
}

TEST_F(MenuTest, AnotherCombatantActingDoesNotHoldTheTurnBack) {
    // An enemy attack and member 2's damage number make IsBusy true, yet member 1's turn is still
    // opened.
    battle_->enemies[0]->SetAction(ACTION_ATTACK, {ACTION_CODE_ENEMY_ATTACK, 3, 1});
    battle_->characters[2]->number->Start(0, 0, 0, 5);
    OpenTurn(1);
    EXPECT_TRUE(battle_->IsBusy());
}

struct Fall {
    const char* name;
    std::vector<std::vector<int>> keys;  // frames that bring the turn to its state
    int state;
};

void PrintTo(const Fall& c, std::ostream* os) {
    *os << c.name;
}

// One row per menu state the acting member can fall in: the command menu, the second menu over it,
// and target choice.
const Fall kFalls[] = {
    {.name = "InTheCommandMenu", .keys = {}, .state = MENU_STATE_COMMAND},
    {.name = "InTheSecondMenu", .keys = {{kKeyRight}}, .state = MENU_STATE_COMMAND},
    {.name = "InTargetChoice", .keys = {{kKeyX}}, .state = MENU_STATE_TARGET},
};

class ActorFalls : public MenuTest, public testing::WithParamInterface<Fall> {};

// The menus stay while the member's damage number shows and close in the frame
// in which it stops counting as alive; nothing is queued.
TEST_P(ActorFalls, MenusCloseWhenItsNumberEnds) {
    OpenTurn(0);
    KeyFrames(GetParam().keys);
    ASSERT_EQ(dm()->menuState, GetParam().state);
    CCharacter* member = battle_->characters[0];
    // TakeDamage(1000) leaves the member alive while its number shows. The loop runs until
    // IsCharAlive turns false, capped at 200 frames, and the menu state must hold in every frame
    // before that.
    member->TakeDamage(1000);
    int frames = 0;
    while (battle_->IsCharAlive(member) && frames < 200) {
        EXPECT_EQ(dm()->menuState, GetParam().state);
        Frame();
        ++frames;
    }
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_EQ(dm()->commandMenu->visible, 0);
    EXPECT_EQ(dm()->subMenu->visible, 0);
    EXPECT_TRUE(dm()->focusStack.empty());
    EXPECT_TRUE(battle_->readyQueue.empty());
    EXPECT_EQ(member->action, ACTION_IDLE);
    // The fallen member was not queued, so no turn reopens in the frames that follow.
    Frames(5);
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
}

INSTANTIATE_TEST_SUITE_P(Turn, ActorFalls, testing::ValuesIn(kFalls),
                         [](const testing::TestParamInfo<Fall>& info) { return info.param.name; });

TEST_F(MenuTest, ActorFallingWithTheItemWindowOpenLosesItsTurnBackInTheCommandMenu) {
    OpenTurn(0);
    KeyFrame({kKeyDown});
    KeyFrame({kKeyX});
    ASSERT_EQ(dm()->menuState, MENU_STATE_ITEM);
    // hp is set to 0 directly, with no damage number. The item window stays open through three
    // frames, and the turn closes only in the frame after Z has brought back the command menu.
    battle_->characters[0]->charInfo.hp = 0;
    Frames(3);
    EXPECT_EQ(dm()->menuState, MENU_STATE_ITEM);
    KeyFrame({kKeyZ});
    EXPECT_EQ(dm()->menuState, MENU_STATE_COMMAND);
    Frame();
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_EQ(dm()->commandMenu->visible, 0);
}

// A battle start message while the second menu is open over a chosen target:
// the new battle starts with nothing of the old turn.
TEST_F(MenuTest, BattleStartMessageDuringATurnResetsEverything) {
    OpenTurn(0);
    // X lands on slot 1, Z goes back to fight and Right opens the second menu, leaving two windows
    // stacked. Member 3 is then queued in one frame.
    KeyFrame({kKeyX});
    ASSERT_EQ(dm()->targetIndex, 1);
    KeyFrame({kKeyZ});
    KeyFrame({kKeyRight});
    ASSERT_EQ(dm()->focusStack.size(), 2u);
    battle_->characters[3]->charInfo.atb = 100;
    Frame();
    ASSERT_EQ(battle_->readyQueue, std::list<int32_t>{3});

    BATTLE_SETUP_ST setup = core_test::MakeSetup(2, 3, 100, kNeverReady);
    // The setup struct's bytes become the payload unchanged, sized exactly sizeof setup, and are
    // queued as a copy-data message under BATTLE_SETUP_DATA_ID.
    std::vector<uint8_t> payload(sizeof setup);
    std::memcpy(payload.data(), &setup, sizeof setup);
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, BATTLE_SETUP_DATA_ID, payload, false);
    // One frame handles the message, and the field, menus, cursor, target and ready queue all
    // start over from it.
    Frame();

    CDisplayManager* d = dm();
    EXPECT_EQ(battle_->field->fieldId, 2);
    EXPECT_EQ(d->menuState, MENU_STATE_WAIT);
    EXPECT_TRUE(d->focusStack.empty());
    EXPECT_EQ(d->currentActor, -1);
    EXPECT_EQ(d->targetIndex, 0);
    EXPECT_EQ(d->selectedCommand, 0);
    EXPECT_EQ(d->commandMenu->visible, 0);
    EXPECT_EQ(d->subMenu->visible, 0);
    EXPECT_EQ(d->commandMenu->cursor, -1);
    EXPECT_TRUE(battle_->readyQueue.empty());
    // The enemy list already names the new party (Slime and Bat of party 3).
    EXPECT_STREQ(d->enemyPartyWindow->lines[0], "Slime");
    EXPECT_STREQ(d->enemyPartyWindow->lines[1], "Bat");
    // The new party has two enemies, so the third line is empty.
    EXPECT_STREQ(d->enemyPartyWindow->lines[2], "");
}

}  // namespace
