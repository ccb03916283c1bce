// "保存" and "読込" through the real dialog, with the file dialogs answered
// through the layer's seam: the file's exact bytes, the round trip through the
// controls, short and long files, cancelled dialogs, and saves that fail
// without harming the file they would replace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "editor/resource_ids.h"
#include "editor_fixture.h"
#include "platform/dlg/file_dialog.h"
#include "platform/dlg/testing/dlg_test.h"
#include "tests/support/files.h"
#include "tests/support/nobody.h"
#include "tests/support/setup_record.h"

namespace fs = std::filesystem;

namespace {

using test_support::FolderEntries;
using test_support::ReadFileBytes;

// Binary mode keeps "\r\n" and lone "\r" exactly. The temporary stream closes at the end of the
// statement, so the file is complete before the next line runs.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A member whose values the controls can hold: any 32-bit number in the number
// boxes, position and flags 0 or 1, a name of up to 32 cp932 bytes.
CHAR_INFO_ST Member(int slot) {
    CHAR_INFO_ST member;
    // Zeroing first leaves every field not set below at 0.
    std::memset(&member, 0, sizeof member);
    member.id = slot + 1;
    // Slot 0's name is 16 two-byte characters, the 32-byte limit; slot 2's name is empty.
    const char* names[] = {"ああああああああああああああああ", "Mira", "", "ジン2"};
    std::strcpy(member.name, Cp932(names[slot]).c_str());
    int32_t* values = CharInfoValues(member);
    // Slot 1 gets 2000, 2001, 2002, and so on. Level, hp, luck, position and the flags are then
    // set over their own entries.
    for (int v = 0; v < kCharInfoValueCount; ++v) values[v] = (slot + 1) * 1000 + v;
    member.level = slot == 0 ? INT32_MIN : -7;
    member.hp = slot == 1 ? INT32_MAX : 0;
    // Luck is -1 - slot, so slot 2 shows -3 on its page.
    member.luck = -1 - slot;
    member.position = slot % 2;
    for (int32_t* flag = &member.poison; flag <= &member.silence; ++flag)
        *flag = (flag - &member.poison + slot) % 2;
    return member;
}

// Same layout as a saved member line, but with no line end and a UTF-8 name; Lines and
// WriteCp932File convert it to cp932.
std::string MemberLineUtf8(int id, const char* name, int first) {
    std::string line = std::to_string(id) + "," + name;
    for (int v = 0; v < kCharInfoValueCount; ++v) line += ", " + std::to_string(first + v);
    return line;
}

// Checks id, name and the kCharInfoValueCount values only. SCOPED_TRACE tags every failure with
// the slot.
void ExpectSameMember(const CHAR_INFO_ST& actual, const CHAR_INFO_ST& expected, int slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(std::string(actual.name), std::string(expected.name));
    for (int v = 0; v < kCharInfoValueCount; ++v) {
        EXPECT_EQ(CharInfoValues(actual)[v], CharInfoValues(expected)[v]) << "value " << v;
    }
}

// Each test starts with the main dialog open. Teardown clears the file dialog handler so no answer
// outlives its test.
class PartyFileTest : public MainDlgTest {
protected:
    void SetUp() override {
        MainDlgTest::SetUp();
        Open();
    }
    void TearDown() override {
        dlg::test::SetFileDialogHandler({});
        MainDlgTest::TearDown();
    }

    // The next file dialog is answered with chosen (nothing: Cancel).
    void Choose(std::optional<std::string> chosen) {
        // The handler stays installed, so each later dialog gets the same answer until Choose is
        // called again. Every request is recorded for checks on its kind, folder, extension and
        // filters.
        dlg::test::SetFileDialogHandler([this, chosen](const dlg::FileDialogRequest& request) {
            requests_.push_back(request);
            return chosen;
        });
    }
    void Click(int id) { qobject_cast<QPushButton*>(Main(id))->click(); }
    void Save(const fs::path& path) {
        Choose(path.string());
        Click(IDC_SAVE);
    }
    void Load(const fs::path& path) {
        Choose(path.string());
        Click(IDC_LOAD);
    }

    // Puts a set-up into the controls (not into the dialog's members).
    void ShowInControls(int32_t partySize, int32_t money, const CHAR_INFO_ST (&members)[4]) {
        // UpdateControlsFromSetup reads only the members, so the sample is written into them and
        // then the old members and counts are put back. This leaves the controls and the dialog
        // holding different set-ups.
        const auto savedMembers = std::to_array(dlg_->m_CharInfo);
        const int32_t savedSize = dlg_->m_nPartyNum, savedMoney = dlg_->m_nMoney;
        std::memcpy(dlg_->m_CharInfo, members, sizeof dlg_->m_CharInfo);
        dlg_->m_nPartyNum = partySize;
        dlg_->m_nMoney = money;
        dlg_->UpdateControlsFromSetup();
        std::memcpy(dlg_->m_CharInfo, savedMembers.data(), sizeof dlg_->m_CharInfo);
        dlg_->m_nPartyNum = savedSize;
        dlg_->m_nMoney = savedMoney;
    }
    void ShowSampleInControls(int32_t partySize, int32_t money) {
        CHAR_INFO_ST members[4];
        for (int i = 0; i < 4; ++i) members[i] = Member(i);
        ShowInControls(partySize, money, members);
    }

    std::vector<dlg::FileDialogRequest> requests_;
};

TEST_F(PartyFileTest, SaveWritesTheFormatByteForByte) {
    // Money is INT32_MIN, written as an expression because the literal 2147483648 does not fit an
    // int before negation. The first line is then "3,-2147483648\r\n", 15 bytes.
    ShowSampleInControls(3, -2147483647 - 1);
    Save(dir_ / "party.csv");

    // The expected bytes are formatted from the members directly, not from the controls. The match
    // therefore proves the controls held every value exactly.
    BATTLE_SETUP_ST setup = test_support::EmptySetup(0, 0);
    setup.partySize = 3;
    setup.money = -2147483647 - 1;
    for (int i = 0; i < 4; ++i) setup.charInfo[i] = Member(i);
    const std::string expected = test_support::SavedPartyFile(setup);
    EXPECT_EQ(expected.substr(0, 15), "3,-2147483648\r\n");
    EXPECT_EQ(ReadFileBytes(dir_ / "party.csv"), expected);
    // Slot 1's line carries level -7 first and hp INT32_MAX among its values, replacing the
    // 2000-based numbers at those entries.
    EXPECT_NE(expected.find("\r\n2,Mira, -7, 2001, 1, 2003, 2147483647, "), std::string::npos);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"party.csv"}) << "no file left beside it";

    // The save dialog asks for extension "csv", gets an empty initial folder and lists two
    // filters.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].kind, dlg::FileDialogKind::Save);
    EXPECT_EQ(requests_[0].defaultExtension, "csv");
    EXPECT_EQ(requests_[0].initialFolder, "");
    ASSERT_EQ(requests_[0].filters.size(), 2u);
    EXPECT_EQ(Utf8(requests_[0].filters[0].text), "CSVﾌｧｲﾙ(*.csv)");
    EXPECT_EQ(requests_[0].filters[1].pattern, "*.*");
}

TEST_F(PartyFileTest, SaveThenLoadRestoresEverythingThroughTheControls) {
    ShowSampleInControls(2, 2147483647);
    Save(dir_ / "party.csv");
    // The save took the controls into the dialog.
    EXPECT_EQ(dlg_->m_nPartyNum, 2);
    EXPECT_EQ(dlg_->m_nMoney, 2147483647);

    // Drops the first dialog before Open makes a new one, so nothing from the save survives in the
    // dialog.
    dlg_ = nullptr;
    Open();  // a fresh dialog: all zero, "4人"
    // Shows slot 2's page first. The checks below then prove the load refreshes the page on show
    // instead of switching to slot 0.
    ClickTab(2);
    Load(dir_ / "party.csv");
    ASSERT_TRUE(boxes_.empty()) << Utf8(boxes_.front().text);
    EXPECT_EQ(dlg_->m_nPartyNum, 2);
    EXPECT_EQ(dlg_->m_nMoney, 2147483647);
    for (int i = 0; i < 4; ++i) ExpectSameMember(dlg_->m_CharInfo[i], Member(i), i);

    // The controls show it: the slot shown stays slot 2, now the file's.
    EXPECT_EQ(qobject_cast<QLineEdit*>(Main(IDC_MONEY))->text(), "2147483647");
    // Party sizes 1 to 4 are combo indexes 0 to 3, so 2 is index 1.
    EXPECT_EQ(Combo(IDC_PARTY_SIZE)->currentIndex(), 1);
    EXPECT_EQ(dlg_->m_wndTabChar.m_nCurIndex, 2);
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), "3");
    EXPECT_EQ(PageEdit(IDC_CHAR_LUCK)->text(), "-3");
    // And reading them back gives the same set-up again.
    dlg_->UpdateSetupFromControls();
    for (int i = 0; i < 4; ++i) ExpectSameMember(dlg_->m_CharInfo[i], Member(i), i);

    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].kind, dlg::FileDialogKind::Open);
    // Unlike the save, the open dialog starts in "." with no default extension.
    EXPECT_EQ(requests_[1].initialFolder, ".");
    EXPECT_EQ(requests_[1].defaultExtension, "");
    EXPECT_EQ(requests_[1].filters.size(), 2u);
}

TEST_F(PartyFileTest, SaveReplacesAnExistingFileWithoutAsking) {
    // The old file is longer than the new one, so a size under 5000 proves it was truncated, not
    // just overwritten at the start.
    WriteBytes(dir_ / "party.csv", std::string(5000, 'x'));
    ShowSampleInControls(1, 5);
    Save(dir_ / "party.csv");
    EXPECT_EQ(ReadFileBytes(dir_ / "party.csv").substr(0, 5), "1,5\r\n");
    EXPECT_LT(ReadFileBytes(dir_ / "party.csv").size(), 5000u);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PartyFileTest, CancelledSaveTakesNothingAndWritesNothing) {
    ShowSampleInControls(2, 77);
    Choose(std::nullopt);
    Click(IDC_SAVE);
    // The fresh dialog's members stay zero because the controls are taken only once a file is
    // chosen.
    EXPECT_EQ(dlg_->m_nPartyNum, 0) << "the controls are not taken into the dialog";
    EXPECT_EQ(dlg_->m_nMoney, 0);
    EXPECT_EQ(dlg_->m_CharInfo[0].id, 0);
    EXPECT_TRUE(FolderEntries(dir_).empty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PartyFileTest, CancelledLoadChangesNothing) {
    WriteCp932File(dir_ / "party.csv", {"1,9", MemberLineUtf8(4, "X", 1)});
    ShowSampleInControls(3, 42);
    Choose(std::nullopt);
    Click(IDC_LOAD);
    EXPECT_EQ(dlg_->m_nPartyNum, 0);
    EXPECT_EQ(dlg_->m_CharInfo[0].id, 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Main(IDC_MONEY))->text(), "42");
    // Index 2 is a party of 3, and the ID box still shows slot 0's id 1, both as
    // ShowSampleInControls set them.
    EXPECT_EQ(Combo(IDC_PARTY_SIZE)->currentIndex(), 2);
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), "1");
    EXPECT_TRUE(boxes_.empty());
}

struct LoadCase {
    const char* name;
    std::string bytes;
    int32_t partySize;
    int32_t money;
    int32_t ids[4];
    int32_t levels[4];
    // Expected name of slot 3, compared after conversion to UTF-8.
    const char* name3;  // UTF-8
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// Converts each line to cp932 and appends end, so the last line ends too unless the caller adds
// raw bytes after it.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string bytes;
    for (const std::string& line : lines) bytes += Cp932(line) + end;
    return bytes;
}

// First values 10, 20, 30 and 40 become the members' levels.
const std::string kM1 = MemberLineUtf8(1, "レオン", 10);
const std::string kM2 = MemberLineUtf8(2, "Mira", 20);
const std::string kM3 = MemberLineUtf8(3, "Jin", 30);
const std::string kM4 = MemberLineUtf8(4, "セラ", 40);

// Members without a line are empty; no line is read twice.
const LoadCase kLoadCases[] = {
    {"OneLineGivesEmptyMembers", Lines({"3,500"}), 3, 500, {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
    {"TwoLinesFillOnlySlot0", Lines({"2,-1", kM1}), 2, -1, {1, 0, 0, 0}, {10, 0, 0, 0}, ""},
    {"FourLinesLeaveSlot3Empty", Lines({"4,0", kM1, kM2, kM3}), 4, 0, {1, 2, 3, 0}, {10, 20, 30, 0}, ""},
    {"FiveLines", Lines({"4,300", kM1, kM2, kM3, kM4}), 4, 300, {1, 2, 3, 4}, {10, 20, 30, 40}, "セラ"},
    {"SevenLinesIgnoreTheRest",
     Lines({"1,1", kM1, kM2, kM3, kM4, kM1, "junk"}),
     1,
     1,
     {1, 2, 3, 4},
     {10, 20, 30, 40},
     "セラ"},
    {"LastLineWithoutLineEnd",
     Lines({"4,300", kM1, kM2, kM3}) + Cp932(kM4),
     4,
     300,
     {1, 2, 3, 4},
     {10, 20, 30, 40},
     "セラ"},
    {"LineFeedsOnly",
     Lines({"4,300", kM1, kM2, kM3, kM4}, "\n"),
     4,
     300,
     {1, 2, 3, 4},
     {10, 20, 30, 40},
     "セラ"},
    {"SizeOutsideOneToFour", Lines({"9,12", kM1}), 9, 12, {1, 0, 0, 0}, {10, 0, 0, 0}, ""},
};

class PartyLoadTest : public PartyFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PartyLoadTest, FillsTheDialogAndItsControls) {
    const LoadCase& c = GetParam();
    WriteBytes(dir_ / "in.csv", c.bytes);
    // Earlier values that every slot must lose.
    ShowSampleInControls(2, 1);
    // Takes the controls into the dialog, so the members hold Member(0) to Member(3) before the
    // load.
    dlg_->UpdateSetupFromControls();

    Load(dir_ / "in.csv");
    ASSERT_TRUE(boxes_.empty()) << Utf8(boxes_.front().text);
    EXPECT_EQ(dlg_->m_nPartyNum, c.partySize);
    EXPECT_EQ(dlg_->m_nMoney, c.money);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        const CHAR_INFO_ST& member = dlg_->m_CharInfo[i];
        EXPECT_EQ(member.id, c.ids[i]);
        EXPECT_EQ(member.level, c.levels[i]);
        // Silence lies 28 values after level in each line. A member read from a line starting at
        // 10 has level 10 and silence 38; an empty slot has 0.
        EXPECT_EQ(member.silence, c.levels[i] == 0 ? 0 : c.levels[i] + 28);
        if (c.ids[i] == 0) {
            EXPECT_STREQ(member.name, "");
        }
    }
    EXPECT_EQ(Utf8(dlg_->m_CharInfo[3].name), c.name3);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Main(IDC_MONEY))->text(), QString::number(c.money));
    // A size outside 1 to 4 has no entry, so the combo shows no selection (-1), as with 9 in
    // SizeOutsideOneToFour.
    EXPECT_EQ(Combo(IDC_PARTY_SIZE)->currentIndex(),
              c.partySize >= 1 && c.partySize <= 4 ? c.partySize - 1 : -1);
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), QString::number(c.ids[0]));
}

INSTANTIATE_TEST_SUITE_P(Files, PartyLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The load reads through a 1024-byte line buffer: the rest of a longer line is
// read as the next line.
TEST_F(PartyFileTest, LineLongerThanTheBufferArrivesInPieces) {
    // The line is 1106 bytes, so its first piece ends inside the run of 'n'. That piece fills slot
    // 0; the rest, "nnn...,7", fills slot 1; the third-member line fills slot 2; and slot 3 gets
    // no line.
    const std::string longLine = "1," + std::string(1100, 'n') + ",7\r\n";
    WriteBytes(dir_ / "in.csv", "4,5\r\n" + longLine + Lines({MemberLineUtf8(3, "c", 30)}));
    Load(dir_ / "in.csv");
    ASSERT_TRUE(boxes_.empty()) << Utf8(boxes_.front().text);
    EXPECT_EQ(dlg_->m_CharInfo[0].id, 1);
    EXPECT_STREQ(dlg_->m_CharInfo[0].name, "") << "no separator within the first piece";
    EXPECT_EQ(dlg_->m_CharInfo[1].id, 0) << "the piece's text up to its comma reads as 0";
    EXPECT_STREQ(dlg_->m_CharInfo[1].name, "7");
    EXPECT_EQ(dlg_->m_CharInfo[2].id, 3);
    // 30 + 28, from the line that starts at 30.
    EXPECT_EQ(dlg_->m_CharInfo[2].silence, 58);
    EXPECT_EQ(dlg_->m_CharInfo[3].id, 0);
}

struct UnreadableCase {
    const char* name;
    const char* file;  // under the test folder
    // Creates whatever is to be found at the given path; Missing creates nothing.
    void (*make)(const fs::path&);
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

const UnreadableCase kUnreadableCases[] = {
    {"Missing", "missing.csv", [](const fs::path&) {}},
    {"Empty", "empty.csv", [](const fs::path& p) { WriteBytes(p, ""); }},
    {"Folder", "folder.csv", [](const fs::path& p) { fs::create_directory(p); }},
    // Neither may freeze the editor: a FIFO's open would wait for a writer,
    // a device would feed the reader without end.
    {"Fifo", "fifo.csv", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"LinkToAFifo", "link.csv",
     [](const fs::path& p) {
         // The chosen path is a plain symlink; only the FIFO it points at shows what it really is.
         ASSERT_EQ(mkfifo((p.string() + ".fifo").c_str(), 0600), 0);
         fs::create_symlink(p.string() + ".fifo", p);
     }},
    {"LinkToDevZero", "zero.csv", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"LargerThan64MiB", "huge.csv",
     [](const fs::path& p) {
         WriteBytes(p, "4,300\r\n");
         // One byte past 64 MiB, 67108865 bytes, with no data written past the first line.
         fs::resize_file(p, (uint64_t{64} << 20) + 1);  // sparse
     }},
};

class PartyUnreadableTest : public PartyFileTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(PartyUnreadableTest, NamesThePathAndChangesNothing) {
    const fs::path path = dir_ / GetParam().file;
    GetParam().make(path);
    ShowSampleInControls(2, 66);
    dlg_->UpdateSetupFromControls();
    // With the dialog at (2, 66) and the controls at (3, 77), the checks below show that the
    // failed load touched neither.
    ShowSampleInControls(3, 77);  // the controls now differ from the dialog

    Load(path);
    ASSERT_EQ(boxes_.size(), 1u);
    // The message names the path as chosen, in brackets.
    EXPECT_EQ(Utf8(boxes_[0].text), "[" + path.string() + "]を読み込めませんでした");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Warning);
    EXPECT_EQ(dlg_->m_nPartyNum, 2);
    EXPECT_EQ(dlg_->m_nMoney, 66);
    ExpectSameMember(dlg_->m_CharInfo[1], Member(1), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Main(IDC_MONEY))->text(), "77");
    EXPECT_EQ(Combo(IDC_PARTY_SIZE)->currentIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, PartyUnreadableTest, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartyFileTest, SaveIntoMissingFolderSaysSoAndCreatesNothing) {
    ShowSampleInControls(2, 10);
    const fs::path path = dir_ / "missing" / "party.csv";
    Save(path);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text), "[" + path.string() + "]の出力に失敗しました");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Warning);
    // The save creates no missing folder on the way.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_EQ(dlg_->m_nMoney, 10) << "the controls were taken into the dialog before the open";
}

TEST_F(PartyFileTest, SaveOntoAFolderSaysSoAndLeavesItAlone) {
    fs::create_directory(dir_ / "party.csv");
    Save(dir_ / "party.csv");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text), "[" + (dir_ / "party.csv").string() + "]の出力に失敗しました");
    EXPECT_TRUE(fs::is_directory(dir_ / "party.csv"));
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"party.csv"});
}

TEST_F(PartyFileTest, SaveOntoAFifoSaysSoAndLeavesItAlone) {
    const fs::path target = dir_ / "party.csv";
    ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    ShowSampleInControls(2, 10);
    Save(target);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text), "[" + target.string() + "]の出力に失敗しました");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Warning);
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
    // The same inode shows the FIFO was neither replaced nor removed and made again.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"party.csv"});
}

// Another user's link in a shared sticky folder, aimed at a private file of
// the saver's: the save is refused by name and the file keeps its contents.
TEST_F(PartyFileTest, SaveThroughAnotherUsersLinkInASharedFolderSaysSoAndLeavesTheFileAlone) {
    // lchown to another user needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    const fs::path privateFile = dir_ / "private.csv";
    WriteBytes(privateFile, "private");
    ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    // 01777 makes a world-writable folder with the sticky bit set.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path link = shared / "party.csv";
    fs::create_symlink(privateFile, link);
    // lchown changes the owner of the link itself, not of the private file.
    ASSERT_EQ(::lchown(link.c_str(), test_support::kNobody, test_support::kNobody), 0);

    ShowSampleInControls(2, 10);
    Save(link);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text), "[" + link.string() + "]の出力に失敗しました");
    EXPECT_EQ(ReadFileBytes(privateFile), "private");
    EXPECT_EQ(fs::read_symlink(link), privateFile);
    // Nothing is created beside the link either.
    EXPECT_EQ(FolderEntries(shared), std::vector<std::string>{"party.csv"});
}

// A folder that takes no new files beside one that does; the save runs as the
// user who owns them: the one running the test, or nobody when that is root,
// for whom no permission holds.
struct FolderCase {
    const char* name;
    mode_t folderMode;
    mode_t targetMode;  // 0: no target
    // Whether the save must succeed and match the reference bytes.
    bool saved;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

const FolderCase kFolderCases[] = {
    {"LockedFolderWritableTargetIsWrittenInPlace", 0555, 0644, true},
    {"LockedFolderMissingTargetIsRefused", 0555, 0, false},
    {"ReadOnlyTargetInWritableFolderIsRefused", 0755, 0444, false},
};

class PartyFolderPermissionTest : public PartyFileTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    void TearDown() override {
        folder_.reset();
        PartyFileTest::TearDown();
    }
    std::optional<test_support::NobodysFolder> folder_;
};

TEST_P(PartyFolderPermissionTest, SavesWhereTheFileMayBeWrittenAndSaysSoElsewhere) {
    const FolderCase& c = GetParam();
    ShowSampleInControls(4, 123);
    // Saved by the test's own user in a writable folder; these are the bytes any successful save
    // must produce.
    Save(dir_ / "reference.csv");  // the same set-up where a new file may be made
    const std::string expected = ReadFileBytes(dir_ / "reference.csv");

    folder_.emplace(dir_, "folder");
    const fs::path target = folder_->Path() / "party.csv";
    const std::string old(2000, 'o');
    // The target is added before the mode is set, since a 0555 folder takes no new entry.
    if (c.targetMode != 0) folder_->AddFile("party.csv", old, c.targetMode);
    folder_->SetMode(c.folderMode);
    const std::vector<std::string> entriesBefore = FolderEntries(folder_->Path());
    {
        // The save runs as the other user only inside this block. A skip returns from the block,
        // which also ends the switch.
        test_support::ActAsNobody nobody;
        if (!nobody.Ok()) GTEST_SKIP() << "runs as root and cannot act as nobody: no permission would apply";
        Save(target);
    }
    if (c.saved) {
        ASSERT_TRUE(boxes_.empty()) << Utf8(boxes_.front().text);
        // Written in place, the file must equal the reference file.
        EXPECT_EQ(ReadFileBytes(target), expected) << "byte for byte what the replacing save writes";
    } else {
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(Utf8(boxes_[0].text), "[" + target.string() + "]の出力に失敗しました");
        EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Warning);
        if (c.targetMode != 0) {
            // A refused save leaves the old 2000 bytes as they were.
            EXPECT_EQ(ReadFileBytes(target), old);
        }
    }
    EXPECT_EQ(FolderEntries(folder_->Path()), entriesBefore) << "nothing made or left beside the file";
}

INSTANTIATE_TEST_SUITE_P(Cases, PartyFolderPermissionTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file system that fills up while the file is written.
class FullDiskTest : public PartyFileTest {
protected:
    void SetUp() override {
        PartyFileTest::SetUp();
        disk_ = dir_ / "disk";
        fs::create_directory(disk_);
        // A 64 KiB tmpfs with 16 file entries. Mounting needs root; otherwise the test is skipped
        // before its body runs.
        if (::geteuid() != 0 || ::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k,nr_inodes=16") != 0) {
            GTEST_SKIP() << "needs root to mount a small tmpfs";
        }
        mounted_ = true;
    }
    void TearDown() override {
        // MNT_DETACH unmounts even if a file on the disk is still open.
        if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
        PartyFileTest::TearDown();
    }
    // Takes every free block.
    void Fill() {
        std::ofstream filler(disk_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Writes at most 64 blocks of 4096 bytes, 256 KiB, more than the disk holds. It stops at
        // the first failed write or flush.
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
        }
    }

    // Takes every free file entry.
    void FillEntries() {
        for (int i = 0; i < 16; ++i) {
            // Creates empty files until open fails, taking every free entry of the 16.
            const int fd = ::open((disk_ / ("entry" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0) break;
            ::close(fd);
        }
    }

    fs::path disk_;
    bool mounted_ = false;
};

TEST_F(FullDiskTest, FailedSaveLeavesTheOldFileIntactAndReportsTheFullDisk) {
    ShowSampleInControls(4, 1);
    Save(disk_ / "party.csv");
    ASSERT_TRUE(boxes_.empty());
    // The first save fitted; its bytes are what the failed save must leave.
    const std::string old = ReadFileBytes(disk_ / "party.csv");
    Fill();

    ShowSampleInControls(1, 999);
    Save(disk_ / "party.csv");
    ASSERT_EQ(boxes_.size(), 1u);
    // The full-disk message uses the canonical path without brackets and a Stop icon, unlike the
    // Warning used for other failures.
    EXPECT_EQ(Utf8(boxes_[0].text), fs::canonical(disk_ / "party.csv").string() +
                                        " へのアクセス中にディスクがいっぱいになりました。");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Stop);
    EXPECT_EQ(ReadFileBytes(disk_ / "party.csv"), old);
    // The half-written new file is removed, leaving only the filler and the old file.
    EXPECT_EQ(FolderEntries(disk_), (std::vector<std::string>{"filler", "party.csv"}))
        << "the new file is removed";
    // The dialog goes on: with room again the same save succeeds.
    fs::remove(disk_ / "filler");
    // Clears the earlier box so the next check concerns only the retry.
    boxes_.clear();
    Save(disk_ / "party.csv");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ReadFileBytes(disk_ / "party.csv").substr(0, 7), "1,999\r\n");
}

// Where the folder takes no new file, the save writes the file in place. It
// has emptied the file before the disk turns out full: the full disk is
// reported as such, and the file keeps only what fitted, here nothing.
TEST_F(FullDiskTest, InPlaceSaveOnAFullDiskReportsTheFullDisk) {
    const fs::path target = disk_ / "party.csv";
    WriteBytes(target, "");
    // With 0711, the other user can pass through dir_ to the disk but cannot list it.
    ASSERT_EQ(::chmod(dir_.c_str(), 0711), 0) << "nobody must reach the disk";
    test_support::GiveToNobodyWhenRoot(target);
    Fill();
    // A 0555 disk takes no new file, so the save must write the target in place.
    ASSERT_EQ(::chmod(disk_.c_str(), 0555), 0);

    ShowSampleInControls(4, 1);
    {
        test_support::ActAsNobody nobody;
        ASSERT_TRUE(nobody.Ok());
        Save(target);
    }
    ::chmod(disk_.c_str(), 0755);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text),
              fs::canonical(target).string() + " へのアクセス中にディスクがいっぱいになりました。");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Stop);
    // In-place writing emptied the file first, and nothing more fitted.
    EXPECT_EQ(ReadFileBytes(target), "");
    EXPECT_EQ(FolderEntries(disk_), (std::vector<std::string>{"filler", "party.csv"}));
}

// No room for one more file is a full disk, not a folder that refuses new
// files: the save is refused as before and the old file stays whole, rather
// than staking it on an in-place write.
TEST_F(FullDiskTest, NoRoomForTheNewFileIsNotWrittenInPlace) {
    const fs::path target = disk_ / "party.csv";
    WriteBytes(target, "old");
    // Every file entry is now taken but data blocks remain, so creating the new file fails even
    // though the folder is writable.
    FillEntries();

    ShowSampleInControls(4, 1);
    Save(target);
    ASSERT_EQ(boxes_.size(), 1u);
    // Reported as an ordinary write failure with a Warning, not the full-disk Stop message.
    EXPECT_EQ(Utf8(boxes_[0].text), "[" + target.string() + "]の出力に失敗しました");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Warning);
    EXPECT_EQ(ReadFileBytes(target), "old");
}

}  // namespace
