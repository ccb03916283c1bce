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
#include "platform/kit/kit.h"
#include "tests/battle/menu_fixture.h"

namespace {

using namespace menu_test;

struct Step {
    std::vector<int> keys;  // pressed together in one frame, released in the next
    int target;             // targetIndex afterwards
};

struct TargetCase {
    const char* name;
    std::vector<EnemyAt> enemies;
    int lastTarget;   // targetIndex when target choice begins
    int firstTarget;  // where it begins
    std::vector<Step> steps;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<EnemyAt> kRow = {{1, 10, 20}, {2, 60, 40}, {3, 110, 60}};
// Slots 0 to 2 share one home x; slot 3 stands further right.
const std::vector<EnemyAt> kColumn = {{1, 100, 20}, {1, 100, 60}, {2, 100, 100}, {3, 200, 40}};
// Slot 1 stands 5 pixels left of slot 0.
const std::vector<EnemyAt> kNearPair = {{1, 100, 20}, {2, 95, 80}, {3, 200, 40}};

const TargetCase kCases[] = {
    {"StartsOnTheRightmost", kRow, 0, 2, {}},
    {"PassesOverTheLastTarget", kRow, 2, 1, {}},
    {"SingleEnemyEvenWhenLastTarget", {{1, 100, 50}}, 0, 0, {}},
    {"ZeroHitPointsAreSkipped", {{1, 10, 20}, {2, 60, 40}, {3, 110, 60, 0}}, 0, 1, {}},
    {"HomeX320IsInReach", {{1, 10, 20}, {2, 320, 40}}, 0, 1, {}},
    {"HomeXBeyond320IsOutOfReach", {{1, 10, 20}, {2, 321, 40}}, 0, 0, {}},
    {"HomeX0IsOutOfReach", {{1, 0, 20}, {2, 100, 40}}, 1, 1, {}},
    {"LeftStepsLeft", kRow, 0, 2, {{{kKeyLeft}, 1}, {{kKeyLeft}, 0}}},
    {"LeftAtTheLeftEdgeStays", kRow, 0, 2, {{{kKeyLeft}, 1}, {{kKeyLeft}, 0}, {{kKeyLeft}, 0}}},
    {"UpIsLeftDownIsRight", kRow, 0, 2, {{{kKeyUp}, 1}, {{kKeyUp}, 0}, {{kKeyDown}, 1}, {{kKeyDown}, 2}}},
    {"RightAtTheRightEdgeStays", kRow, 0, 2, {{{kKeyRight}, 2}, {{kKeyDown}, 2}}},
    {"RightReachesAnEnemyUpTo8PixelsLeft",
     kNearPair,
     0,
     2,
     {{{kKeyLeft}, 0}, {{kKeyRight}, 1}, {{kKeyLeft}, 1}, {{kKeyRight}, 0}}},
    {"ColumnAlternatesBetweenItsTwoLowestSlots",
     kColumn,
     0,
     3,
     {{{kKeyLeft}, 0}, {{kKeyRight}, 1}, {{kKeyDown}, 0}, {{kKeyRight}, 1}, {{kKeyUp}, 1}, {{kKeyLeft}, 1}}},
    {"TwoKeysInOneFrameShareTheReference", kRow, 0, 2, {{{kKeyLeft, kKeyRight}, 2}, {{kKeyUp, kKeyLeft}, 0}}},
};

class TargetChoice : public MenuTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(TargetChoice, MovesAsExpected) {
    const TargetCase& c = GetParam();
    StartWithEnemies(c.enemies);
    dm()->targetIndex = c.lastTarget;
    OpenTurn(0);
    KeyFrame({kKeyX});
    ASSERT_EQ(dm()->menuState, MENU_STATE_TARGET);
    EXPECT_EQ(dm()->targetIndex, c.firstTarget);
    int presses = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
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
    battle_->enemies[2]->TakeDamage(1000);
    ASSERT_TRUE(IsEnemyAlive(battle_->enemies[2]));
    OpenTurn(0);
    KeyFrame({kKeyX});
    EXPECT_EQ(dm()->targetIndex, 1);
    KeyFrame({kKeyRight});
    EXPECT_EQ(dm()->targetIndex, 1);
}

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
    OpenTurn(1);
    KeyFrame({kKeyX});
    KeyFrame({kKeyLeft});
    battle_->enemies[0]->SetAction(ACTION_ENTER);  // someone busy: the command stays queued
    kit::test::ClearSoundLog();
    KeyFrame({kKeyX});
    const auto& queue = battle_->commandManager->commandList;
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
