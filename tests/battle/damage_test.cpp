// Damage numbers: layout, colour, the hop, their life; hit points after a blow.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/number_animation.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kGreen = 0x60FF60;

struct NumberCase {
    const char* name;
    bool enemy;
    int32_t width;  // enemy picture width
    int32_t amount;
    // For members the expected offsets fit (27 - 8 * cells) / 2, truncated toward zero: 1 cell
    // gives 9, 3 cells give 1, 8 cells give -18. For enemies they fit width / 2 - 4 * cells: width
    // 40 with 3 cells gives 8.
    int32_t offsetX;  // first cell's x - homeX
    std::vector<int32_t> digits;
    int32_t color;
};

// A negative amount gets a leading -3 cell. Only the first eight cells are kept, so 123456789
// shows 12345678 and INT32_MIN shows its first eight characters.
const NumberCase kNumberCases[] = {
    {"MemberZero", false, 0, 0, 9, {0}, kWhite},
    {"MemberHealIsGreenWithMinus", false, 0, -25, 1, {-3, 2, 5}, kGreen},
    {"MemberThreeDigits", false, 0, 150, 1, {1, 5, 0}, kWhite},
    {"MemberEightCellsAtMost", false, 0, 123456789, -18, {1, 2, 3, 4, 5, 6, 7, 8}, kWhite},
    {"MemberMostNegative", false, 0, INT32_MIN, -18, {-3, 2, 1, 4, 7, 4, 8, 3}, kGreen},
    {"EnemyCentredOverWidePicture", true, 40, 150, 8, {1, 5, 0}, kWhite},
    {"EnemyWiderThanPicture", true, 20, 12345, -10, {1, 2, 3, 4, 5}, kWhite},
};

class NumberLayoutTest : public ::testing::TestWithParam<NumberCase> {
protected:
    void SetUp() override {
        kit::test::EnableTestMode();
        ASSERT_EQ(kit::Init(), 0);
    }
    void TearDown() override { kit::Shutdown(); }
};

TEST_P(NumberLayoutTest, CellsColourAndPlace) {
    const NumberCase& c = GetParam();
    CCharacter member;
    CEnemy enemy;
    CNumberAnimation* number;
    int32_t homeX = 200;
    int32_t expectedY;
    if (c.enemy) {
        enemy.homeX = homeX;
        enemy.homeY = 50;
        enemy.width = c.width;
        enemy.height = 30;
        enemy.TakeDamage(c.amount);
        number = enemy.number;
        // An enemy's number sits 12 above its picture's bottom edge, a member's 15 below its home
        // y.
        expectedY = 50 + 30 - 12;
    } else {
        member.homeX = homeX;
        member.homeY = 75;
        member.TakeDamage(c.amount);
        number = member.number;
        expectedY = 75 + 15;
    }
    EXPECT_EQ(number->active, 1);
    EXPECT_EQ(number->frame, 0);
    EXPECT_EQ(number->x, homeX + c.offsetX);
    EXPECT_EQ(number->baseY, expectedY);
    EXPECT_EQ(number->color, kit::MakeColor(c.color >> 16, (c.color >> 8) & 0xFF, c.color & 0xFF));
    ASSERT_EQ(number->digitCount, static_cast<int32_t>(c.digits.size()));
    for (size_t i = 0; i < c.digits.size(); ++i) {
        EXPECT_EQ(number->digits[i], c.digits[i]) << i;
        // Cells are 8 pixels apart and all start on the base line.
        EXPECT_EQ(number->digitX[i], homeX + c.offsetX + 8 * static_cast<int32_t>(i)) << i;
        EXPECT_EQ(number->digitY[i], expectedY) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberLayoutTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct HopCase {
    const char* name;
    int updates;
    int32_t rise;
    int32_t active;
};

// The rise climbs to 20 at frame 15 and is back to 0 at frame 30. The number then rests until the
// 51st update clears active.
const HopCase kHopCases[] = {
    {"AtStart", 0, 0, 1},        {"Frame1", 2, 2, 1},        {"Frame5", 6, 9, 1},
    {"TopAtFrame15", 16, 20, 1}, {"Frame25", 26, 10, 1},     {"Frame29", 30, 2, 1},
    {"RestsFrom30", 31, 0, 1},   {"StillAfter50", 50, 0, 1}, {"GoneIn51st", 51, 0, 0},
};

class HopTest : public ::testing::TestWithParam<HopCase> {};

TEST_P(HopTest, RiseAboveBase) {
    CNumberAnimation number;
    number.Start(10, 100, 0, 47);
    for (int i = 0; i < GetParam().updates; ++i) number.Update();
    EXPECT_EQ(100 - number.digitY[0], GetParam().rise);
    EXPECT_EQ(100 - number.digitY[1], GetParam().rise);
    EXPECT_EQ(number.active, GetParam().active);
}

INSTANTIATE_TEST_SUITE_P(Numbers, HopTest, ::testing::ValuesIn(kHopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Starting again mid-life resets the frame, the cell count, the base y and active, instead of
// carrying over the old number.
TEST(NumberRestart, StartingAShowingNumberRestartsIt) {
    CNumberAnimation number;
    number.Start(0, 50, 0, 1234);
    for (int i = 0; i < 40; ++i) number.Update();
    number.Start(8, 60, 0, 5);
    EXPECT_EQ(number.frame, 0);
    EXPECT_EQ(number.digitCount, 1);
    EXPECT_EQ(number.digitY[0], 60);
    EXPECT_EQ(number.active, 1);
}

struct HitPointCase {
    const char* name;
    int32_t hp;
    int32_t amount;
    int32_t expected;
};

// Computed in 64 bits and held to the int32 range, then never below 0.
const HitPointCase kHitPointCases[] = {
    {"Ordinary", 100, 30, 70},
    {"ZeroLeavesHp", 100, 0, 100},
    {"HealHasNoUpperBound", 100, -25, 125},
    {"BelowZeroBecomesZero", 10, 123456789, 0},
    {"HealPastInt32MaxHeld", INT32_MAX, -1, INT32_MAX},
    {"MostNegativeAmountHeld", 5, INT32_MIN, INT32_MAX},
    {"NegativeHpAndHugeBlow", -5, INT32_MAX, 0},
    {"MostNegativeHp", INT32_MIN, 1, 0},
    {"MostNegativeHpHealed", INT32_MIN, INT32_MIN, 0},
};

class HitPointTest : public ::testing::TestWithParam<HitPointCase> {
protected:
    void SetUp() override {
        kit::test::EnableTestMode();
        ASSERT_EQ(kit::Init(), 0);
    }
    void TearDown() override { kit::Shutdown(); }
};

// Member and enemy must clamp alike: hp 5 with amount INT32_MIN is 2147483653 in 64 bits, which is
// held to INT32_MAX.
TEST_P(HitPointTest, MemberAndEnemyAlike) {
    CCharacter member;
    member.charInfo.hp = GetParam().hp;
    member.TakeDamage(GetParam().amount);
    EXPECT_EQ(member.charInfo.hp, GetParam().expected);
    CEnemy enemy;
    enemy.hp = GetParam().hp;
    enemy.TakeDamage(GetParam().amount);
    EXPECT_EQ(enemy.hp, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Damage, HitPointTest, ::testing::ValuesIn(kHitPointCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtremePositions, WalkAndNumbersHoldToInt32) {
    kit::test::EnableTestMode();
    ASSERT_EQ(kit::Init(), 0);
    CEnemy enemy;
    enemy.homeX = INT32_MIN + 10;
    enemy.homeY = INT32_MAX;
    enemy.width = INT32_MAX;
    enemy.height = INT32_MAX;
    // An entering enemy starts left of its home, clamped here at INT32_MIN, and is home after 30
    // updates. Its number's base, homeY + height - 12, is held to INT32_MAX.
    enemy.SetAction(ACTION_ENTER);
    EXPECT_EQ(enemy.x, INT32_MIN);
    for (int i = 0; i < 30; ++i) enemy.Update();
    EXPECT_EQ(enemy.x, enemy.homeX);
    enemy.TakeDamage(-12345678);
    EXPECT_EQ(enemy.number->baseY, INT32_MAX);
    CCharacter member;
    member.homeX = INT32_MAX - 10;
    member.SetAction(ACTION_ENTER);
    EXPECT_EQ(member.x, INT32_MAX);
    kit::Shutdown();
}

// Life in battle: a member's blow starts the enemy's number after the enemy's
// own update, so it is drawn in 51 frames; an enemy's blow starts the member's
// number before the member's update, so that one is drawn in 50.
class NumberLifeTest : public BattleCoreTest {
protected:
    // StartIdleBattle leaves only the queued command to act.
    void SetUp() override {
        BattleCoreTest::SetUp();
        StartIdleBattle();
    }

    int FramesShowing(const CNumberAnimation* number) {
        int shown = 0;
        // The 200 frames outlast any number's life, so the count is the whole lifetime.
        for (int i = 0; i < 200; ++i) {
            Frame();
            if (number->active) ++shown;
        }
        return shown;
    }
};

TEST_F(NumberLifeTest, EnemyNumberDrawnIn51Frames) {
    // Member 0 (attack 7 from MakeSetup) strikes enemy slot 1, the Bat with 40 hp, leaving 33.
    battle_->PushCommand(CMD_FIGHT, 0, 1);
    EXPECT_EQ(FramesShowing(battle_->enemies[1]->number), 51);
    EXPECT_EQ(battle_->enemies[1]->hp, 40 - 7);
}

TEST_F(NumberLifeTest, MemberNumberDrawnIn50Frames) {
    // Enemy slot 0, the Slime with attack 5, strikes member 3, leaving 95.
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 3);
    EXPECT_EQ(FramesShowing(battle_->characters[3]->number), 50);
    EXPECT_EQ(battle_->characters[3]->charInfo.hp, 100 - 5);
}

}  // namespace
