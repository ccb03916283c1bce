// What the frame draw puts on the back screen: the start screen, the field,
// the enemies that still stand and the four party members.
#include <gtest/gtest.h>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/number_animation.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;
using core_test::EnemyColor;
using core_test::SpriteColor;

// The back screen is filled with kClear before the frame, so any pixel still holding that value
// was left undrawn.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kClear = 0x123456;

TEST_F(BattleCoreTest, StartScreenShowsOnlyTheTwoWhiteTexts) {
    kit::test::ClearBackScreen(kClear);
    Frame();
    int whiteFirst = 0;
    int whiteSecond = 0;
    // The loops cover a 320 by 240 back screen.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint32_t p = kit::test::Pixel(x, y);
            // Any colour other than the clear colour or white ends the test at once.
            ASSERT_TRUE(p == kClear || p == kWhite) << x << "," << y;
            if (p != kWhite) continue;
            // Each text lies right of its start point and within a line of size 11.
            if (y >= 115 && y < 115 + 14 && x >= 105) {
                ++whiteFirst;
            } else if (y >= 135 && y < 135 + 14 && x >= 65) {
                ++whiteSecond;
            } else {
                ADD_FAILURE() << "white outside the texts at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(whiteFirst, 50);
    EXPECT_GT(whiteSecond, whiteFirst);  // the longer text
}

class BattleDrawTest : public BattleCoreTest {
protected:
    void SetUp() override {
        BattleCoreTest::SetUp();
        // Field 2 and enemy party 3, with members at 100 hit points and an ATB of -100000; the
        // enemies get the same ATB below, so nobody gets ready to act during these tests.
        BATTLE_SETUP_ST setup = core_test::MakeSetup(2, 3, 100, -100000);
        // Member 1 goes to the back row, which the field test checks as x 265.
        setup.charInfo[1].position = 1;
        Start(&setup);
        for (int i = 0; i < battle_->enemyCount; ++i) battle_->enemies[i]->enemyInfo.atb = -100000;
        RunUntilIdle();
        Frame();  // the first idle update shows the standing tile
    }

    uint32_t EnemyPixel(int slot) {
        // Samples 3 pixels in from the top-left corner of the enemy's picture.
        const CEnemy* enemy = battle_->enemies[slot];
        return kit::test::Pixel(enemy->x + 3, enemy->y + 3);
    }
};

TEST_F(BattleDrawTest, FieldEnemiesAndMembersAtTheirPlaces) {
    EXPECT_EQ(kit::test::Pixel(300, 2), core_test::kField2Color);
    EXPECT_EQ(kit::test::Pixel(160, 150), core_test::kField2Color);  // above the windows
    EXPECT_EQ(EnemyPixel(0), EnemyColor(1));
    EXPECT_EQ(EnemyPixel(1), EnemyColor(2));
    // Enemy 0 stands at (10, 20): x 49 still has its colour and x 50 shows the field, so the
    // picture is 40 pixels wide.
    EXPECT_EQ(kit::test::Pixel(10 + 39, 20 + 29), EnemyColor(1));  // the picture's far corner
    EXPECT_EQ(kit::test::Pixel(10 + 40, 20 + 29), core_test::kField2Color);
    for (int i = 0; i < 4; ++i) {
        const CCharacter* member = battle_->characters[i];
        EXPECT_EQ(kit::test::Pixel(member->x + 13, member->y + 13), SpriteColor(i + 1, 0)) << i;
    }
    // Slot 1 in the back row: 230 + 5 × 1 + 30 = 265, the home x the system test also expects.
    EXPECT_EQ(battle_->characters[1]->x, 265);
}

TEST_F(BattleDrawTest, WalkingMemberShowsItsStepTile) {
    // A fresh start puts every member 50 pixels right of home, walking in.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(2, 3);
    Start(&setup);
    Frame();  // c = 0: step tile, 48 pixels right of home
    const CCharacter* member = battle_->characters[2];
    EXPECT_EQ(member->x, member->homeX + 48);
    // The (1, 1) sample is compared with tile 1 of member 3's sprites.
    EXPECT_EQ(kit::test::Pixel(member->x + 1, member->y + 1), SpriteColor(3, 1));
}

TEST_F(BattleDrawTest, FlashingEnemyIsDrawnRed) {
    // Starting an attack makes enemy 0 flash.
    battle_->enemies[0]->SetAction(ACTION_ATTACK, {ACTION_CODE_ENEMY_ATTACK, 1, 1});
    Frame();  // c = 0: red
    const uint32_t color = EnemyColor(1);
    // Masking with 0xFF0000 keeps only the red channel of the enemy's colour.
    EXPECT_EQ(EnemyPixel(0), color & 0xFF0000);
    Frame();  // c = 1: normal
    EXPECT_EQ(EnemyPixel(0), color);
    EXPECT_EQ(EnemyPixel(1), EnemyColor(2));  // the brightness was restored
}

TEST_F(BattleDrawTest, FallenEnemyVanishesWhenItsNumberEnds) {
    battle_->enemies[1]->TakeDamage(1000);
    ASSERT_EQ(battle_->enemies[1]->hp, 0);
    Frame();
    // While its damage number shows, the fallen enemy is still drawn.
    EXPECT_EQ(EnemyPixel(1), EnemyColor(2));
    while (battle_->enemies[1]->number->active) Frame();
    // One more frame after the number ends is needed before the enemy is left out.
    Frame();
    EXPECT_EQ(EnemyPixel(1), core_test::kField2Color);
}

TEST_F(BattleDrawTest, FallenMemberStaysOnScreenLyingDown) {
    battle_->characters[3]->charInfo.hp = 0;
    Frame();
    const CCharacter* member = battle_->characters[3];
    // A member with 0 hit points switches to tile 12 instead of vanishing.
    EXPECT_EQ(member->spriteIndex, 12);
    EXPECT_EQ(kit::test::Pixel(member->x + 13, member->y + 13), SpriteColor(4, 12));
}

}  // namespace
