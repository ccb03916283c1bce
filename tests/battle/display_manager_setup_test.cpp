// The display manager's windows at a battle start, its per-frame update of
// gauges and enemy list, and what victory and defeat stop.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/windows/atb_gauge.h"
#include "battle/windows/enemy_party_window.h"
#include "battle/windows/info_window.h"
#include "battle/windows/item_window.h"
#include "battle/windows/menu_window.h"
#include "battle/windows/player_party_window.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/menu_fixture.h"

namespace {

using namespace menu_test;

// Expected position, size and visibility of one window, in the same fields ExpectRect reads;
// visible is compared as the int 1 or 0.
struct Rect {
    int x, y, w, h;
    int visible;
};

// Checks each field of the window against r and tags every failure with what, so a failure names
// the window. A background of 0 means the window never got its rectangle, whatever its coordinates
// say.
void ExpectRect(const CFrameWindow* window, const Rect& r, const char* what) {
    EXPECT_EQ(window->x, r.x) << what;
    EXPECT_EQ(window->y, r.y) << what;
    EXPECT_EQ(window->width, r.w) << what;
    EXPECT_EQ(window->height, r.h) << what;
    EXPECT_EQ(window->visible, r.visible) << what;
    EXPECT_NE(window->background, 0) << what << " was not given its rectangle";
}

// The list is compared as a whole, so the draw order is the order the windows are listed at setup.
// Only the enemy list and the party window start visible. The two menus sit side by side, 90 wide,
// at x 25 and x 115.
TEST_F(MenuTest, SetupBuildsTheSixWindowsInDrawOrder) {
    CDisplayManager* d = dm();
    const std::list<CFrameWindow*> order = {d->enemyPartyWindow, d->playerPartyWindow, d->commandMenu,
                                            d->subMenu,          d->infoWindow,        d->itemWindow};
    EXPECT_EQ(d->windowList, order);
    ExpectRect(d->enemyPartyWindow, {0, 170, 130, 70, 1}, "enemy list");
    ExpectRect(d->playerPartyWindow, {130, 170, 190, 70, 1}, "party window");
    ExpectRect(d->commandMenu, {25, 170, 90, 70, 0}, "command menu");
    ExpectRect(d->subMenu, {115, 170, 90, 70, 0}, "second menu");
    ExpectRect(d->infoWindow, {20, 5, 280, 25, 0}, "information window");
    ExpectRect(d->itemWindow, {0, 175, 320, 65, 0}, "item window");
    // Two distinct objects, so one window is not reused for both menus.
    EXPECT_NE(d->commandMenu, d->subMenu);

    // The battle system's own slots, which outlive every window.
    EXPECT_EQ(d->enemyPartyWindow->enemies, battle_->enemies);
    // The four gauges stack 15 pixels apart at x 250: member 0 is at y 178 and member 3 at 178 +
    // 45 = 223.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d->playerPartyWindow->characters[i], battle_->characters[i]);
        EXPECT_EQ(d->playerPartyWindow->gauges[i]->x, 250);
        EXPECT_EQ(d->playerPartyWindow->gauges[i]->y, 178 + 15 * i);
        EXPECT_NE(d->playerPartyWindow->gauges[i]->image, 0);
    }
    EXPECT_NE(d->cursorImage, 0);
    EXPECT_NE(d->markImage, 0);
}

// Moves a turn into the menu and opens the info and item windows, then starts a second battle on
// the same display manager. The live image count must return to its earlier value, and visibility
// must return to the setup pattern.
TEST_F(MenuTest, NextBattleHidesEverythingAgainAndLeaksNoImage) {
    const int images = kit::test::LiveImageCount();
    OpenTurn(0);
    KeyFrame({kKeyRight});
    dm()->infoWindow->visible = 1;
    dm()->itemWindow->visible = 1;
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3, 100, kNeverReady);
    Start(&setup);
    EXPECT_EQ(kit::test::LiveImageCount(), images) << "the previous battle's windows or pictures were kept";
    const int visible[6] = {1, 1, 0, 0, 0, 0};
    int i = 0;
    // On failure the streamed i has already been incremented, so it names the window by its
    // 1-based position. The count check after the loop makes sure exactly six windows were walked.
    for (const CFrameWindow* window : dm()->windowList) EXPECT_EQ(window->visible, visible[i++]) << i;
    EXPECT_EQ(i, 6);
}

// A second manager, set up from the same battle's slots, loads images of its own. Deleting it must
// bring the live count back to the baseline taken before it existed.
TEST_F(MenuTest, DestroyingTheDisplayManagerReleasesItsImages) {
    const int images = kit::test::LiveImageCount();
    CDisplayManager* extra = new CDisplayManager;
    extra->Setup(battle_->characters, battle_->enemies, battle_->enemyCount, battle_->field);
    EXPECT_GT(kit::test::LiveImageCount(), images);
    delete extra;
    EXPECT_EQ(kit::test::LiveImageCount(), images);
}

// One atb value written to member 2, and the gauge value expected after one frame.
struct GaugeCase {
    const char* name;
    int atb;
    int value;
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const GaugeCase& c, std::ostream* os) {
    *os << c.name;
}

// Cases on both sides of the 0 to 100 range: 150 shows 100 and -5 shows 0, while in-range values
// pass through unchanged.
const GaugeCase kGauges[] = {
    {"Empty", 0, 0},
    {"Half", 37, 37},
    {"Full", 100, 100},
    {"AboveFullShowsFull", 150, 100},
    {"NegativeShowsEmpty", -5, 0},
};

class GaugeValue : public MenuTest, public testing::WithParamInterface<GaugeCase> {};

// Only gauge 2 follows the written atb. Gauge 1 staying at 0 shows that the frame does not spread
// the value to other members.
TEST_P(GaugeValue, FollowsTheMembersAtbWithinZeroTo100) {
    CCharacter* member = battle_->characters[2];
    member->charInfo.atb = GetParam().atb;
    member->counter = 2;  // no gauge step of its own in this frame
    Frame();
    EXPECT_EQ(dm()->playerPartyWindow->gauges[2]->value, GetParam().value);
    EXPECT_EQ(dm()->playerPartyWindow->gauges[1]->value, 0);
}

INSTANTIATE_TEST_SUITE_P(Update, GaugeValue, testing::ValuesIn(kGauges),
                         [](const testing::TestParamInfo<GaugeCase>& info) { return info.param.name; });

// A member whose atb is already above 100 shows a full gauge but stays out of the command queue.
// The menu remains in wait until the member's next gauge step writes exactly 100, and then it
// opens for actor 1.
TEST_F(MenuTest, MemberAbove100JoinsTheQueueOnlyAtExactly100) {
    CCharacter* member = battle_->characters[1];
    member->charInfo.atb = 130;
    member->counter = 2;
    Frame();
    EXPECT_EQ(dm()->menuState, MENU_STATE_WAIT);
    EXPECT_EQ(dm()->playerPartyWindow->gauges[1]->value, 100);
    Frames(5);  // its next gauge step sets 100
    EXPECT_EQ(dm()->menuState, MENU_STATE_COMMAND);
    EXPECT_EQ(dm()->currentActor, 1);
}

TEST_F(MenuTest, EnemyListFollowsTheFallingEnemies) {
    Frame();
    EXPECT_STREQ(dm()->enemyPartyWindow->lines[0], "Slime");
    EXPECT_STREQ(dm()->enemyPartyWindow->lines[1], "Bat");
    battle_->enemies[0]->TakeDamage(1000);  // gone from the list at once, number or not
    Frame();
    EXPECT_STREQ(dm()->enemyPartyWindow->lines[0], "Bat");
    EXPECT_STREQ(dm()->enemyPartyWindow->lines[1], "");
}

// While enemy 0 is busy entering, enemy 1's full gauge queues exactly one enemy command (actor 1,
// target 0) and resets its atb to 0. The second frame checks that nothing is queued again while
// that command waits.
TEST_F(MenuTest, FullEnemyGaugeQueuesOneCommandAndEmpties) {
    CEnemy* enemy = battle_->enemies[1];
    enemy->enemyInfo.atb = 100;
    battle_->enemies[0]->SetAction(ACTION_ENTER);  // busy: nothing runs yet
    Frame();
    EXPECT_EQ(enemy->enemyInfo.atb, 0);
    const auto& queue = battle_->commandManager->commandList;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().type, COMMAND_TYPE_ENEMY);
    EXPECT_EQ(queue.front().actor, 1);
    EXPECT_EQ(queue.front().target, 0);
    Frame();
    EXPECT_EQ(queue.size(), 1u);
}

struct EndCase {
    const char* name;
    bool win;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class BattleEnd : public MenuTest, public testing::WithParamInterface<EndCase> {};

// At victory or defeat the command menus go, an open item window stays, and
// nobody moves or fills a gauge any more.
TEST_P(BattleEnd, StopsTheBattleScreen) {
    // Goes down into the item window before the battle ends, so the check covers an item window
    // that is open at the end.
    OpenTurn(0);
    KeyFrame({kKeyDown});
    KeyFrame({kKeyX});
    ASSERT_EQ(dm()->menuState, MENU_STATE_ITEM);
    // Member 2 mid-gauge and enemy 1 mid-entrance give a gauge value and a position that would
    // change if updates went on.
    battle_->characters[2]->charInfo.atb = 50;
    battle_->enemies[1]->SetAction(ACTION_ENTER);
    Frame();
    if (GetParam().win) {
        // Zero hp on every enemy, or on every member, is enough for the next frame to set the end
        // state.
        for (int i = 0; i < battle_->enemyCount; ++i) battle_->enemies[i]->hp = 0;
    } else {
        for (CCharacter* member : battle_->characters) member->charInfo.hp = 0;
    }
    Frame();
    ASSERT_EQ(battle_->state, GetParam().win ? BATTLE_STATE_WIN : BATTLE_STATE_LOSE);
    // Snapshots are taken after the end state is set. The Z key and ten more frames must leave
    // them, the menu state and gauge 2 unchanged.
    const int enemyX = battle_->enemies[1]->x;
    const int atb = battle_->characters[2]->charInfo.atb;
    KeyFrame({kKeyZ});
    Frames(10);
    CDisplayManager* d = dm();
    EXPECT_EQ(d->commandMenu->visible, 0);
    EXPECT_EQ(d->subMenu->visible, 0);
    EXPECT_EQ(d->itemWindow->visible, 1);
    EXPECT_EQ(d->infoWindow->visible, 1);
    EXPECT_EQ(d->menuState, MENU_STATE_ITEM) << "keys do nothing any more";
    EXPECT_EQ(battle_->enemies[1]->x, enemyX);
    EXPECT_EQ(battle_->characters[2]->charInfo.atb, atb);
    EXPECT_EQ(d->playerPartyWindow->gauges[2]->value, atb);
}

INSTANTIATE_TEST_SUITE_P(Update, BattleEnd,
                         testing::Values(EndCase{"Victory", true}, EndCase{"Defeat", false}),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
