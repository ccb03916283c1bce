// Building a battle's enemies from the three tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_system.h"
#include "battle/enemy.h"
#include "battle/enemy_tables.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::ArrangeRow;
using core_test::BattleCoreTest;
using core_test::EnemyRow;
using core_test::PartyRow;
using core_test::Table;
using core_test::WriteFile;

// One expected enemy: its kind id and the arrangement slot whose position it takes.
struct Built {
    int32_t kind;
    int slot;  // whose home position it stands at
};

// The rows written to the party and enemy tables, and the enemies expected in array order.
struct TableCase {
    const char* name;
    std::vector<std::string> partyRows;  // the wanted party is id 7
    std::vector<std::string> enemyRows;
    std::vector<Built> expected;
};

// Arrangement 1 puts slot s at (10 + s, 100 + s).
std::string Arrangement() {
    std::vector<std::pair<int, int>> positions;
    // Ten slots, 0 to 9, so slot 9 stands at (19, 109).
    for (int s = 0; s < 10; ++s) positions.push_back({10 + s, 100 + s});
    return ArrangeRow(1, positions);
}

// The enemy table is read row by row. Each row adds one enemy for every party slot holding its id,
// with slots scanned from 0 to 9, and the count is checked only after a whole row. With slots
// {1,2,1} and count 3, row 1 gives slots 0 and 2 and row 2 gives slot 1; with count 1, row 1 still
// gives both. A count of 0 or -4 stops after the first row. A duplicated id matches the same slots
// again, and the tenth enemy stops reading even in the middle of a row.
const TableCase kTableCases[] = {
    {"RowsInFileOrderSlotsInSlotOrder",
     {PartyRow(7, "P", 3, 1, {1, 2, 1, 50, 50, 50, 50, 50, 50, 50})},
     {EnemyRow(1, "A", 10, 0, 1), EnemyRow(2, "B", 10, 0, 1)},
     {{1, 0}, {1, 2}, {2, 1}}},
    {"CountComparedAfterAWholeRow",
     {PartyRow(7, "P", 1, 1, {1, 2, 1, 50, 50, 50, 50, 50, 50, 50})},
     {EnemyRow(1, "A", 10, 0, 1), EnemyRow(2, "B", 10, 0, 1)},
     {{1, 0}, {1, 2}}},
    {"CountAboveMatchesReadsTheWholeTable",
     {PartyRow(7, "P", 9, 1, {3, 50, 50, 50, 50, 50, 50, 50, 50, 4})},
     {EnemyRow(4, "D", 10, 0, 1), EnemyRow(1, "A", 10, 0, 1), EnemyRow(3, "C", 10, 0, 1)},
     {{4, 9}, {3, 0}}},
    {"TableOrderDecidesNumbering",
     {PartyRow(7, "P", 2, 1, {5, 3, 50, 50, 50, 50, 50, 50, 50, 50})},
     {EnemyRow(3, "C", 10, 0, 1), EnemyRow(5, "E", 10, 0, 1)},
     {{3, 1}, {5, 0}}},
    {"FirstOfTwoPartyRowsCounts",
     {PartyRow(6, "Other", 1, 1, {2}), PartyRow(7, "First", 1, 1, {1}), PartyRow(7, "Second", 1, 1, {2})},
     {EnemyRow(1, "A", 10, 0, 1), EnemyRow(2, "B", 10, 0, 1)},
     {{1, 0}}},
    {"NoRowsNoEnemies", {PartyRow(7, "P", 3, 1, {1, 2})}, {}, {}},
    {"CountZeroStopsAfterTheFirstRow",
     {PartyRow(7, "P", 0, 1, {2, 1, 50, 50, 50, 50, 50, 50, 50, 50})},
     {EnemyRow(3, "C", 10, 0, 1), EnemyRow(1, "A", 10, 0, 1)},
     {}},
    {"CountZeroKeepsTheFirstRowsMatches",
     {PartyRow(7, "P", -4, 1, {2, 1, 2, 50, 50, 50, 50, 50, 50, 50})},
     {EnemyRow(2, "B", 10, 0, 1), EnemyRow(1, "A", 10, 0, 1)},
     {{2, 0}, {2, 2}}},
    {"StopsAtTenEnemies",
     {PartyRow(7, "P", 30, 1, {1, 1, 1, 1, 1, 1, 1, 2, 2, 2})},
     {EnemyRow(1, "A", 10, 0, 1), EnemyRow(1, "A2", 10, 0, 1), EnemyRow(2, "B", 10, 0, 1)},
     {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 0}, {1, 1}, {1, 2}}},
};

class EnemyTablesTest : public BattleCoreTest, public ::testing::WithParamInterface<TableCase> {};

// Each case writes all three tables. The arrangement table holds an id 2 row before the id 1 row
// that party 7 names, so the arrangement is found by id, not by position.
TEST_P(EnemyTablesTest, BuildsTheEnemies) {
    const TableCase& c = GetParam();
    WriteFile("res/tables/EnemyPartyTable.csv", Table(c.partyRows));
    WriteFile("res/tables/ArrangeTable.csv", Table({ArrangeRow(2, {{0, 0}}), Arrangement()}));
    WriteFile("res/tables/EnemyTable.csv", Table(c.enemyRows));
    CEnemy* enemies[10] = {};
    // count starts at -1, so a call that never writes it fails the size check.
    int32_t count = -1;
    EXPECT_TRUE(LoadEnemyTables(7, enemies, count));
    ASSERT_EQ(count, static_cast<int32_t>(c.expected.size()));
    // All ten slots are checked. Those past the expected count must stay null. The others must
    // match their kind, the home and current position of their slot, a loaded image, and the width
    // for their kind.
    for (size_t i = 0; i < 10; ++i) {
        if (i >= c.expected.size()) {
            EXPECT_EQ(enemies[i], nullptr) << i;
            continue;
        }
        ASSERT_NE(enemies[i], nullptr) << i;
        EXPECT_EQ(enemies[i]->enemyInfo.id, c.expected[i].kind) << i;
        EXPECT_EQ(enemies[i]->homeX, 10 + c.expected[i].slot) << i;
        EXPECT_EQ(enemies[i]->x, 10 + c.expected[i].slot) << i;
        EXPECT_EQ(enemies[i]->homeY, 100 + c.expected[i].slot) << i;
        EXPECT_EQ(enemies[i]->y, 100 + c.expected[i].slot) << i;
        EXPECT_NE(enemies[i]->image, -1) << i;
        EXPECT_EQ(enemies[i]->width, core_test::EnemySize(c.expected[i].kind).width) << i;
        // The test owns each enemy built and deletes it.
        delete enemies[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, EnemyTablesTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields in order are id, name, column3, hp, mp, atb and attack, followed by 21 values read
// into rest. Negative values are kept as given, and hp and mp start at their maxima.
TEST_F(BattleCoreTest, EnemyRowFillsEveryField) {
    WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(7, "P", 1, 1, {2})}));
    WriteFile("res/tables/ArrangeTable.csv", Table({Arrangement()}));
    std::string row = "2,スライム,-9,321,45,-3,17";
    // rest[0] gets 100 and rest[20] gets 120.
    for (int i = 0; i < 21; ++i) row += "," + std::to_string(100 + i);
    WriteFile("res/tables/EnemyTable.csv", Table({row}));
    CEnemy* enemies[10] = {};
    int32_t count = 0;
    LoadEnemyTables(7, enemies, count);
    ASSERT_EQ(count, 1);
    const CEnemy& enemy = *enemies[0];
    EXPECT_STREQ(enemy.enemyInfo.name, "スライム");
    EXPECT_EQ(enemy.enemyInfo.column3, -9);
    EXPECT_EQ(enemy.enemyInfo.maxHp, 321);
    EXPECT_EQ(enemy.hp, 321);
    EXPECT_EQ(enemy.enemyInfo.maxMp, 45);
    EXPECT_EQ(enemy.mp, 45);
    EXPECT_EQ(enemy.enemyInfo.atb, -3);
    EXPECT_EQ(enemy.enemyInfo.attack, 17);
    EXPECT_EQ(enemy.enemyInfo.rest[0], 100);
    EXPECT_EQ(enemy.enemyInfo.rest[20], 120);
    EXPECT_EQ(enemy.action, ACTION_IDLE);
    delete enemies[0];
}

// A 50-byte name keeps only its first 32 bytes. hp 66 and attack 4 still come from their own
// columns, so the cut name does not shift the later fields.
TEST_F(BattleCoreTest, LongEnemyNameKeeps32BytesAndLaterColumnsStayInPlace) {
    WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(7, "P", 1, 1, {1})}));
    WriteFile("res/tables/ArrangeTable.csv", Table({Arrangement()}));
    WriteFile("res/tables/EnemyTable.csv", Table({EnemyRow(1, std::string(50, 'n'), 66, 0, 4)}));
    CEnemy* enemies[10] = {};
    int32_t count = 0;
    LoadEnemyTables(7, enemies, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(enemies[0]->enemyInfo.name), std::string(32, 'n'));
    EXPECT_EQ(enemies[0]->hp, 66);
    EXPECT_EQ(enemies[0]->enemyInfo.attack, 4);
    delete enemies[0];
}

TEST_F(BattleCoreTest, EnemyNameThatNoSeparatorEndsIsEmpty) {
    // The table's last line has no line end, so nothing ends the name.
    WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(7, "P", 1, 1, {1})}));
    WriteFile("res/tables/ArrangeTable.csv", Table({Arrangement()}));
    // Text with no line end, appended after the table, becomes the file's last row.
    WriteFile("res/tables/EnemyTable.csv", Table({}) + "1,Nameless");
    CEnemy* enemies[10] = {};
    int32_t count = 0;
    LoadEnemyTables(7, enemies, count);
    ASSERT_EQ(count, 1);
    // The unended name is left empty, and each column after it reads as 0.
    EXPECT_STREQ(enemies[0]->enemyInfo.name, "");
    EXPECT_EQ(enemies[0]->hp, 0);
    delete enemies[0];
}

TEST_F(BattleCoreTest, PartyRowCutShortReadsAsZeros) {
    // Name unended, no further columns: count 0, arrangement 0, every slot kind 0.
    WriteFile("res/tables/EnemyPartyTable.csv", Table({}) + "7,Unended");
    // Only an arrangement with id 0 exists, which matches the 0 that the cut-short row gives.
    WriteFile("res/tables/ArrangeTable.csv", Table({ArrangeRow(0, {{5, 6}})}));
    // A kind 0 row follows, which would match every slot of the short row if reading went on.
    WriteFile("res/tables/EnemyTable.csv",
              Table({EnemyRow(1, "A", 10, 0, 1), EnemyRow(0, "Zero", 10, 0, 1)}));
    CEnemy* enemies[10] = {};
    int32_t count = -1;
    LoadEnemyTables(7, enemies, count);
    EXPECT_EQ(count, 0);  // the first row matches no slot, and a count of 0 stops there
}

// Each Start reloads the party table. After party 3 is rewritten to three slots of kind 2, the
// second battle builds three kind 2 enemies instead of the first battle's two.
TEST_F(BattleCoreTest, TablesEditedBetweenBattlesTakeEffect) {
    Start(nullptr);
    ASSERT_EQ(battle_->enemyCount, 2);
    WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(3, "P3", 3, 1, {2, 2, 2})}));
    Start(nullptr);
    ASSERT_EQ(battle_->enemyCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(battle_->enemies[i]->enemyInfo.id, 2);
}

}  // namespace
