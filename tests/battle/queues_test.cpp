// The ready queue, the command queue, command execution and target choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/number_animation.h"
#include "platform/kit/kit.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;

// A started battle (party 3: two enemies) with everyone at home, idle, and
// gauges far from full, so that only what a test queues happens.
class QueueTest : public BattleCoreTest {
protected:
    void SetUp() override {
        BattleCoreTest::SetUp();
        StartIdleBattle();
        // Every test here assumes an idle battle, so a failure in the start stops the test before
        // its body runs.
        ASSERT_FALSE(battle_->IsBusy());
    }

    // Living members as given (false: 0 hit points), positions as given.
    void SetParty(const bool alive[4], const int position[4]) {
        for (int i = 0; i < 4; ++i) {
            // Any positive value counts as living; 0 is how these tests mark a fallen member.
            battle_->characters[i]->charInfo.hp = alive[i] ? 50 : 0;
            battle_->characters[i]->charInfo.position = position[i];
        }
    }

    // Records the first count draws of kit::Random(3) for seed and then reseeds, so the code under
    // test replays exactly this sequence from its start.
    std::vector<int> DrawsFor(uint32_t seed, int count) {
        kit::SetRandomSeed(seed);
        std::vector<int> draws;
        for (int i = 0; i < count; ++i) draws.push_back(kit::Random(3));
        kit::SetRandomSeed(seed);
        return draws;
    }

    // The number of draws SelectEnemyTarget took: the position in the seed's
    // sequence of the next draw.
    int DrawsTaken(const std::vector<int>& draws) {
        // Reads the next 8 draws and looks for where that window first appears in draws, and its
        // offset k is the number of draws already taken. For example, if two draws were consumed
        // the window matches at k = 2.
        std::vector<int> next;
        for (int i = 0; i < 8; ++i) next.push_back(kit::Random(3));
        for (size_t k = 0; k + next.size() <= draws.size(); ++k) {
            if (std::equal(next.begin(), next.end(), draws.begin() + k)) return static_cast<int>(k);
        }
        // -1 when the window appears nowhere, so draws must be long enough to cover every draw the
        // tested case can take.
        return -1;
    }
};

TEST_F(QueueTest, ExecuteOnEmptyQueueChangesNothing) {
    // Called with nothing queued, ExecuteCommand starts no action and leaves the battle idle.
    battle_->ExecuteCommand();
    for (const CCharacter* member : battle_->characters) EXPECT_EQ(member->action, ACTION_IDLE);
    EXPECT_FALSE(battle_->IsBusy());
}

TEST_F(QueueTest, OneCommandPerIdleFrameAndTwoForOneEnemyBothRun) {
    // Enemy 1 attacks members 1 and 2. One idle frame takes only the first command and leaves the
    // second queued, and after the run both targets are at 94, so the second command ran too.
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 1, 1);
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 1, 2);
    Frame();
    EXPECT_EQ(battle_->enemies[1]->action, ACTION_ATTACK);
    EXPECT_EQ(battle_->commandManager->commandList.size(), 1u);
    RunUntilIdle();
    EXPECT_EQ(battle_->characters[1]->charInfo.hp, 94);
    EXPECT_EQ(battle_->characters[2]->charInfo.hp, 94);
}

TEST_F(QueueTest, CommandOfAFallenActorIsUsedUpAndTheNextRunsLater) {
    battle_->PushCommand(CMD_FIGHT, 0, 0);
    battle_->PushCommand(CMD_FIGHT, 1, 0);
    // Member 0 falls after its command is queued. The first call uses up that command and starts
    // nothing, and member 1's command starts only on the next call.
    battle_->characters[0]->charInfo.hp = 0;
    battle_->ExecuteCommand();
    EXPECT_EQ(battle_->characters[0]->action, ACTION_IDLE);
    EXPECT_EQ(battle_->characters[1]->action, ACTION_IDLE);
    ASSERT_EQ(battle_->commandManager->commandList.size(), 1u);
    battle_->ExecuteCommand();
    EXPECT_EQ(battle_->characters[1]->action, ACTION_ATTACK);
    EXPECT_EQ(battle_->characters[1]->actionParam.code, ACTION_CODE_CHAR_ATTACK);
    EXPECT_EQ(battle_->characters[1]->actionParam.power, 7);
}

TEST_F(QueueTest, FallenEnemyAndUnknownTypesAreDropped) {
    battle_->enemies[0]->hp = 0;
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 0);
    battle_->PushCommand(CMD_GUARD, 1, 0);
    battle_->PushCommand(CMD_FIGHT, 9, 0);           // no such member
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 5, 0);  // no such enemy in this battle
    // Four calls, one for each queued command: each is dropped without starting an action, which
    // leaves the queue empty and the battle idle.
    for (int i = 0; i < 4; ++i) battle_->ExecuteCommand();
    EXPECT_TRUE(battle_->commandManager->commandList.empty());
    EXPECT_FALSE(battle_->IsBusy());
}

TEST_F(QueueTest, EnemyCommandWithTargetAttacksWithoutDrawing) {
    // The explicit target 3 is used as given, and DrawsTaken of 0 shows that no random draw was
    // consumed.
    const std::vector<int> draws = DrawsFor(7, 64);
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 3);
    battle_->ExecuteCommand();
    EXPECT_EQ(battle_->enemies[0]->actionParam.target, 3);
    EXPECT_EQ(battle_->enemies[0]->actionParam.code, ACTION_CODE_ENEMY_ATTACK);
    EXPECT_EQ(battle_->enemies[0]->actionParam.power, 5);
    EXPECT_EQ(DrawsTaken(draws), 0);
}

TEST_F(QueueTest, EnemyCommandWithoutLivingMemberDoesNothing) {
    // With every member at 0 hit points, the enemy command is removed from the queue and the enemy
    // stays idle.
    for (CCharacter* member : battle_->characters) member->charInfo.hp = 0;
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 0);
    battle_->ExecuteCommand();
    EXPECT_EQ(battle_->enemies[0]->action, ACTION_IDLE);
    EXPECT_TRUE(battle_->commandManager->commandList.empty());
}

TEST_F(QueueTest, SelectEnemyTargetWithNobodyAliveDrawsNothing) {
    const bool alive[4] = {false, false, false, false};
    const int position[4] = {0, 0, 0, 0};
    SetParty(alive, position);
    // With nobody living, SelectEnemyTarget returns -1 before taking any draw.
    const std::vector<int> draws = DrawsFor(11, 64);
    EXPECT_EQ(battle_->SelectEnemyTarget(), -1);
    EXPECT_EQ(DrawsTaken(draws), 0);
}

TEST_F(QueueTest, SelectEnemyTargetTakesALoneFrontMemberOnItsFirstDraw) {
    const bool alive[4] = {false, false, true, false};
    const int position[4] = {1, 1, 0, 1};
    SetParty(alive, position);
    // Member 2 lives alone in the front row (position 0). Each draw is read as a member index, and
    // the choice ends right after the first draw naming member 2.
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        const std::vector<int> draws = DrawsFor(seed, 256);
        // Index of the first draw equal to 2. For example, draws 0, 3, 2 give first = 2 and three
        // draws taken.
        const int first = static_cast<int>(std::find(draws.begin(), draws.end(), 2) - draws.begin());
        EXPECT_EQ(battle_->SelectEnemyTarget(), 2);
        EXPECT_EQ(DrawsTaken(draws), first + 1) << "seed " << seed;
    }
}

TEST_F(QueueTest, SelectEnemyTargetTakesALoneBackMemberOnItsThirdDraw) {
    const bool alive[4] = {false, true, false, false};
    const int position[4] = {0, 1, 0, 0};
    SetParty(alive, position);
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        // Member 1 lives alone in the back row (position 1), and counting stops at the third draw
        // naming it, with k then the number of draws read. For example, draws 1, 0, 1, 2, 1 give k
        // = 5.
        const std::vector<int> draws = DrawsFor(seed, 256);
        int seen = 0;
        size_t k = 0;
        for (; k < draws.size() && seen < 3; ++k) seen += draws[k] == 1;
        EXPECT_EQ(battle_->SelectEnemyTarget(), 1);
        EXPECT_EQ(DrawsTaken(draws), static_cast<int>(k)) << "seed " << seed;
    }
}

TEST_F(QueueTest, SelectEnemyTargetFrontRowAtOnceBackRowOnThirdCountedDraw) {
    // Members 0 and 1 in the back row, 2 in front, 3 fallen.
    const bool alive[4] = {true, true, true, false};
    const int position[4] = {1, 1, 0, 0};
    SetParty(alive, position);
    bool sawFront = false;
    bool sawBack = false;
    // Tries up to 200 seeds and stops once one seed has shown each rule.
    for (uint32_t seed = 1; seed <= 200 && !(sawFront && sawBack); ++seed) {
        const std::vector<int> draws = DrawsFor(seed, 64);
        std::vector<int> living;  // the draws that land on living members
        size_t k = 0;
        // Replays the expected rule: draws naming fallen member 3 are skipped, a draw naming front
        // member 2 ends the choice at once, and otherwise the third counted draw, a back member,
        // is chosen.
        for (; k < draws.size() && living.size() < 3; ++k) {
            if (draws[k] == 3) continue;
            living.push_back(draws[k]);
            // break leaves k on the front member's draw, which is why that branch expects k + 1
            // draws taken, while the other branch's loop has already moved past its third counted
            // draw.
            if (draws[k] == 2) break;
        }
        const int result = battle_->SelectEnemyTarget();
        if (living.back() == 2) {
            // The front member is taken on the draw that lands on it.
            sawFront = sawFront || living.size() == 3;
            EXPECT_EQ(result, 2) << "seed " << seed;
            EXPECT_EQ(DrawsTaken(draws), static_cast<int>(k) + 1) << "seed " << seed;
        } else {
            sawBack = true;
            EXPECT_EQ(result, living[2]) << "seed " << seed;
            EXPECT_EQ(DrawsTaken(draws), static_cast<int>(k)) << "seed " << seed;
        }
    }
    EXPECT_TRUE(sawFront && sawBack) << "no seed showed both rules";
}

TEST_F(QueueTest, FallenMemberShowingItsNumberStillCountsAsLiving) {
    const bool alive[4] = {false, false, false, false};
    const int position[4] = {0, 0, 0, 0};
    SetParty(alive, position);
    // Every member is at 0 hit points, but member 2's running number makes it count as living for
    // target choice and the ready queue, and the battle reports busy.
    battle_->characters[2]->number->Start(0, 0, 0, 5);
    EXPECT_EQ(battle_->SelectEnemyTarget(), 2);
    battle_->AddReady(2);
    EXPECT_EQ(battle_->PopReady(), 2);
    EXPECT_TRUE(battle_->IsBusy());
}

TEST_F(QueueTest, AddReadyKeepsEachMemberOnceInPlace) {
    // Adding 2 again keeps its first place instead of moving it to the back, and an empty queue
    // pops -1.
    battle_->AddReady(2);
    battle_->AddReady(0);
    battle_->AddReady(2);
    EXPECT_EQ(battle_->readyQueue, (std::list<int32_t>{2, 0}));
    EXPECT_EQ(battle_->PopReady(), 2);
    EXPECT_EQ(battle_->PopReady(), 0);
    EXPECT_EQ(battle_->PopReady(), -1);
}

TEST_F(QueueTest, PopReadyDropsAFallenFrontEntryOnly) {
    battle_->AddReady(1);
    battle_->AddReady(3);
    // Member 1 falls while it is at the front. The pop returns -1 and removes only that entry, so
    // member 3 comes out on the next call.
    battle_->characters[1]->charInfo.hp = 0;
    EXPECT_EQ(battle_->PopReady(), -1);
    EXPECT_EQ(battle_->readyQueue, (std::list<int32_t>{3}));
    EXPECT_EQ(battle_->PopReady(), 3);
}

TEST_F(QueueTest, DefeatedEnemyShowingItsNumberKeepsTheBattleBusy) {
    battle_->enemies[1]->hp = 0;
    battle_->enemies[1]->number->Start(0, 0, 0, 9);
    EXPECT_TRUE(battle_->IsBusy());
    // Clearing active alone ends the busy state, with the enemy's hit points still at 0.
    battle_->enemies[1]->number->active = 0;
    EXPECT_FALSE(battle_->IsBusy());
}

TEST_F(QueueTest, FirstLivingEnemyLooksOnlyBelowTheCount) {
    EXPECT_EQ(battle_->GetFirstLivingEnemy(), 0);
    battle_->enemies[0]->hp = 0;
    EXPECT_EQ(battle_->GetFirstLivingEnemy(), 1);
    // Slot 0 counts again once its number starts, even at 0 hit points.
    battle_->enemies[0]->number->Start(0, 0, 0, 1);
    EXPECT_EQ(battle_->GetFirstLivingEnemy(), 0);
    battle_->enemies[0]->number->active = 0;
    battle_->enemies[1]->hp = 0;
    EXPECT_EQ(battle_->GetFirstLivingEnemy(), -1);
    // A living enemy left in a slot past the count is not looked at.
    battle_->enemyCount = 1;
    battle_->enemies[1]->hp = 10;
    EXPECT_EQ(battle_->GetFirstLivingEnemy(), -1);
    // Restores the started battle's count of two enemies for the rest of the fixture.
    battle_->enemyCount = 2;
}

TEST_F(QueueTest, FullEnemyGaugeQueuesOneCommandAndEmpties) {
    battle_->enemies[1]->enemyInfo.atb = 100;
    battle_->enemies[1]->action = ACTION_ENTER;  // keeps the battle busy: the command stays queued
    battle_->enemies[1]->counter = 3;
    // One frame empties the full gauge and queues one enemy command aimed at member 0. The second
    // frame adds no command and takes none, because the entering enemy keeps the battle busy.
    Frame();
    EXPECT_EQ(battle_->enemies[1]->enemyInfo.atb, 0);
    ASSERT_EQ(battle_->commandManager->commandList.size(), 1u);
    const BATTLE_COMMAND_ST& command = battle_->commandManager->commandList.front();
    EXPECT_EQ(command.type, COMMAND_TYPE_ENEMY);
    EXPECT_EQ(command.actor, 1);
    EXPECT_EQ(command.target, 0);
    Frame();
    EXPECT_EQ(battle_->commandManager->commandList.size(), 1u);
}

TEST_F(QueueTest, FullMemberGaugeJoinsTheReadyQueueExceptTheActor) {
    battle_->characters[3]->charInfo.atb = 100;
    battle_->characters[1]->charInfo.atb = 100;
    battle_->characters[2]->charInfo.atb = 150;  // only once it is exactly 100
    battle_->characters[2]->counter = 2;         // its next gauge step in the fifth frame
    // Member 1 is the current actor, so its full gauge does not put it in the ready queue in the
    // first frame.
    battle_->displayManager->currentActor = 1;
    // A turn stands open (item window), so the command menu takes nobody off the queue.
    battle_->displayManager->menuState = MENU_STATE_ITEM;
    Frame();
    EXPECT_EQ(battle_->readyQueue, (std::list<int32_t>{3}));
    // With no actor left, member 1 joins behind 3 within the next frames, and member 2 joins last
    // once its gauge step lands on exactly 100.
    battle_->displayManager->currentActor = -1;
    Frames(5);  // member 2's next gauge step makes 150 into 100
    EXPECT_EQ(battle_->readyQueue, (std::list<int32_t>{3, 1, 2}));
}

TEST_F(QueueTest, ClearEmptiesTheCommandQueue) {
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 0);
    battle_->PushCommand(CMD_FIGHT, 0, 1);
    // Clear removes enemy and member commands alike in one call.
    battle_->commandManager->Clear();
    EXPECT_TRUE(battle_->commandManager->commandList.empty());
}

}  // namespace
