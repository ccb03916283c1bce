// Cross-references between the shipped enemy tables and pictures: every
// party the battle program can be asked for builds from rows that exist, and
// its enemies stand inside the area above the windows, left of the party.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/csv.h"
#include "data_files.h"

namespace {

// The free area for enemies: above the windows (y 170) and left of the
// party column (whose front row starts at x 230).
constexpr int kAreaRight = 220;
// Used both as the limit on a single picture's height and as the bottom edge an enemy placed by
// its arrangement must stay above.
constexpr int kAreaBottom = 170;

// Holds only the EnemyTable columns the tests check; the other columns are read and dropped.
struct EnemyKind {
    std::string name;
    int maxHp;
    int atb;
    int attack;
};

struct Party {
    int id;
    std::string name;
    int enemyCount;
    int arrangeId;
    // Ten slots; slot i is placed at the arrangement's x[i], y[i].
    int enemyIds[10];
};

struct Arrangement {
    int x[10];
    int y[10];
};

// Reads a field the way the loaders do, but into a buffer large enough to see
// whether the field was longer than the loader keeps.
std::string Token(char*& cursor) {
    // Much larger than the loaders' buffers, so an over-long field shows up as a size above 32 or
    // 128 in the tests.
    char buf[1024] = {};
    GetCsvToken(cursor, buf, sizeof buf);
    return buf;
}

class EnemyTables : public ::testing::Test {
protected:
    // Runs once before the suite's tests and fills the shared static tables; each table skips two
    // header lines.
    static void SetUpTestSuite() {
        // The row is copied, so data() gives a writable cursor that GetCsvInt and GetCsvToken can
        // advance.
        for (std::string row : TableRows(ResPath("tables/EnemyTable.csv"), 2)) {
            char* c = row.data();
            int id = GetCsvInt(c);
            EnemyKind kind;
            kind.name = Token(c);
            // The columns are id, name, an unchecked value, maxHp, an unchecked value, atb,
            // attack.
            GetCsvInt(c);
            kind.maxHp = GetCsvInt(c);
            GetCsvInt(c);
            kind.atb = GetCsvInt(c);
            kind.attack = GetCsvInt(c);
            // emplace keeps the first row of a repeated id while kindRowIds_ counts every row, so
            // the size check in the first test catches duplicates.
            kinds_.emplace(id, kind);
            kindRowIds_.push_back(id);
        }
        for (std::string row : TableRows(ResPath("tables/ArrangeTable.csv"), 2)) {
            char* c = row.data();
            int id = GetCsvInt(c);
            Arrangement a;
            // Skips the second column; then come ten x,y pairs, one for each slot.
            GetCsvInt(c);
            for (int i = 0; i < 10; ++i) {
                a.x[i] = GetCsvInt(c);
                a.y[i] = GetCsvInt(c);
            }
            arrangements_.emplace(id, a);
        }
        for (std::string row : TableRows(ResPath("tables/EnemyPartyTable.csv"), 2)) {
            char* c = row.data();
            Party p;
            p.id = GetCsvInt(c);
            p.name = Token(c);
            p.enemyCount = GetCsvInt(c);
            p.arrangeId = GetCsvInt(c);
            for (int& id : p.enemyIds) id = GetCsvInt(c);
            parties_.push_back(p);
        }
    }

    static std::string PicturePath(int kind) {
        char buf[260];
        // For example, kind 7 gives graphs_03/enemy_007.png.
        std::snprintf(buf, sizeof buf, "graphs_03/enemy_%03d.png", kind);
        return ResPath(buf);
    }

    // static inline gives one copy shared by every test in the suite.
    static inline std::map<int, EnemyKind> kinds_;
    static inline std::vector<int> kindRowIds_;
    static inline std::map<int, Arrangement> arrangements_;
    static inline std::vector<Party> parties_;
};

TEST_F(EnemyTables, EveryKindHasOneRowAPictureAndUsableValues) {
    ASSERT_GE(kinds_.size(), 8u);
    // For example, rows with ids 1, 2, 2 give a map of 2 against 3 row ids.
    EXPECT_EQ(kinds_.size(), kindRowIds_.size()) << "an enemy id appears in more than one row";
    for (const auto& [id, kind] : kinds_) {
        SCOPED_TRACE("enemy kind " + std::to_string(id));
        EXPECT_FALSE(kind.name.empty());
        EXPECT_LE(kind.name.size(), 32u) << "the battle keeps 32 bytes of a name";
        EXPECT_GT(kind.maxHp, 0);
        EXPECT_GT(kind.attack, 0);
        EXPECT_GE(kind.atb, 0);
        EXPECT_LT(kind.atb, 100);
        // Each kind's picture must fit the enemy area on its own.
        auto size = PngSize(PicturePath(id));
        ASSERT_TRUE(size) << PicturePath(id);
        EXPECT_GE(size->first, 16);
        EXPECT_LE(size->first, kAreaRight);
        EXPECT_GE(size->second, 16);
        EXPECT_LE(size->second, kAreaBottom);
    }
}

TEST_F(EnemyTables, EveryPartyBuildsFromExistingRowsAndFitsAboveTheWindows) {
    ASSERT_GE(parties_.size(), 6u);
    std::set<int> ids;
    for (const Party& p : parties_) {
        SCOPED_TRACE("enemy party " + std::to_string(p.id));
        EXPECT_TRUE(ids.insert(p.id).second) << "party id used twice";
        EXPECT_FALSE(p.name.empty());
        EXPECT_LE(p.name.size(), 128u);
        auto arrangement = arrangements_.find(p.arrangeId);
        ASSERT_NE(arrangement, arrangements_.end()) << "arrangement " << p.arrangeId << " missing";
        int filled = 0;
        for (int slot = 0; slot < 10; ++slot) {
            auto kind = kinds_.find(p.enemyIds[slot]);
            // A slot whose id has no EnemyTable row counts as empty.
            if (kind == kinds_.end()) continue;
            ++filled;
            auto size = PngSize(PicturePath(kind->first));
            ASSERT_TRUE(size);
            int x = arrangement->second.x[slot], y = arrangement->second.y[slot];
            SCOPED_TRACE("slot " + std::to_string(slot) + " at " + std::to_string(x) + "," +
                         std::to_string(y));
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            // For example, x 150 with a picture 64 wide ends at 214, within 220.
            EXPECT_LE(x + size->first, kAreaRight);
            EXPECT_LE(y + size->second, kAreaBottom);
        }
        EXPECT_GT(filled, 0);
        // The loader stops after the row that reaches enemyCount: a smaller
        // count would still build every filled slot, a larger one reads on.
        EXPECT_EQ(p.enemyCount, filled);
    }
}

TEST_F(EnemyTables, PartiesCoverTheDefaultBattleAFullPartyARepeatedKindAndABoss) {
    // Counts the slots whose id has a kind and tallies how many slots each kind fills.
    auto countKinds = [&](const Party& p, std::map<int, int>& perKind) {
        int n = 0;
        for (int id : p.enemyIds) {
            if (kinds_.count(id)) {
                ++perKind[id];
                ++n;
            }
        }
        return n;
    };
    bool defaultParty = false, full = false, repeated = false, boss = false;
    int biggestHp = 0;
    for (const auto& [id, kind] : kinds_) biggestHp = std::max(biggestHp, kind.maxHp);
    for (const Party& p : parties_) {
        std::map<int, int> perKind;
        int n = countKinds(p, perKind);
        // The test name takes party id 3 as the default battle's party; that id must be listed.
        defaultParty |= p.id == 3;
        full |= n == 10;
        for (const auto& [kind, count] : perKind) {
            repeated |= count > 1;
            // A party counts as having a boss when it holds the kind with the largest maxHp; ties
            // all count.
            boss |= kinds_[kind].maxHp == biggestHp;
        }
        // The enemy list window names at most four kinds.
        EXPECT_LE(perKind.size(), 4u) << "party " << p.id;
    }
    EXPECT_TRUE(defaultParty);
    EXPECT_TRUE(full);
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(boss);
}

TEST(FieldTable, ListsFieldsOneAndTwoByName) {
    std::map<int, std::string> fields;
    for (std::string row : TableRows(ResPath("tables/Field.csv"), 2)) {
        char* c = row.data();
        int id = GetCsvInt(c);
        // 128 name bytes plus the terminating NUL.
        char name[129] = {};
        GetCsvToken(c, name, sizeof name);
        fields[id] = name;
    }
    // Repeated ids collapse in the map, so this also demands two distinct ids.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_FALSE(fields[1].empty());
    EXPECT_FALSE(fields[2].empty());
    EXPECT_NE(fields[1], fields[2]);
}

TEST(CommandTable, HoldsTheSixCommandTexts) {
    const char* expected[] = {"たたかう", "アイテム", "ぼうぎょ", "パス", "チェンジ", "にげる"};
    std::vector<std::string> rows = TableRows(ResPath("tables/CommandTable.csv"), 2);
    // Exactly six rows, with ids 1 to 6 in order and texts matching expected.
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        char* c = rows[i].data();
        EXPECT_EQ(GetCsvInt(c), i + 1);
        char text[64] = {};
        GetCsvToken(c, text, sizeof text);
        EXPECT_STREQ(text, expected[i]) << "command " << i + 1;
    }
}

}  // namespace
