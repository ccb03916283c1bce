// Every fatal error: its text on standard error and exit status 255, checked in
// a child process; and the 127-byte limit of the error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_system.h"
#include "battle/program.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;
using core_test::EnemyRow;
using core_test::PartyRow;
using core_test::Table;
using core_test::WriteFile;

// Reads the bytes of a u8 literal as a plain std::string, so they can be compared with the text
// written to standard error.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The message as an extended regular expression matching it literally.
std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Each of . [ ] ( ) * + ? { } | ^ $ and backslash gets a backslash in front. Other bytes,
        // multibyte UTF-8 included, pass through as they are.
        if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// One way to break a battle start: prepare changes files under res before the start is tried, and
// message is the text expected after "ERROR: ".
struct FatalCase {
    const char* name;
    std::function<void()> prepare;  // breaks something in the fixture's res/
    bool defaultBattle;             // else a record with the ids below
    int fieldId;
    int partyId;
    int memberId;         // of member 2
    std::string message;  // UTF-8
};

// std::filesystem::remove treats a missing path as no error, so prepare may remove files that are
// already gone.
void Remove(const char* path) {
    std::filesystem::remove(path);
}

// A missing file, or a directory standing in a file's place, reports its path under ./res. Field
// ids 0 and 3 are rejected, while 2 loads field_02.png. Member and enemy ids fill three-digit
// zero-padded names; 1234 widens the name, and -1 and -5 give player_-01 and enemy_-05. With both
// cursor and mark gone, only the cursor is reported. An unknown party id 7 and an unknown
// arrangement id 42 each name their table and the id.
const FatalCase kFatalCases[] = {
    {"DefaultPartyMissing", [] { Remove("res/default.csv"); }, true, 1, 3, 3,
     Utf8(u8"ファイル読み込み失敗 [./res/default.csv]")},
    {"DefaultPartyUnreadable",
     [] {
         Remove("res/default.csv");
         std::filesystem::create_directory("res/default.csv");
     },
     true, 1, 3, 3, Utf8(u8"ファイル読み込み失敗 [./res/default.csv]")},
    {"PartyTableMissing", [] { Remove("res/tables/EnemyPartyTable.csv"); }, false, 1, 3, 3,
     Utf8(u8"ファイル読み込み失敗 [./res/tables/EnemyPartyTable.csv]")},
    {"ArrangeTableMissing", [] { Remove("res/tables/ArrangeTable.csv"); }, false, 1, 3, 3,
     Utf8(u8"ファイル読み込み失敗 [./res/tables/ArrangeTable.csv]")},
    {"EnemyTableMissing", [] { Remove("res/tables/EnemyTable.csv"); }, false, 1, 3, 3,
     Utf8(u8"ファイル読み込み失敗 [./res/tables/EnemyTable.csv]")},
    {"EnemyTableUnreadable",
     [] {
         Remove("res/tables/EnemyTable.csv");
         std::filesystem::create_directory("res/tables/EnemyTable.csv");
     },
     false, 1, 3, 3, Utf8(u8"ファイル読み込み失敗 [./res/tables/EnemyTable.csv]")},
    {"FieldIdThree", [] {}, false, 3, 3, 3, Utf8(u8"不正なField IDが指定されました[3]")},
    {"FieldIdZero", [] {}, false, 0, 3, 3, Utf8(u8"不正なField IDが指定されました[0]")},
    {"FieldPictureMissing", [] { Remove("res/graphs_02/field_02.png"); }, false, 2, 3, 3,
     Utf8(u8"画像読み込み失敗 [./res/graphs_02/field_02.png]")},
    {"SpriteSheetMissing", [] { Remove("res/graphs_04/player_003.png"); }, false, 1, 3, 3,
     Utf8(u8"画像読み込み失敗 [./res/graphs_04/player_003.png]")},
    {"MemberIdZero", [] {}, false, 1, 3, 0, Utf8(u8"画像読み込み失敗 [./res/graphs_04/player_000.png]")},
    {"MemberIdFive", [] {}, false, 1, 3, 5, Utf8(u8"画像読み込み失敗 [./res/graphs_04/player_005.png]")},
    {"MemberIdNegative", [] {}, false, 1, 3, -1, Utf8(u8"画像読み込み失敗 [./res/graphs_04/player_-01.png]")},
    {"EnemyPictureMissing", [] { Remove("res/graphs_03/enemy_002.png"); }, false, 1, 3, 3,
     Utf8(u8"画像読み込み失敗 [./res/graphs_03/enemy_002.png]")},
    {"EnemyKindOfFourDigits",
     [] {
         WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(3, "P", 1, 1, {1234})}));
         WriteFile("res/tables/EnemyTable.csv", Table({EnemyRow(1234, "Big", 5, 0, 1)}));
     },
     false, 1, 3, 3, Utf8(u8"画像読み込み失敗 [./res/graphs_03/enemy_1234.png]")},
    {"EnemyKindNegative",
     [] {
         WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(3, "P", 1, 1, {-5})}));
         WriteFile("res/tables/EnemyTable.csv", Table({EnemyRow(-5, "Neg", 5, 0, 1)}));
     },
     false, 1, 3, 3, Utf8(u8"画像読み込み失敗 [./res/graphs_03/enemy_-05.png]")},
    {"CursorMissing", [] { Remove("res/graphs_02/cursor.png"); }, false, 1, 3, 3,
     Utf8(u8"画像読み込み失敗 [./res/graphs_02/cursor.png]")},
    {"MarkMissing", [] { Remove("res/graphs_02/mark.png"); }, false, 1, 3, 3,
     Utf8(u8"画像読み込み失敗 [./res/graphs_02/mark.png]")},
    {"CursorReportedBeforeMark",
     [] {
         Remove("res/graphs_02/cursor.png");
         Remove("res/graphs_02/mark.png");
     },
     false, 1, 3, 3, Utf8(u8"画像読み込み失敗 [./res/graphs_02/cursor.png]")},
    {"EnemyPartyNotInTable", [] {}, false, 1, 7, 3,
     Utf8(u8"敵パーティIDが見つかりません [./res/tables/EnemyPartyTable.csv: 7]")},
    {"ArrangementNotInTable",
     [] { WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(3, "P", 1, 42, {1})})); }, false, 1, 3,
     3, Utf8(u8"配置IDが見つかりません [./res/tables/ArrangeTable.csv: 42]")},
};

class FatalErrorTest : public BattleCoreTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalErrorTest, ShowsTheTextAndExitsWith255) {
    // In the threadsafe style the child runs the test again from its start, so prepare and the
    // setup also happen inside the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FatalCase& c = GetParam();
    c.prepare();
    // memberId replaces member 2's id. With defaultBattle set, null is passed, so the default
    // party file is read instead of this record.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(c.fieldId, c.partyId);
    setup.charInfo[2].id = c.memberId;
    // The pattern only has to occur somewhere in standard error: "ERROR: ", the literal message,
    // then a line break.
    EXPECT_EXIT(battle_->StartBattle(c.defaultBattle ? nullptr : &setup), ::testing::ExitedWithCode(255),
                "ERROR: " + Literal(c.message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Fatal, FatalErrorTest, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy-data message carrying a setup with field id 3 waits in the queue. The next frame reads it
// and exits with the same field id error as a direct start.
TEST_F(BattleCoreTest, AMessageNamingAMissingFieldEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BATTLE_SETUP_ST setup = core_test::MakeSetup(3, 3);
    // The setup's raw bytes form the message payload.
    std::vector<uint8_t> bytes(sizeof setup);
    std::memcpy(bytes.data(), &setup, sizeof setup);
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, bytes, false);
    EXPECT_EXIT(Frame(), ::testing::ExitedWithCode(255),
                Literal(Utf8(u8"不正なField IDが指定されました[3]")));
}

// text is the cp932 input; shown is the UTF-8 text expected after the cut.
struct CutCase {
    const char* name;
    std::string text;   // cp932
    std::string shown;  // UTF-8
};

// 127 single bytes pass whole, and anything longer loses everything after the 127th byte. In cp932
// each あ takes two bytes, so "a" followed by 63 of them is exactly 1 + 126 = 127 bytes.
const CutCase kCutCases[] = {
    {"ShortTextWhole", "abc", "abc"},
    {"Exactly127Bytes", std::string(127, 'q'), std::string(127, 'q')},
    {"128BytesLoseTheLast", std::string(128, 'q'), std::string(127, 'q')},
    {"FarLongerText", std::string(1000, 'z'), std::string(127, 'z')},
    // 1 + 63 double-byte characters fill 127 bytes exactly.
    {"DoubleByteTextFits",
     "a" +
         [] {
             std::string s;
             for (int i = 0; i < 70; ++i) s += "あ";
             return s;
         }(),
     "a" +
         [] {
             std::string s;
             for (int i = 0; i < 63; ++i) s += Utf8(u8"あ");
             return s;
         }()},
};

class ErrorTextTest : public BattleCoreTest, public ::testing::WithParamInterface<CutCase> {};

// ErrorBox returns -1 and records exactly one box, whose text is the first 127 bytes of the
// formatted cp932 text shown as UTF-8.
TEST_P(ErrorTextTest, CutAt127Bytes) {
    EXPECT_EQ(ErrorBox("%s", GetParam().text.c_str()), -1);
    ASSERT_EQ(kit::test::ErrorBoxes().size(), 1u);
    EXPECT_EQ(kit::test::ErrorBoxes()[0], GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(ErrorText, ErrorTextTest, ::testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleCoreTest, CutInsideADoubleByteCharacterStaysInTheBuffer) {
    // 2 + 62 characters = 126 bytes, then the lead byte of the 63rd is the 127th.
    std::string text = "ab";
    for (int i = 0; i < 70; ++i) text += "あ";
    ErrorBox("%s", text.c_str());
    ASSERT_EQ(kit::test::ErrorBoxes().size(), 1u);
    std::string expectedStart = "ab";
    for (int i = 0; i < 62; ++i) expectedStart += Utf8(u8"あ");
    // Only the 62 whole characters are compared; whatever the lone lead byte becomes is not
    // checked.
    EXPECT_EQ(kit::test::ErrorBoxes()[0].compare(0, expectedStart.size(), expectedStart), 0);
}

TEST_F(BattleCoreTest, ErrorExitCutsItsTextToo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string text(300, 'w');
    // ErrorExit cuts its text the same way: 300 w's become 127 after "ERROR: ", and the process
    // then exits with 255.
    EXPECT_EXIT(ErrorExit("%s", text.c_str()), ::testing::ExitedWithCode(255),
                "ERROR: " + std::string(127, 'w') + "\n");
}

}  // namespace
