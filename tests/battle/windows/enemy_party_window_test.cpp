// The enemy list: living enemies grouped by kind, refreshed from the slots.
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/enemy.h"
#include "battle/windows/enemy_party_window.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/windows/window_fixture.h"
#include "tests/support/screen_pixels.h"

namespace {

// One slot's input: id 0 leaves the slot empty, and hit points at or below 0 mark a fallen enemy
// in these cases.
struct Slot {
    int id;  // 0: the slot holds no enemy
    const char* name;
    int hp;
};

// The ten enemy slots of a battle, owning their enemies.
class Slots {
public:
    // Entries past the tenth are ignored, and slots left empty keep a null pointer, which is what
    // the window sees for them.
    explicit Slots(const std::vector<Slot>& slots) {
        for (size_t i = 0; i < slots.size() && i < 10; ++i) {
            if (slots[i].id == 0) continue;
            store[i] = std::make_unique<CEnemy>();
            store[i]->enemyInfo.id = slots[i].id;
            // strcpy requires each test name to fit the enemy's name array.
            std::strcpy(store[i]->enemyInfo.name, slots[i].name);
            store[i]->hp = slots[i].hp;
            pointers[i] = store[i].get();
        }
    }
    // Handed to the window as its slot array; these pointers are valid only while this Slots
    // object lives.
    CEnemy* pointers[10] = {};

private:
    std::unique_ptr<CEnemy> store[10];
};

struct ListCase {
    const char* name;
    std::vector<Slot> slots;
    std::array<const char*, 4> lines;
};

// Lets gtest print the case's name in failure messages.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class EnemyListTest : public WindowTest, public testing::WithParamInterface<ListCase> {};

TEST_P(EnemyListTest, NamesTheLivingKindsInIdOrder) {
    const ListCase& c = GetParam();
    Slots slots(c.slots);
    CEnemyPartyWindow window;
    window.enemies = slots.pointers;
    ASSERT_TRUE(window.Create(0, 170, 130, 70));
    // Each line starts as stale text, so the checks also show that every line is rewritten, empty
    // ones included.
    for (char* line : window.lines) std::strcpy(line, "stale");
    window.UpdateEnemyList();
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(window.lines[i], c.lines[i]) << "line " << i;
}

// Expected lines hold one living kind each in ascending id order, named after that kind's
// lowest-slot enemy, with a count only above 1. At most four kinds appear. For example, ids 5, 2,
// 5 give B and then A 2.
const ListCase kListCases[] = {
    {"TwoOfKind5AndOneOfKind2", {{5, "A", 10}, {2, "B", 10}, {5, "A", 10}}, {"B", "A 2", "", ""}},
    {"LowestSlotNamesTheKind", {{3, "Left", 5}, {3, "Right", 5}}, {"Left 2", "", "", ""}},
    {"ZeroAndNegativeHitPointsAreGone", {{1, "X", 0}, {2, "Y", -3}, {3, "Z", 1}}, {"Z", "", "", ""}},
    {"EmptySlotsAreSkipped", {{0, "", 0}, {4, "D", 1}, {0, "", 0}, {4, "D", 1}}, {"D 2", "", "", ""}},
    {"NoEnemyLeftLeavesFourEmptyLines", {{1, "X", 0}, {1, "X", 0}}, {"", "", "", ""}},
    {"FiveKindsListTheFirstFourById",
     {{9, "K9", 1}, {1, "K1", 1}, {7, "K7", 1}, {3, "K3", 1}, {5, "K5", 1}},
     {"K1", "K3", "K5", "K7"}},
    {"TenOfOneKind",
     {{2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1},
      {2, "スライム", 1}},
     {"スライム 10", "", "", ""}},
};

INSTANTIATE_TEST_SUITE_P(Windows, EnemyListTest, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EnemyListRefreshTest : public WindowTest {};

TEST_F(EnemyListRefreshTest, FallenKindsDropOutAndTheRestMoveUp) {
    Slots slots({{1, "A", 10}, {2, "B", 10}, {3, "C", 10}, {2, "B", 10}});
    CEnemyPartyWindow window;
    window.enemies = slots.pointers;
    ASSERT_TRUE(window.Create(0, 170, 130, 70));
    window.UpdateEnemyList();
    EXPECT_STREQ(window.lines[1], "B 2");

    // Slot 1 falls, but slot 3 of kind 2 is still alive, so B stays on the second line without a
    // count.
    slots.pointers[1]->hp = 0;
    window.UpdateEnemyList();
    EXPECT_STREQ(window.lines[1], "B");

    // Kind 2 is gone, so C moves up to the second line and the third line empties.
    slots.pointers[3]->hp = 0;
    window.UpdateEnemyList();
    EXPECT_STREQ(window.lines[0], "A");
    EXPECT_STREQ(window.lines[1], "C");
    EXPECT_STREQ(window.lines[2], "");

    slots.pointers[0]->hp = 0;
    slots.pointers[2]->hp = -1;
    window.UpdateEnemyList();
    for (const char* line : window.lines) EXPECT_STREQ(line, "");

    // With no enemy left only the frame shows.
    CEnemyPartyWindow frameOnly;
    ASSERT_TRUE(frameOnly.Create(0, 170, 130, 70));
    frameOnly.Draw();
    const std::vector<uint32_t> expected = Snapshot(kWholeScreen);
    kit::test::ClearBackScreen(kSentinel);
    window.Draw();
    EXPECT_TRUE(RegionMatches(kWholeScreen, expected));
}

TEST_F(EnemyListRefreshTest, NoSlotArrayMeansNoEnemies) {
    CEnemyPartyWindow window;
    std::strcpy(window.lines[0], "stale");
    // A null enemies pointer counts as no enemy and blanks the lines.
    window.UpdateEnemyList();
    EXPECT_STREQ(window.lines[0], "");
}

TEST_F(EnemyListRefreshTest, FullLengthNameIsReadWithinItsArray) {
    Slots slots({{1, "", 1}});
    // The name array, full, and its padding too: nothing ends the name there.
    ENEMY_INFO_ST& info = slots.pointers[0]->enemyInfo;
    // Fills every byte from the name up to column3, padding included, and makes column3 nonzero,
    // so no zero byte follows the name inside the struct. The line must then hold exactly 33
    // letters.
    std::memset(reinterpret_cast<char*>(&info) + offsetof(ENEMY_INFO_ST, name), 'N',
                offsetof(ENEMY_INFO_ST, column3) - offsetof(ENEMY_INFO_ST, name));
    info.column3 = 0x5A5A5A5A;
    CEnemyPartyWindow window;
    window.enemies = slots.pointers;
    window.UpdateEnemyList();
    EXPECT_EQ(std::string(window.lines[0]), std::string(33, 'N'));
}

}  // namespace
