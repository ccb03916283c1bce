// The battle system's states, frame update, set-up, victory and defeat.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/field.h"
#include "battle/key_codes.h"
#include "battle/manipulator.h"
#include "battle/number_animation.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;
using core_test::EnemyRow;
using core_test::PartyRow;
using core_test::Table;
using core_test::WriteFile;
using Sound = kit::test::SoundEvent;

// Each call builds a fresh all-zero table, so only the given key is down and any key set earlier
// is released.
void SetKey(uint8_t key, bool down) {
    uint8_t keys[256] = {};
    keys[key] = down ? 1 : 0;
    kit::test::SetKeys(keys);
}

TEST_F(BattleCoreTest, StartScreenWaitsWithoutKeys) {
    // Without input the start screen stays up and no sound is played.
    Frames(5);
    EXPECT_EQ(battle_->state, BATTLE_STATE_WAIT_START);
    EXPECT_TRUE(kit::test::SoundLog().empty());
}

TEST_F(BattleCoreTest, AnyKeyStartsTheDefaultBattle) {
    // One frame with X down leaves the start screen, and X is released right after.
    SetKey(kKeyX, true);
    Frame();
    SetKey(kKeyX, false);
    ASSERT_EQ(battle_->state, BATTLE_STATE_BATTLE);
    EXPECT_EQ(battle_->field->fieldId, 1);
    // The default battle uses field 1, 500 money, four members from the default file and enemy
    // party 3.
    EXPECT_EQ(battle_->money, 500);
    EXPECT_EQ(battle_->partySize, 4);
    EXPECT_STREQ(battle_->characters[0]->charInfo.name, "Aki");
    EXPECT_STREQ(battle_->characters[3]->charInfo.name, "Dee");
    ASSERT_EQ(battle_->enemyCount, 2);  // enemy party 3
    EXPECT_EQ(battle_->enemies[0]->enemyInfo.id, 1);
    EXPECT_EQ(battle_->enemies[1]->enemyInfo.id, 2);
    EXPECT_EQ(CountSound(Sound::Play, "battle_001.mp3"), 1);
    // Started after the display manager's update: nobody has moved yet.
    EXPECT_EQ(battle_->characters[0]->x, battle_->characters[0]->homeX + 50);
}

TEST_F(BattleCoreTest, EachDefaultBattleReadsTheFilesAnew) {
    // The files are changed after this first start, so the second start proves nothing was kept
    // from the first read.
    Start(nullptr);
    WriteFile("res/default.csv", "4,9\r\n" + core_test::MemberLine(2, "Zed", 0, 55, 0, 1) +
                                     core_test::MemberLine(1, "Y", 0, 1, 0, 1) +
                                     core_test::MemberLine(3, "X", 0, 1, 0, 1) +
                                     core_test::MemberLine(4, "W", 0, 1, 0, 1));
    // The enemy table now holds only kind 2, so party 3 keeps just one of its two enemies.
    WriteFile("res/tables/EnemyTable.csv", Table({EnemyRow(2, "Bat", 40, 0, 6)}));
    Start(nullptr);
    EXPECT_STREQ(battle_->characters[0]->charInfo.name, "Zed");
    EXPECT_EQ(battle_->characters[0]->charInfo.hp, 55);
    EXPECT_EQ(battle_->money, 9);
    // A kind missing from the enemy table is left out of the party, which leaves a count of 1.
    EXPECT_EQ(battle_->enemyCount, 1);
}

TEST_F(BattleCoreTest, HomePositionsBySlotAndRow) {
    BATTLE_SETUP_ST setup = core_test::MakeSetup(2, 3);
    setup.charInfo[1].position = 1;
    setup.charInfo[3].position = 7;  // any non-zero value is the back row
    setup.partySize = 1;             // four members all the same
    Start(&setup);
    // Home x is 230 + 5 × slot, plus 30 in the back row: 230, 235 + 30 = 265, 240, 245 + 30 = 275.
    // Home y steps by 30 from 45.
    const int expectedX[4] = {230, 265, 240, 275};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(battle_->characters[i], nullptr);
        EXPECT_EQ(battle_->characters[i]->homeX, expectedX[i]) << i;
        EXPECT_EQ(battle_->characters[i]->homeY, 45 + 30 * i) << i;
        // Entering members start 50 pixels right of home, and the enemy starts 100 pixels left of
        // its home.
        EXPECT_EQ(battle_->characters[i]->x, expectedX[i] + 50) << i;
        EXPECT_EQ(battle_->characters[i]->action, ACTION_ENTER) << i;
    }
    EXPECT_EQ(battle_->field->fieldId, 2);
    EXPECT_EQ(battle_->partySize, 1);
    EXPECT_EQ(battle_->enemies[0]->x, battle_->enemies[0]->homeX - 100);
    EXPECT_EQ(battle_->enemies[0]->action, ACTION_ENTER);
}

TEST_F(BattleCoreTest, InactiveWindowKeepsTheLastKeySnapshot) {
    Start(nullptr);
    SetKey(kKeyX, true);
    Frame();
    ASSERT_EQ(battle_->manipulator->holdFrames[kKeyX], 1);
    // While the window is inactive, the key snapshot and hold counts freeze, even though X is
    // released.
    kit::test::SetActive(false);
    SetKey(kKeyX, false);
    Frames(3);
    EXPECT_EQ(battle_->manipulator->keys[kKeyX], 1);
    EXPECT_EQ(battle_->manipulator->holdFrames[kKeyX], 1);
    kit::test::SetActive(true);
    SetKey(kKeyX, true);
    Frame();
    // On return the count resumes from 1 rather than starting over.
    EXPECT_EQ(battle_->manipulator->holdFrames[kKeyX], 2);
    SetKey(kKeyX, false);
    Frame();
    // Releasing the key resets the count to 0.
    EXPECT_EQ(battle_->manipulator->holdFrames[kKeyX], 0);
}

TEST_F(BattleCoreTest, StartBattleDropsQueuesAndRestartsTheMusic) {
    Start(nullptr);
    // Leaves a queued command, a ready member and changed hit points for the new start to discard.
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 0);
    battle_->AddReady(2);
    battle_->characters[1]->charInfo.hp = 3;
    kit::test::ClearSoundLog();
    // The members' hit points 77 and ATB 40 are both checked below.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3, 77, 40);
    Start(&setup);
    EXPECT_TRUE(battle_->commandManager->commandList.empty());
    EXPECT_TRUE(battle_->readyQueue.empty());
    EXPECT_EQ(battle_->characters[1]->charInfo.hp, 77);
    EXPECT_EQ(battle_->characters[1]->charInfo.atb, 40);
    // The running music is stopped, then the battle music starts from its beginning.
    const auto& log = kit::test::SoundLog();
    // The log holds three stops and then one looping play; only the first stop's path is checked.
    ASSERT_EQ(log.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log[i].kind, Sound::Stop) << i;
    EXPECT_EQ(log[0].path, "./res/sounds_01/battle_001.mp3");
    EXPECT_EQ(log[3].kind, Sound::Play);
    EXPECT_EQ(log[3].mode, kit::PlayMode::Loop);
    EXPECT_EQ(log[3].path, "./res/sounds_01/battle_001.mp3");
}

// A harness that runs the start-up again in the same process finds the battle
// system as a fresh process has it, whatever the last battle left behind.
TEST_F(BattleCoreTest, ReturnToStartScreenLeavesNothingOfTheLastBattle) {
    Start(nullptr);
    SetKey(kKeyX, true);
    Frame();
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 0);
    battle_->AddReady(2);
    // The platform layer is shut down before the reset, so the reset below runs with no kit open.
    kit::Shutdown();

    battle_->ReturnToStartScreen();
    EXPECT_EQ(battle_->state, BATTLE_STATE_WAIT_START);
    EXPECT_TRUE(battle_->readyQueue.empty());
    EXPECT_TRUE(battle_->commandManager->commandList.empty());
    EXPECT_EQ(battle_->money, 0);
    EXPECT_EQ(battle_->partySize, 0);
    EXPECT_EQ(battle_->enemyCount, 0);
    for (const CCharacter* member : battle_->characters) EXPECT_EQ(member, nullptr);
    for (const CEnemy* enemy : battle_->enemies) EXPECT_EQ(enemy, nullptr);
    // -1 marks a music slot that holds no handle.
    for (int32_t handle : battle_->bgmHandles) EXPECT_EQ(handle, -1);
    EXPECT_EQ(battle_->manipulator->keys[kKeyX], 0);
    EXPECT_EQ(battle_->manipulator->holdFrames[kKeyX], 0);
    EXPECT_EQ(battle_->field->image, -1);
    const CDisplayManager* d = battle_->displayManager;
    EXPECT_TRUE(d->windowList.empty());
    EXPECT_EQ(d->commandMenu, nullptr);
    EXPECT_EQ(d->cursorImage, 0);
    EXPECT_EQ(d->menuState, MENU_STATE_WAIT);
    EXPECT_EQ(d->currentActor, -1);

    // The start-up then runs the program as the first time: a key starts the
    // default battle with its music.
    ASSERT_NO_FATAL_FAILURE(core_test::StartBattleProgramForTest());
    // Clearing the log after the restart counts only the music that this key starts.
    kit::test::ClearSoundLog();
    SetKey(kKeyX, true);
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_BATTLE);
    EXPECT_EQ(CountSound(Sound::Play, "sounds_01/battle_001.mp3"), 1);
}

// Party 5 holds one enemy of kind 4 with 1 hit point.
class EndOfBattleTest : public BattleCoreTest {
protected:
    void SetUp() override {
        BattleCoreTest::SetUp();
        // Party 6 lists kinds 99 and 98, which the enemy table lacks, so it yields no enemies;
        // party 8 holds two ghosts with 0 hit points.
        WriteFile("res/tables/EnemyPartyTable.csv",
                  Table({PartyRow(3, "P3", 2, 1, {1, 2}), PartyRow(5, "One", 1, 1, {4}),
                         PartyRow(6, "Nobody", 3, 1, {99, 98}), PartyRow(8, "Ghosts", 2, 1, {5, 5})}));
        WriteFile("res/tables/EnemyTable.csv",
                  Table({EnemyRow(1, "Slime", 30, 0, 5), EnemyRow(2, "Bat", 40, 0, 6),
                         EnemyRow(4, "Rat", 1, 0, 3), EnemyRow(5, "Ghost", 0, 0, 3)}));
    }
};

TEST_F(EndOfBattleTest, VictoryInTheFrameTheLastNumberEnds) {
    // Party 5's single rat with 1 hit point faces members with 100 hit points and an ATB of
    // -100000.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 5, 100, -100000, 10);
    Start(&setup);
    // The rat's ATB is held back too, so it never strikes during the test.
    battle_->enemies[0]->enemyInfo.atb = -100000;
    RunUntilIdle();
    kit::test::ClearSoundLog();
    // The fight command is pushed directly instead of being chosen through the menu.
    battle_->PushCommand(CMD_FIGHT, 2, 0);
    int frame = 0;
    // The caps of 200 and 400 frames turn a stuck battle into a failure instead of a hang.
    while (battle_->enemies[0]->hp > 0 && frame < 200) {
        Frame();
        ++frame;
    }
    ASSERT_EQ(battle_->enemies[0]->hp, 0);
    // The battle keeps running while the rat's damage number shows, and victory comes in the frame
    // it ends.
    while (battle_->enemies[0]->number->active && frame < 400) {
        EXPECT_EQ(battle_->state, BATTLE_STATE_BATTLE);
        Frame();
        ++frame;
    }
    EXPECT_EQ(battle_->state, BATTLE_STATE_WIN);
    EXPECT_EQ(CountSound(Sound::Stop, "battle_001.mp3"), 1);
    EXPECT_EQ(CountSound(Sound::Play, "battle_002.mp3"), 1);
    // Only the victory music plays; the defeat music never starts.
    EXPECT_EQ(CountSound(Sound::Play, "battle_003.mp3"), 0);
    // Afterwards keys and frames change nothing.
    const int x = battle_->characters[2]->x;
    SetKey(kKeyX, true);
    Frames(30);
    EXPECT_EQ(battle_->state, BATTLE_STATE_WIN);
    // The member's x stays the same, so nothing moves after victory.
    EXPECT_EQ(battle_->characters[2]->x, x);
    EXPECT_EQ(CountSound(Sound::Play, "battle_002.mp3"), 1);
}

TEST_F(EndOfBattleTest, NoEnemyIsWonInTheFirstFrame) {
    // Party 6 yields no enemies, so the first frame already wins.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 6);
    Start(&setup);
    EXPECT_EQ(battle_->enemyCount, 0);
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_WIN);
    const auto& log = kit::test::SoundLog();
    ASSERT_FALSE(log.empty());
    // The last sound logged is the victory music, played in a loop.
    EXPECT_EQ(log.back().kind, Sound::Play);
    EXPECT_EQ(log.back().mode, kit::PlayMode::Loop);
    EXPECT_NE(log.back().path.find("battle_002.mp3"), std::string::npos);
}

TEST_F(EndOfBattleTest, FallenPartyIsLostInTheFirstFrame) {
    // Members start with 0 hit points, so the first frame loses.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3, 0);
    Start(&setup);
    kit::test::ClearSoundLog();
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_LOSE);
    EXPECT_EQ(CountSound(Sound::Play, "battle_003.mp3"), 1);
    EXPECT_EQ(CountSound(Sound::Play, "battle_002.mp3"), 0);
    EXPECT_EQ(CountSound(Sound::Stop, "battle_001.mp3"), 1);
}

TEST_F(EndOfBattleTest, VictoryAndDefeatInOneFrameEndLostWithOnlyTheDefeatMusic) {
    // Both sides are down at once; defeat takes precedence, and the victory music is never played.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 8, -3);  // enemies of 0 hit points
    Start(&setup);
    ASSERT_EQ(battle_->enemyCount, 2);
    kit::test::ClearSoundLog();
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_LOSE);
    EXPECT_EQ(CountSound(Sound::Play, "battle_002.mp3"), 0);
    EXPECT_EQ(CountSound(Sound::Play, "battle_003.mp3"), 1);
}

TEST_F(EndOfBattleTest, DefeatByBlows) {
    // Members have 3 hit points and an ATB held far back, so only the rat acts.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 5, 3, -100000, 0);
    Start(&setup);
    battle_->enemies[0]->enemyInfo.atb = 99;  // attacks soon, and again and again
    int frames = 0;
    // The cap of 5000 frames ends the loop if the rat never finishes off the party.
    while (battle_->state == BATTLE_STATE_BATTLE && frames < 5000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(battle_->state, BATTLE_STATE_LOSE);
    // Every member ends at exactly 0, not below.
    for (const CCharacter* member : battle_->characters) EXPECT_EQ(member->charInfo.hp, 0);
    EXPECT_EQ(CountSound(Sound::Play, "battle_003.mp3"), 1);
}

TEST_F(EndOfBattleTest, NewBattleAfterVictoryStopsTheVictoryMusic) {
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 6);
    Start(&setup);
    Frame();
    ASSERT_EQ(battle_->state, BATTLE_STATE_WIN);
    kit::test::ClearSoundLog();
    // The same record is reused with party 3, so the new battle has enemies.
    setup.enemyPartyInfo.id = 3;
    Start(&setup);
    EXPECT_EQ(battle_->state, BATTLE_STATE_BATTLE);
    // The new start stops the victory music before the battle music plays.
    EXPECT_EQ(CountSound(Sound::Stop, "battle_002.mp3"), 1);
    EXPECT_EQ(CountSound(Sound::Play, "battle_001.mp3"), 1);
}

// Each row holds the hit points, number flag and action set on a fresh member and enemy, along
// with the expected results.
struct AliveCase {
    const char* name;
    int32_t hp;
    bool numberShowing;
    int32_t action;
    bool alive;
    bool busy;
};

// The rows follow two rules: a combatant is alive when its hit points are above 0 or its damage
// number still shows, and busy when the number shows or its action is not idle.
const AliveCase kAliveCases[] = {
    {"IdleWithHp", 5, false, ACTION_IDLE, true, false},
    {"FallenQuiet", 0, false, ACTION_IDLE, false, false},
    {"NegativeHpQuiet", -7, false, ACTION_IDLE, false, false},
    {"FallenWhileNumberShows", 0, true, ACTION_IDLE, true, true},
    {"AttackingIsBusy", 5, false, ACTION_ATTACK, true, true},
    {"WalkingInIsBusy", 5, false, ACTION_ENTER, true, true},
    {"FallenButMoving", 0, false, ACTION_ENTER, false, true},
};

class AliveBusyTest : public BattleCoreTest, public ::testing::WithParamInterface<AliveCase> {};

TEST_P(AliveBusyTest, MemberAndEnemyAlike) {
    const AliveCase& c = GetParam();
    // A default-constructed object already has a number, which the test switches on or off.
    CCharacter member;
    member.charInfo.hp = c.hp;
    member.action = c.action;
    member.number->active = c.numberShowing;
    EXPECT_EQ(battle_->IsCharAlive(&member), c.alive);
    EXPECT_EQ(battle_->IsCharBusy(&member), c.busy);
    CEnemy enemy;
    enemy.hp = c.hp;
    enemy.action = c.action;
    enemy.number->active = c.numberShowing;
    // Enemies are checked with free functions rather than battle system methods, against the same
    // expected values.
    EXPECT_EQ(IsEnemyAlive(&enemy), c.alive);
    EXPECT_EQ(IsEnemyBusy(&enemy), c.busy);
}

INSTANTIATE_TEST_SUITE_P(Battle, AliveBusyTest, ::testing::ValuesIn(kAliveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
