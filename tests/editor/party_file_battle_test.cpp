// The party set-up file between the two programs: what the editor saves, the
// battle program's reader of ./res/default.csv reads unchanged, and the
// editor's load gives what the battle program reads, on files of any length.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QPushButton>

#include "battle/default_setup.h"
#include "editor/resource_ids.h"
#include "editor_fixture.h"
#include "platform/dlg/file_dialog.h"
#include "platform/dlg/testing/dlg_test.h"
#include "tests/support/setup_record.h"

namespace fs = std::filesystem;

namespace {

using test_support::DefaultBattleSetup;

class EditorToBattleTest : public MainDlgTest {
protected:
    void TearDown() override {
        dlg::test::SetFileDialogHandler({});
        MainDlgTest::TearDown();
    }
};

// Fills all four slots with extremes so that every field the file carries is checked against what
// the battle reader decodes. Slot 0 gets a 16-character cp932 name, which is 32 bytes. Levels run
// from INT32_MIN and hp values from INT32_MAX.
TEST_F(EditorToBattleTest, SavedFileIsTheBattleProgramsDefaultPartyUnchanged) {
    Open();
    for (int i = 0; i < 4; ++i) {
        CHAR_INFO_ST& member = dlg_->m_CharInfo[i];
        member.id = 4 - i;
        std::strcpy(member.name, Cp932(i == 0 ? "ああああああああああああああああ" : "レオン").c_str());
        int32_t* values = CharInfoValues(member);
        // Values fall by 7777 per index from (i + 1) * 100000; for slot 0, value 2 is 100000 -
        // 15554 = 84446.
        for (int v = 0; v < kCharInfoValueCount; ++v) values[v] = (i + 1) * 100000 - v * 7777;
        member.level = INT32_MIN + i;
        member.hp = INT32_MAX - i;
        member.position = i % 2;
        // Walks the int32 fields from poison through silence as one contiguous run. The flags
        // alternate 0 and 1, with the start shifted by the slot: slot 0 begins with 0 and slot 1
        // with 1.
        for (int32_t* flag = &member.poison; flag <= &member.silence; ++flag)
            *flag = (flag - &member.poison + i) % 2;
    }
    dlg_->m_nPartyNum = 3;
    dlg_->m_nMoney = -123456789;
    // The save takes the controls into the dialog before writing, so the members must first be
    // shown in the controls or they would be lost.
    dlg_->UpdateControlsFromSetup();

    fs::create_directories(dir_ / "res");
    // The answer has no ".csv", so the battle reader finds ./res/default.csv only if the save adds
    // the dialog's default extension.
    dlg::test::SetFileDialogHandler([](const dlg::FileDialogRequest&) { return std::string("res/default"); });
    qobject_cast<QPushButton*>(Main(IDC_SAVE))->click();
    // Any message box means the save failed. Its text is streamed only when the assertion fails,
    // so front() is never read on an empty list.
    ASSERT_TRUE(boxes_.empty()) << Utf8(boxes_.front().text);

    BATTLE_SETUP_ST read = DefaultBattleSetup();
    EXPECT_TRUE(LoadDefaultSetup(&read));
    EXPECT_EQ(read.partySize, 3);
    EXPECT_EQ(read.money, -123456789);
    // Compares the four records byte for byte, so any field the file does not carry exactly shows
    // up as a difference.
    EXPECT_EQ(std::memcmp(read.charInfo, dlg_->m_CharInfo, sizeof read.charInfo), 0);
    EXPECT_EQ(read.charInfo[0].level, INT32_MIN);
}

// Values count up from first and may pass the 32-bit limit.
std::string MemberLine(int id, const std::string& name, int64_t first) {
    // Builds "id,name" then kCharInfoValueCount values, each after ", ", ending in CRLF. For
    // example, id 1, name "a" and first 5 give "1,a, 5, 6, ...". first is 64-bit, so a start of
    // 2147483640 runs past INT32_MAX within the line.
    std::string line = std::to_string(id) + "," + name;
    for (int v = 0; v < kCharInfoValueCount; ++v) line += ", " + std::to_string(first + v);
    return line + "\r\n";
}

struct FileCase {
    const char* name;
    std::string bytes;
};

// Prints only the case name, so gtest output never dumps the raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// Files of at least one line whose lines fit both readers' buffers.
const FileCase kFileCases[] = {
    {"HeaderOnly", "2,10\r\n"},
    {"TwoMembers", "4,1\r\n" + MemberLine(1, "a", 5) + MemberLine(2, "b", 9)},
    {"FullFile", "4,1\r\n" + MemberLine(1, "a", 5) + MemberLine(2, "b", 9) + MemberLine(3, "c", 0) +
                     MemberLine(4, "d", -40)},
    {"ExtraLines", "1,2\r\n" + MemberLine(1, "a", 5) + MemberLine(2, "b", 9) + MemberLine(3, "c", 0) +
                       MemberLine(4, "d", -40) + MemberLine(9, "z", 99) + "junk\r\n"},
    {"BlankMemberLine", "1,2\r\n\r\n" + MemberLine(2, "b", 9)},
    {"NameWithComma", "1,2\r\n" + MemberLine(1, "a,b", 5)},
    {"LongName", "1,2\r\n" + MemberLine(1, std::string(40, 'n'), 5)},
    {"OnlyIdOnMemberLine", "1,2\r\n7\r\n"},
    {"NoLineEndAtAll", "3,4"},
    {"LoneCarriageReturns", "1,2\r\n1,a\rb, 5\r\n"},
    {"OutOfRangeNumbers", "99999999999,-99999999999\r\n" + MemberLine(1, "a", 2147483640)},
};

// Parameterised over kFileCases; it keeps the handler reset from EditorToBattleTest.
class ReadersAgreeTest : public EditorToBattleTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReadersAgreeTest, EditorLoadGivesWhatTheBattleReaderGives) {
    fs::create_directories(dir_ / "res");
    // Writes the case at the path the battle reader uses and reads it before any dialog exists.
    std::ofstream(dir_ / "res" / "default.csv", std::ios::binary) << GetParam().bytes;
    BATTLE_SETUP_ST battle = DefaultBattleSetup();
    // The result is not checked on its own: for each case the editor's load must match the battle
    // reader, whatever the reader makes of the bytes.
    LoadDefaultSetup(&battle);

    Open();
    // What the load must replace, every byte of it.
    std::memset(dlg_->m_CharInfo, 0xA5, sizeof dlg_->m_CharInfo);
    // Both counts start away from any value the cases hold, so a load that skips them fails the
    // comparison.
    dlg_->m_nPartyNum = dlg_->m_nMoney = -0x5A5A5A5B;
    dlg::test::SetFileDialogHandler([](const dlg::FileDialogRequest&) { return std::string("res/default.csv"); });
    qobject_cast<QPushButton*>(Main(IDC_LOAD))->click();
    ASSERT_TRUE(boxes_.empty()) << Utf8(boxes_.front().text);
    EXPECT_EQ(dlg_->m_nPartyNum, battle.partySize);
    EXPECT_EQ(dlg_->m_nMoney, battle.money);
    EXPECT_EQ(std::memcmp(dlg_->m_CharInfo, battle.charInfo, sizeof battle.charInfo), 0);
}

// Names each instance after its case, for example
// Files/ReadersAgreeTest.EditorLoadGivesWhatTheBattleReaderGives/HeaderOnly.
INSTANTIATE_TEST_SUITE_P(Files, ReadersAgreeTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
