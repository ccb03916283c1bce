// Target choice: where it starts, where each arrow key leads from the cursor
// drawn in the frame before, and what X and Z do.
#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/number_animation.h"
#include "battle/windows/menu_window.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/menu_fixture.h"

namespace {

using namespace menu_test;

// One step of a target case: the keys and the targetIndex expected once they have been released.
struct Step {
    std::vector<int> keys;  // pressed together in one frame, released in the next
    int target;             // targetIndex afterwards
};

// One target-choice case: the enemies to start with, the remembered target, the expected starting
// target and the arrow steps that follow.
struct TargetCase {
    const char* name;
    std::vector<EnemyAt> enemies;
    int lastTarget;   // targetIndex when target choice begins
    int firstTarget;  // where it begins
    std::vector<Step> steps = {};
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

// Three enemies in a row from left to right, each lower than the last, so slot 2 is the rightmost.
const std::vector<EnemyAt> kRow = {
    {.kind = 1, .x = 10, .y = 20}, {.kind = 2, .x = 60, .y = 40}, {.kind = 3, .x = 110, .y = 60}};
// Slots 0 to 2 share one home x; slot 3 stands further right.
const std::vector<EnemyAt> kColumn = {{.kind = 1, .x = 100, .y = 20},
                                      {.kind = 1, .x = 100, .y = 60},
                                      {.kind = 2, .x = 100, .y = 100},
                                      {.kind = 3, .x = 200, .y = 40}};
// Slot 1 stands 5 pixels left of slot 0.
const std::vector<EnemyAt> kNearPair = {
    {.kind = 1, .x = 100, .y = 20}, {.kind = 2, .x = 95, .y = 80}, {.kind = 3, .x = 200, .y = 40}};

// Target choice starts on the rightmost living enemy in reach other than lastTarget, and falls
// back to lastTarget when it is the only candidate. Reach takes home x from 1 to 320. Left and Up
// step to the next enemy leftward, Right and Down rightward, and the edges hold. In kColumn the
// stack at x 100 is walked only between slots 0 and 1, so slot 2 is never reached.
// TwoKeysInOneFrameShareTheReference expects slot 2 and then slot 0.
const TargetCase kCases[] = {
    {.name = "StartsOnTheRightmost", .enemies = kRow, .lastTarget = 0, .firstTarget = 2},
    {.name = "PassesOverTheLastTarget", .enemies = kRow, .lastTarget = 2, .firstTarget = 1},
    {.name = "SingleEnemyEvenWhenLastTarget",
     .enemies = {{.kind = 1, .x = 100, .y = 50}},
     .lastTarget = 0,
     .firstTarget = 0},
    {.name = "ZeroHitPointsAreSkipped",
     .enemies = {{.kind = 1, .x = 10, .y = 20},
                 {.kind = 2, .x = 60, .y = 40},
                 {.kind = 3, .x = 110, .y = 60, .hp = 0}},
     .lastTarget = 0,
     .firstTarget = 1},
    {.name = "HomeX320IsInReach",
     .enemies = {{.kind = 1, .x = 10, .y = 20}, {.kind = 2, .x = 320, .y = 40}},
     .lastTarget = 0,
     .firstTarget = 1},
    {.name = "HomeXBeyond320IsOutOfReach",
     .enemies = {{.kind = 1, .x = 10, .y = 20}, {.kind = 2, .x = 321, .y = 40}},
     .lastTarget = 0,
     .firstTarget = 0},
    {.name = "HomeX0IsOutOfReach",
     .enemies = {{.kind = 1, .x = 0, .y = 20}, {.kind = 2, .x = 100, .y = 40}},
     .lastTarget = 1,
     .firstTarget = 1},
    {.name = "LeftStepsLeft",
     .enemies = kRow,
     .lastTarget = 0,
     .firstTarget = 2,
     .steps = {{.keys = {kKeyLeft}, .target = 1}, {.keys = {kKeyLeft}, .target = 0}}},
    {.name = "LeftAtTheLeftEdgeStays",
     .enemies = kRow,
     .lastTarget = 0,
     .firstTarget = 2,
     .steps = {{.keys = {kKeyLeft}, .target = 1},
               {.keys = {kKeyLeft}, .target = 0},
               {.keys = {kKeyLeft}, .target = 0}}},
    {.name = "UpIsLeftDownIsRight",
     .enemies = kRow,
     .lastTarget = 0,
     .firstTarget = 2,
     .steps = {{.keys = {kKeyUp}, .target = 1},
               {.keys = {kKeyUp}, .target = 0},
               {.keys = {kKeyDown}, .target = 1},
               {.keys = {kKeyDown}, .target = 2}}},
    {.name = "RightAtTheRightEdgeStays",
     .enemies = kRow,
     .lastTarget = 0,
     .firstTarget = 2,
     .steps = {{.keys = {kKeyRight}, .target = 2}, {.keys = {kKeyDown}, .target = 2}}},
    {.name = "RightReachesAnEnemyUpTo8PixelsLeft",
     .enemies = kNearPair,
     .lastTarget = 0,
     .firstTarget = 2,
     .steps = {{.keys = {kKeyLeft}, .target = 0},
               {.keys = {kKeyRight}, .target = 1},
               {.keys = {kKeyLeft}, .target = 1},
               {.keys = {kKeyRight}, .target = 0}}},
    {.name = "ColumnAlternatesBetweenItsTwoLowestSlots",
     .enemies = kColumn,
     .lastTarget = 0,
     .firstTarget = 3,
     .steps = {{.keys = {kKeyLeft}, .target = 0},
               {.keys = {kKeyRight}, .target = 1},
               {.keys = {kKeyDown}, .target = 0},
               {.keys = {kKeyRight}, .target = 1},
               {.keys = {kKeyUp}, .target = 1},
               {.keys = {kKeyLeft}, .target = 1}}},
    {.name = "TwoKeysInOneFrameShareTheReference",
     .enemies = kRow,
     .lastTarget = 0,
     .firstTarget = 2,
     .steps = {{.keys = {kKeyLeft, kKeyRight}, .target = 2}, {.keys = {kKeyUp, kKeyLeft}, .target = 0}}},
};

class TargetChoice : public MenuTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(TargetChoice, MovesAsExpected) {
    const TargetCase& c = GetParam();
    StartWithEnemies(c.enemies);
    // lastTarget is written straight into targetIndex before the turn opens, as if an earlier
    // choice had ended there.
    dm()->targetIndex = c.lastTarget;
    OpenTurn(0);
    // X on fight enters target choice, which picks the starting target.
    KeyFrame({kKeyX});
    ASSERT_EQ(dm()->menuState, MENU_STATE_TARGET);
    EXPECT_EQ(dm()->targetIndex, c.firstTarget);
    int presses = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // The empty frame releases the keys so that the next step can press the same key again.
        KeyFrames({step.keys, {}});
        presses += static_cast<int>(step.keys.size());
        EXPECT_EQ(dm()->targetIndex, step.target) << "after step " << i;
    }
    EXPECT_EQ(CursorMoves(), presses) << "every target key sounds, found or not";
    EXPECT_EQ(dm()->menuState, MENU_STATE_TARGET);
}

INSTANTIATE_TEST_SUITE_P(Keys, TargetChoice, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST_F(MenuTest, EnemyAtZeroWithItsNumberShowingCannotBeTargeted) {
    StartWithEnemies(kRow);
    // TakeDamage(1000) drops slot 2 to zero while IsEnemyAlive still reports it alive with its
    // number showing. Target choice skips it anyway: it starts on slot 1 and Right does not move.
    battle_->enemies[2]->TakeDamage(1000);
    ASSERT_TRUE(IsEnemyAlive(battle_->enemies[2]));
    OpenTurn(0);
    KeyFrame({kKeyX});
    EXPECT_EQ(dm()->targetIndex, 1);
    KeyFrame({kKeyRight});
    EXPECT_EQ(dm()->targetIndex, 1);
}

// Z returns to the command menu on fight with targetIndex left at 2. The next X treats 2 as the
// last target and so starts on slot 1.
TEST_F(MenuTest, ZKeepsTheTargetAndTheNextChoicePassesOverIt) {
    StartWithEnemies(kRow);
    OpenTurn(0);
    KeyFrame({kKeyX});
    ASSERT_EQ(dm()->targetIndex, 2);
    KeyFrame({kKeyZ});
    EXPECT_EQ(dm()->menuState, MENU_STATE_COMMAND);
    EXPECT_EQ(dm()->focusStack.back(), dm()->commandMenu);
    EXPECT_EQ(dm()->commandMenu->cursor, 0);
    EXPECT_EQ(dm()->targetIndex, 2);
    KeyFrame({kKeyX});
    EXPECT_EQ(dm()->targetIndex, 1);
}

TEST_F(MenuTest, ConfirmedTargetIsQueuedAsAFightCommand) {
    StartWithEnemies(kRow);
    // Member 1 enters target choice on slot 2, and Left moves it to slot 1.
    OpenTurn(1);
    KeyFrame({kKeyX});
    KeyFrame({kKeyLeft});
    battle_->enemies[0]->SetAction(ACTION_ENTER);  // someone busy: the command stays queued
    // Clearing the sound log makes Decides count only the confirming X.
    kit::test::ClearSoundLog();
    KeyFrame({kKeyX});
    const auto& queue = battle_->commandManager->commandList;
    // Confirming queues one CMD_FIGHT for actor 1 at slot 1, empties the gauge, closes every menu
    // and keeps the member out of the ready queue.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().type, CMD_FIGHT);
    EXPECT_EQ(queue.front().actor, 1);
    EXPECT_EQ(queue.front().target, 1);
    EXPECT_EQ(battle_->characters[1]->charInfo.atb, 0);
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_TRUE(dm()->focusStack.empty());
    EXPECT_EQ(dm()->commandMenu->visible, 0);
    EXPECT_EQ(Decides(), 1);
    EXPECT_TRUE(battle_->readyQueue.empty());
}

}  // namespace
