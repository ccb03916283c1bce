// The table steps: indicators, the field and enemy-party lists and their
// sorted combo boxes, and the "チェック" button.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>

#include <QLabel>
#include <QPushButton>

#include "editor/resource_ids.h"
#include "editor_fixture.h"

namespace {

// Reads a status label's text. The cast assumes the widget is a QLabel.
std::string Indicator(QWidget* w) {
    return qobject_cast<QLabel*>(w)->text().toStdString();
}

// Unlike the character fixture, this one does not open in SetUp, so each test writes its tables
// before calling Open.
class TableListsTest : public MainDlgTest {
protected:
    void ClickCheck() { qobject_cast<QPushButton*>(Main(IDC_CHECK))->click(); }
};

// An empty row list gives a table with its header rows only, which still counts as existing.
TEST_F(TableListsTest, PresentTablesFillTheListsAndSelectTheFirstEntry) {
    WriteTable("Field.csv", {"1,Plain", "2,Cave"});
    WriteTable("EnemyPartyTable.csv", {"3,ゴブリン隊,3,1,1,1,2,0,0,0,0,0,0,0,0,0,0,0", "4,スライム"});
    WriteTable("EnemyTable.csv", {});
    WriteTable("ArrangeTable.csv", {});
    WriteTable("CommandTable.csv", {});
    Open();

    // Field entries pad the id on the left to two characters and enemy-party entries to five,
    // followed by ":name". Each entry's data is its id, and the first entry is selected.
    EXPECT_EQ(EntriesUtf8(IDC_FIELD_LIST), (std::vector<std::string>{" 1:Plain", " 2:Cave"}));
    EXPECT_EQ(dlg_->EntryData(IDC_FIELD_LIST, 0), 1);
    EXPECT_EQ(dlg_->EntryData(IDC_FIELD_LIST, 1), 2);
    EXPECT_EQ(dlg_->EntrySelection(IDC_FIELD_LIST), 0);
    // Columns after the second are ignored: a full row lists like a row of two.
    EXPECT_EQ(EntriesUtf8(IDC_ENEMY_PARTY_LIST),
              (std::vector<std::string>{"    3:ゴブリン隊", "    4:スライム"}));
    EXPECT_EQ(dlg_->EntrySelection(IDC_ENEMY_PARTY_LIST), 0);

    ASSERT_EQ(dlg_->m_FieldList.size(), 2u);
    EXPECT_EQ(dlg_->m_FieldList[1]->id, 2);
    EXPECT_STREQ(dlg_->m_FieldList[1]->name, "Cave");
    ASSERT_EQ(dlg_->m_EnemyPartyList.size(), 2u);
    EXPECT_EQ(Utf8(dlg_->m_EnemyPartyList[0]->name), "ゴブリン隊");
    // Every present table shows "Exist", even one holding only headers.
    for (int id : {IDC_ENEMY_TABLE_STATUS, IDC_ENEMY_PARTY_TABLE_STATUS, IDC_ARRANGE_TABLE_STATUS,
                   IDC_COMMAND_TABLE_STATUS}) {
        EXPECT_EQ(Indicator(Main(id)), "Exist") << "indicator " << id;
    }
}

// With no data rows, the lists stay empty and the selection is -1. The missing EnemyTable shows
// "NotFound".
TEST_F(TableListsTest, TablesHoldingOnlyHeadersGiveEmptyListsAndNoSelection) {
    WriteTable("Field.csv", {});
    WriteTable("EnemyPartyTable.csv", {});
    Open();
    EXPECT_TRUE(dlg_->m_FieldList.empty());
    EXPECT_TRUE(dlg_->m_EnemyPartyList.empty());
    EXPECT_EQ(dlg_->EntryCount(IDC_FIELD_LIST), 0);
    EXPECT_EQ(dlg_->EntrySelection(IDC_FIELD_LIST), -1);
    EXPECT_EQ(dlg_->EntrySelection(IDC_ENEMY_PARTY_LIST), -1);
    EXPECT_EQ(Indicator(Main(IDC_ENEMY_PARTY_TABLE_STATUS)), "Exist");
    EXPECT_EQ(Indicator(Main(IDC_ENEMY_TABLE_STATUS)), "NotFound");
}

// Entries sort by their text, not their id. " 2:Twin" comes before " 2:Two" ('i' < 'o'), and "-1"
// follows " 2" because '-' sorts after a space. "100:Big" comes before "10:Ten" because '0' sorts
// before ':'. For enemy parties, "    3" < "   25" < "100000", since leading spaces sort before
// digits.
TEST_F(TableListsTest, SortedEntriesCarryTheirOwnRecordsWhateverTheFileOrder) {
    WriteTable("Field.csv", {"100,Big", "2,Two", "-1,Neg", "10,Ten", "2,Twin"});
    WriteTable("EnemyPartyTable.csv", {"100000,Horde", "25,Pack", "3,Trio"});
    Open();
    EXPECT_EQ(EntriesUtf8(IDC_FIELD_LIST),
              (std::vector<std::string>{" 2:Twin", " 2:Two", "-1:Neg", "100:Big", "10:Ten"}));
    EXPECT_EQ(EntriesUtf8(IDC_ENEMY_PARTY_LIST),
              (std::vector<std::string>{"    3:Trio", "   25:Pack", "100000:Horde"}));
    // Each entry leads back to the record it was made from, even among equal ids.
    for (int list : {IDC_FIELD_LIST, IDC_ENEMY_PARTY_LIST}) {
        // The entries vector is indexed by sorted position, so entry i's record must match the id
        // and the text after the colon of combo entry i.
        for (int i = 0; i < dlg_->EntryCount(list); ++i) {
            const int id =
                list == IDC_FIELD_LIST ? dlg_->m_FieldEntries[i]->id : dlg_->m_EnemyPartyEntries[i]->id;
            const std::string name =
                list == IDC_FIELD_LIST ? dlg_->m_FieldEntries[i]->name : dlg_->m_EnemyPartyEntries[i]->name;
            EXPECT_EQ(dlg_->EntryData(list, i), id);
            EXPECT_EQ(dlg_->EntryText(list, i).substr(dlg_->EntryText(list, i).find(':') + 1), name);
        }
    }
}

// Entries whose texts are equal (ASCII case ignored) stay in file order, each
// leading back to its own record.
TEST_F(TableListsTest, EqualEntryTextsKeepTheFileOrder) {
    // "cave", "CAVE" and "Cave" compare equal, so the sort keeps them in file order (rows 0, 2, 3,
    // 4) after " 1:x" from row 1.
    WriteTable("Field.csv", {"3,cave", "1,x", "3,CAVE", "3,cave", "3,Cave"});
    Open();
    EXPECT_EQ(EntriesUtf8(IDC_FIELD_LIST),
              (std::vector<std::string>{" 1:x", " 3:cave", " 3:CAVE", " 3:cave", " 3:Cave"}));
    ASSERT_EQ(dlg_->m_FieldEntries.size(), 5u);
    // Maps each sorted entry to the file row it must point to. The check compares record pointers,
    // not texts.
    const std::vector<size_t> rows{1, 0, 2, 3, 4};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(dlg_->m_FieldEntries[i], dlg_->m_FieldList[rows[i]].get()) << "entry " << i;
}

struct RowCase {
    const char* name;
    std::string row;
    int32_t id;
    std::string recordName;
    std::string entry;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

// A row with only an id gives an empty name, extra columns are dropped, a negative id is kept, a
// 200-byte name is cut to 128 bytes, and blanks around the id are tolerated.
const RowCase kRowCases[] = {
    {"OnlyAnId", "7", 7, "", " 7:"},
    {"ExtraColumnsIgnored", "5,Name,1,2,3", 5, "Name", " 5:Name"},
    {"NegativeId", "-4,Neg", -4, "Neg", "-4:Neg"},
    {"NameCutAt128Bytes", "1," + std::string(200, 'x'), 1, std::string(128, 'x'),
     " 1:" + std::string(128, 'x')},
    {"IdWithBlanks", " 9 ,Nine", 9, "Nine", " 9:Nine"},
};

class FieldRowTest : public TableListsTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FieldRowTest, ReadsIdAndName) {
    WriteTable("Field.csv", {GetParam().row});
    Open();
    ASSERT_EQ(dlg_->m_FieldList.size(), 1u);
    EXPECT_EQ(dlg_->m_FieldList[0]->id, GetParam().id);
    EXPECT_EQ(std::string(dlg_->m_FieldList[0]->name), GetParam().recordName);
    EXPECT_EQ(EntriesUtf8(IDC_FIELD_LIST), std::vector<std::string>{GetParam().entry});
}

INSTANTIATE_TEST_SUITE_P(Rows, FieldRowTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableListsTest, LastRowWithoutLineEndKeepsItsName) {
    std::filesystem::create_directories(TablePath("").parent_path());
    // The table is written raw: two CRLF header rows, and a last row with no line end, whose name
    // must still be read whole.
    std::ofstream(TablePath("Field.csv"), std::ios::binary) << "id,name\r\nID,NAME\r\n1,Plain\r\n2,Cave";
    Open();
    EXPECT_EQ(EntriesUtf8(IDC_FIELD_LIST), (std::vector<std::string>{" 1:Plain", " 2:Cave"}));
}

// Check only updates the indicators when tables disappear. The existing lists, records and entries
// stay as they were.
TEST_F(TableListsTest, CheckAfterDeletingTablesKeepsTheListsAndTurnsIndicators) {
    WriteTable("Field.csv", {"1,Plain", "2,Cave"});
    WriteTable("EnemyPartyTable.csv", {"3,Trio"});
    WriteTable("EnemyTable.csv", {});
    Open();
    std::filesystem::remove(TablePath("Field.csv"));
    std::filesystem::remove(TablePath("EnemyPartyTable.csv"));
    std::filesystem::remove(TablePath("EnemyTable.csv"));
    WriteTable("CommandTable.csv", {});
    ClickCheck();
    EXPECT_EQ(EntriesUtf8(IDC_FIELD_LIST), (std::vector<std::string>{" 1:Plain", " 2:Cave"}));
    EXPECT_EQ(dlg_->m_FieldList.size(), 2u);
    EXPECT_EQ(EntriesUtf8(IDC_ENEMY_PARTY_LIST), (std::vector<std::string>{"    3:Trio"}));
    EXPECT_EQ(dlg_->m_EnemyPartyList.size(), 1u);
    EXPECT_EQ(Indicator(Main(IDC_ENEMY_PARTY_TABLE_STATUS)), "NotFound");
    EXPECT_EQ(Indicator(Main(IDC_ENEMY_TABLE_STATUS)), "NotFound");
    EXPECT_EQ(Indicator(Main(IDC_COMMAND_TABLE_STATUS)), "Exist");
}

// Check rereads the tables. The new id 0 sorts first, and both lists go back to their first entry
// even though entry 1 was selected.
TEST_F(TableListsTest, CheckRebuildsBothListsAndSelectsTheFirstEntryAgain) {
    WriteTable("Field.csv", {"1,Plain", "2,Cave"});
    WriteTable("EnemyPartyTable.csv", {"3,Trio", "4,Quad"});
    Open();
    dlg_->SelectEntry(IDC_FIELD_LIST, 1);
    dlg_->SelectEntry(IDC_ENEMY_PARTY_LIST, 1);
    WriteTable("Field.csv", {"1,Plain", "2,Cave", "0,Zero"});
    ClickCheck();
    EXPECT_EQ(EntriesUtf8(IDC_FIELD_LIST), (std::vector<std::string>{" 0:Zero", " 1:Plain", " 2:Cave"}));
    EXPECT_EQ(dlg_->m_FieldList.size(), 3u);
    EXPECT_EQ(dlg_->EntrySelection(IDC_FIELD_LIST), 0);
    EXPECT_EQ(dlg_->EntrySelection(IDC_ENEMY_PARTY_LIST), 0);
    EXPECT_EQ(dlg_->m_EnemyPartyList.size(), 2u);
}

TEST_F(TableListsTest, UnreadableTableEmptiesItsListButKeepsTheEntries) {
    WriteTable("EnemyPartyTable.csv", {"3,Trio", "4,Quad"});
    Open();
    std::filesystem::remove(TablePath("EnemyPartyTable.csv"));
    // A folder at the table's path exists but cannot be read as a table. Its indicator stays
    // "Exist", its records and entry pointers empty, and the combo texts stay.
    std::filesystem::create_directory(TablePath("EnemyPartyTable.csv"));
    ClickCheck();
    EXPECT_EQ(Indicator(Main(IDC_ENEMY_PARTY_TABLE_STATUS)), "Exist");
    EXPECT_TRUE(dlg_->m_EnemyPartyList.empty());
    EXPECT_EQ(EntriesUtf8(IDC_ENEMY_PARTY_LIST), (std::vector<std::string>{"    3:Trio", "    4:Quad"}));
    EXPECT_TRUE(dlg_->m_EnemyPartyEntries.empty()) << "the entries no longer lead to records";
    EXPECT_TRUE(boxes_.empty());
}

// Tables that are FIFOs, devices or too big are read as tables that exist but
// cannot be opened, and the dialog opens without waiting on them.
struct UnreadableTableCase {
    const char* name;
    // Creates the unreadable object at the table's path, failing the test if it cannot.
    void (*make)(const std::filesystem::path& path);
};

void PrintTo(const UnreadableTableCase& c, std::ostream* os) {
    *os << c.name;
}

// Opening a FIFO for reading with no writer would block, and /dev/zero never ends. The third case
// is a sparse file of (64 << 20) + 1 = 67,108,865 bytes, one over 64 MiB, holding a valid table at
// its start.
const UnreadableTableCase kUnreadableTableCases[] = {
    {"Fifo", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"LinkToDevZero",
     [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
    {"LargerThan64MiB",
     [](const std::filesystem::path& p) {
         std::ofstream(p, std::ios::binary) << "id,name\r\nID,NAME\r\n1,Plain\r\n";
         std::filesystem::resize_file(p, (uint64_t{64} << 20) + 1);  // sparse
     }},
};

class UnreadableTableTest : public TableListsTest, public ::testing::WithParamInterface<UnreadableTableCase> {};

TEST_P(UnreadableTableTest, StartsWithBothListsEmptyAndNoMessage) {
    WriteTable("EnemyTable.csv", {});
    // Both listed tables are made unreadable the same way, so neither list may be filled from the
    // other.
    for (const char* table : {"Field.csv", "EnemyPartyTable.csv"}) GetParam().make(TablePath(table));
    Open();
    EXPECT_TRUE(dlg_->m_FieldList.empty());
    EXPECT_TRUE(dlg_->m_EnemyPartyList.empty());
    EXPECT_EQ(dlg_->EntryCount(IDC_FIELD_LIST), 0);
    EXPECT_EQ(dlg_->EntryCount(IDC_ENEMY_PARTY_LIST), 0);
    EXPECT_EQ(Indicator(Main(IDC_ENEMY_PARTY_TABLE_STATUS)), "Exist") << "the indicator tells existence only";
    EXPECT_TRUE(boxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Tables, UnreadableTableTest, ::testing::ValuesIn(kUnreadableTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
