// Party members and enemies on their own: walk-in, gauges, action timelines.
#include <gtest/gtest.h>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/enemy.h"
#include "battle/number_animation.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;

// One walk-in row. `enemy` picks a CEnemy instead of a CCharacter, and `updates` is how many
// Update calls run after SetAction(ACTION_ENTER). `action` is the action expected once those calls
// have run.
struct WalkCase {
    const char* name;
    bool enemy;
    int updates;
    int offsetX;  // x - homeX after the updates
    int32_t action;
};

// The member starts 50 pixels right of home and closes 2 per update, so 50 - 2*24 = 2 after 24
// updates and 0 after 25. The enemy starts 100 left and closes 4 per update, -100 + 4*25 = 0. Both
// reach home in update 25 but switch to ACTION_IDLE only in update 26.
const WalkCase kWalkCases[] = {
    {"MemberStartsFiftyRight", false, 0, 50, ACTION_ENTER},
    {"MemberAfterFirstUpdate", false, 1, 48, ACTION_ENTER},
    {"MemberAfter24", false, 24, 2, ACTION_ENTER},
    {"MemberHomeAfter25", false, 25, 0, ACTION_ENTER},
    {"MemberIdleIn26th", false, 26, 0, ACTION_IDLE},
    {"EnemyStartsHundredLeft", true, 0, -100, ACTION_ENTER},
    {"EnemyAfterFirstUpdate", true, 1, -96, ACTION_ENTER},
    {"EnemyHomeAfter25", true, 25, 0, ACTION_ENTER},
    {"EnemyIdleIn26th", true, 26, 0, ACTION_IDLE},
};

class WalkInTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkInTest, PositionAndAction) {
    const WalkCase& c = GetParam();
    if (c.enemy) {
        CEnemy enemy;
        // x and homeX start equal, so the zero-update rows show that SetAction(ACTION_ENTER)
        // itself moves x away from home.
        enemy.homeX = enemy.x = 70;
        enemy.homeY = enemy.y = 33;
        // Hit points above zero keep the enemy out of any down state while it walks in.
        enemy.hp = 10;
        enemy.SetAction(ACTION_ENTER);
        for (int i = 0; i < c.updates; ++i) enemy.Update();
        EXPECT_EQ(enemy.x - enemy.homeX, c.offsetX);
        // Walk-in is horizontal only, so y must keep its home value in every row.
        EXPECT_EQ(enemy.y, 33);
        EXPECT_EQ(enemy.action, c.action);
    } else {
        CCharacter member;
        member.homeX = member.x = 240;
        member.homeY = member.y = 105;
        member.charInfo.hp = 10;
        member.SetAction(ACTION_ENTER);
        for (int i = 0; i < c.updates; ++i) member.Update();
        EXPECT_EQ(member.x - member.homeX, c.offsetX);
        EXPECT_EQ(member.y, 105);
        EXPECT_EQ(member.action, c.action);
    }
}

// The generator turns each row's name field into the test name, so a failure names its row.
INSTANTIATE_TEST_SUITE_P(Combatants, WalkInTest, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The walk tile is already 1 in the first update, then holds each value for three updates
// (1,1,1,0,0,0 and again), a six-update cycle.
TEST(MemberWalk, StepsTilesInHalvesOfSix) {
    CCharacter member;
    member.charInfo.hp = 1;
    member.SetAction(ACTION_ENTER);
    const int expected[] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0};
    for (int tile : expected) {
        member.Update();
        EXPECT_EQ(member.spriteIndex, tile);
    }
}

// Tile expected after one idle update: 0 standing, 10 with guard set, and 12 whenever hp is zero
// or below, even with guard set.
struct IdleTileCase {
    const char* name;
    int32_t hp;
    int32_t guard;
    int32_t tile;
};

const IdleTileCase kIdleTileCases[] = {
    {"Standing", 5, 0, 0},
    {"Guarding", 5, 1, 10},
    {"DownAtZero", 0, 0, 12},
    {"DownWinsOverGuard", -4, 1, 12},
};

class IdleTileTest : public ::testing::TestWithParam<IdleTileCase> {};

TEST_P(IdleTileTest, ShowsTile) {
    CCharacter member;
    member.charInfo.hp = GetParam().hp;
    member.guard = GetParam().guard;
    member.SetAction(ACTION_IDLE);
    // A single update after SetAction(ACTION_IDLE) is enough for spriteIndex to show the idle
    // tile.
    member.Update();
    EXPECT_EQ(member.spriteIndex, GetParam().tile);
}

INSTANTIATE_TEST_SUITE_P(Combatants, IdleTileTest, ::testing::ValuesIn(kIdleTileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One gauge row: `start` is the atb value written before SetAction, `updates` is the number of
// Update calls after it, and `expected` is the atb value they leave.
struct GaugeCase {
    const char* name;
    bool enemy;
    int32_t action;  // set at the start, counter 0
    int32_t start;
    int updates;
    int32_t expected;
};

// From counter 0 a member gains its first point in update 2 and one more every 5 updates, point n
// in update 5n - 3. Point 100 therefore lands in update 497, and 496 updates leave 99. An enemy
// gains in update 2 and then every 6, so -5 climbs to -3 in 8 updates. Values above 100 survive
// the first update and are cut to 100 in the next, the update that would add a point.
const GaugeCase kGaugeCases[] = {
    {"MemberNothingInFirstUpdate", false, ACTION_IDLE, 0, 1, 0},
    {"MemberFirstPointInSecond", false, ACTION_IDLE, 0, 2, 1},
    {"MemberNextPointFiveLater", false, ACTION_IDLE, 0, 6, 1},
    {"MemberSecondPoint", false, ACTION_IDLE, 0, 7, 2},
    {"MemberReachesHundred", false, ACTION_IDLE, 99, 2, 100},
    {"MemberStaysAtHundred", false, ACTION_IDLE, 100, 7, 100},
    {"MemberAboveHundredUntilStep", false, ACTION_IDLE, 150, 1, 150},
    {"MemberAboveHundredClamped", false, ACTION_IDLE, 150, 2, 100},
    {"MemberNegativeClimbs", false, ACTION_IDLE, -3, 12, 0},
    {"MemberEmptiedFullAfter496", false, ACTION_IDLE, 0, 497, 100},
    {"MemberEmptiedNotFullAfter495", false, ACTION_IDLE, 0, 496, 99},
    // The walk-in ends in update 26, which restarts the counter: no point there.
    {"MemberWalkInFivePoints", false, ACTION_ENTER, 0, 26, 5},
    {"MemberAfterWalkInCycleRestarts", false, ACTION_ENTER, 0, 27, 6},
    {"EnemyFirstPointInSecond", true, ACTION_IDLE, 0, 2, 1},
    {"EnemyNextPointSixLater", true, ACTION_IDLE, 0, 7, 1},
    {"EnemySecondPoint", true, ACTION_IDLE, 0, 8, 2},
    {"EnemyAboveHundredClamped", true, ACTION_IDLE, 150, 2, 100},
    {"EnemyNegativeClimbs", true, ACTION_IDLE, -5, 8, -3},
};

class GaugeTest : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(GaugeTest, Steps) {
    const GaugeCase& c = GetParam();
    if (c.enemy) {
        CEnemy enemy;
        // An enemy's gauge lives in enemyInfo.atb and a member's in charInfo.atb. The start value
        // is written first, so SetAction begins its counter at 0 with that value already in place.
        enemy.enemyInfo.atb = c.start;
        enemy.SetAction(c.action);
        for (int i = 0; i < c.updates; ++i) enemy.Update();
        EXPECT_EQ(enemy.enemyInfo.atb, c.expected);
    } else {
        CCharacter member;
        member.charInfo.atb = c.start;
        member.SetAction(c.action);
        for (int i = 0; i < c.updates; ++i) member.Update();
        EXPECT_EQ(member.charInfo.atb, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Combatants, GaugeTest, ::testing::ValuesIn(kGaugeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Members and enemies of a started battle, stepped one by one (not by frames).
class AttackTest : public BattleCoreTest {
protected:
    // Starts a battle from MakeSetup, then sets every member and enemy idle so no walk-in movement
    // shifts x or delays the timelines the tests count. The cases rely on members starting at 100
    // hp and enemy slot 1 at 40.
    void SetUp() override {
        BattleCoreTest::SetUp();
        BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3, 100, 0, 7);
        Start(&setup);
        for (CCharacter* member : battle_->characters) member->SetAction(ACTION_IDLE);
        for (int i = 0; i < battle_->enemyCount; ++i) battle_->enemies[i]->SetAction(ACTION_IDLE);
    }
};

TEST_F(AttackTest, MemberStepsForwardStrikesAtFortyAndIsHomeAtSixtyOne) {
    CCharacter* member = battle_->characters[1];
    CEnemy* enemy = battle_->enemies[0];
    // The brace list fills actionParam as code, target and power: here enemy slot 0 and a blow of
    // 7.
    member->SetAction(ACTION_ATTACK, {ACTION_CODE_CHAR_ATTACK, 0, 7});
    const int home = member->homeX;
    // c counts updates from 0. For c 0-20 the member walks one pixel left per update to home - 21.
    // For c 21-40 it stands there, swapping tiles 2 and 3 every two updates. For c 41-60 it walks
    // back one pixel per update to home - 1, and update 61 lands on home and goes idle.
    for (uint32_t c = 0; c <= 61; ++c) {
        const int32_t hpBefore = enemy->hp;
        member->Update();
        if (c <= 20) {
            EXPECT_EQ(member->x, home - static_cast<int>(c) - 1) << "c=" << c;
            EXPECT_EQ(member->spriteIndex, c % 6 < 3 ? 1 : 0) << "c=" << c;
        } else if (c <= 40) {
            EXPECT_EQ(member->x, home - 21) << "c=" << c;
            EXPECT_EQ(member->spriteIndex, c % 4 < 2 ? 2 : 3) << "c=" << c;
        } else if (c <= 60) {
            EXPECT_EQ(member->x, home - 21 + static_cast<int>(c) - 40) << "c=" << c;
        }
        // Only update 40, the 41st, takes hp, by exactly the power of 7.
        EXPECT_EQ(enemy->hp, c == 40 ? hpBefore - 7 : hpBefore) << "c=" << c;
        EXPECT_EQ(member->action, c == 61 ? ACTION_IDLE : ACTION_ATTACK) << "c=" << c;
    }
    EXPECT_EQ(member->x, home);
    // Unlike an enemy's, the member's target parameter is still in place after the attack.
    EXPECT_EQ(member->actionParam.target, 0);
}

// Slot 0 is down, so the blow struck in the 41st update goes to slot 1, which drops from 40 to 33
// while slot 0 stays at 0.
TEST_F(AttackTest, MemberBlowOnFallenTargetHitsFirstLivingEnemy) {
    battle_->enemies[0]->hp = 0;  // fallen, number gone
    CCharacter* member = battle_->characters[0];
    member->SetAction(ACTION_ATTACK, {ACTION_CODE_CHAR_ATTACK, 0, 7});
    for (int i = 0; i < 41; ++i) member->Update();
    EXPECT_EQ(battle_->enemies[0]->hp, 0);
    EXPECT_EQ(battle_->enemies[1]->hp, 40 - 7);
}

TEST_F(AttackTest, EnemyFlashesEveryThirdUpdateAndStrikesAtTwenty) {
    CEnemy* enemy = battle_->enemies[1];
    CCharacter* target = battle_->characters[2];
    enemy->SetAction(ACTION_ATTACK, {ACTION_CODE_ENEMY_ATTACK, 2, 9});
    // The enemy never leaves its home x. It flashes in updates 0, 3, 6 up to 18 and lands the blow
    // of 9 only in update 20, the 21st.
    for (uint32_t c = 0; c <= 20; ++c) {
        enemy->Update();
        if (c < 20) {
            EXPECT_EQ(enemy->flash, c % 3 == 0 ? 1 : 0) << "c=" << c;
            EXPECT_EQ(target->charInfo.hp, 100) << "c=" << c;
        }
        EXPECT_EQ(enemy->x, enemy->homeX);
    }
    // After the blow the enemy is idle, its flash is off, and code, target and power are all
    // cleared to 0.
    EXPECT_EQ(target->charInfo.hp, 91);
    EXPECT_EQ(enemy->action, ACTION_IDLE);
    EXPECT_EQ(enemy->flash, 0);
    EXPECT_EQ(enemy->actionParam.code, 0);
    EXPECT_EQ(enemy->actionParam.target, 0);
    EXPECT_EQ(enemy->actionParam.power, 0);
    EXPECT_EQ(enemy->counter, 1u);  // reset by the blow, then counted
}

TEST_F(AttackTest, EnemyBlowOnFallenTargetPicksAnotherLivingMember) {
    // Target 2 is down, so the blow of 9 goes to one of the other three members. Which one is left
    // open, so the loop only checks that exactly one member went from 100 to 91.
    battle_->characters[2]->charInfo.hp = 0;
    CEnemy* enemy = battle_->enemies[0];
    enemy->SetAction(ACTION_ATTACK, {ACTION_CODE_ENEMY_ATTACK, 2, 9});
    for (int i = 0; i < 21; ++i) enemy->Update();
    int hit = 0;
    for (int i = 0; i < 4; ++i) {
        if (battle_->characters[i]->charInfo.hp == 91) ++hit;
    }
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(battle_->characters[2]->charInfo.hp, 0);
}

}  // namespace
