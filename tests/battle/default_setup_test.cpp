// Reading the default party from ./res/default.csv.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/default_setup.h"
#include "tests/battle/core_fixture.h"
#include "tests/support/setup_record.h"

namespace {

using core_test::BattleCoreTest;
using core_test::MemberLine;
using core_test::WriteFile;
using test_support::DefaultBattleSetup;
using test_support::SavedPartyFile;

// All 32 name bytes are filled with no terminator, and memcmp over the whole record catches any
// byte the reader adds, drops or changes, including the non-party parts.
TEST_F(BattleCoreTest, SavedFileReadsBackUnchanged) {
    BATTLE_SETUP_ST written = DefaultBattleSetup();
    written.partySize = 3;
    written.money = 123456;
    for (int i = 0; i < 4; ++i) {
        CHAR_INFO_ST& member = written.charInfo[i];
        member.id = 4 - i;
        std::memset(member.name, 'a' + i, 32);  // the longest name
        int32_t* values = CharInfoValues(member);
        for (int v = 0; v < kCharInfoValueCount; ++v) values[v] = (i + 1) * 1000 - v * 77;
    }
    WriteFile("res/default.csv", SavedPartyFile(written));

    // The read starts from the same defaults as written, so only what LoadDefaultSetup stores can
    // differ.
    BATTLE_SETUP_ST read = DefaultBattleSetup();
    EXPECT_TRUE(LoadDefaultSetup(&read));
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
}

// Only member 0's name, level and silence are checked; silence is the 29th value, last on the
// line.
struct DefaultCase {
    const char* name;
    std::string file;
    int32_t partySize;
    int32_t money;
    int32_t ids[4];
    const char* name0;
    int32_t level0;
    int32_t silence0;
};

// clang-format off
const DefaultCase kDefaultCases[] = {
    {"HeaderOnlyLeavesMembersZero", "3,500\r\n", 3, 500, {0, 0, 0, 0}, "", 0, 0},
    {"FifthMemberLineIgnored",
     "4,1\r\n" + MemberLine(1, "A", 0, 1, 0, 1) + MemberLine(2, "B", 0, 1, 0, 1) + MemberLine(3, "C", 0, 1, 0, 1) +
         MemberLine(4, "D", 0, 1, 0, 1) + MemberLine(9, "E", 0, 1, 0, 1),
     4, 1, {1, 2, 3, 4}, "A", 1, 0},
    {"EmptyFileReadsNothing", "", 0, 0, {0, 0, 0, 0}, "", 0, 0},
    {"LongNameKeeps32Bytes", "1,2\r\n" + MemberLine(2, std::string(40, 'x'), 0, 1, 0, 1), 1, 2, {2, 0, 0, 0},
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1, 0},
    {"CommaInNameShiftsTheValues", "1,2\r\n" + MemberLine(2, "Al,7", 0, 1, 0, 1), 1, 2, {2, 0, 0, 0}, "Al", 7, 0},
    {"BlankLineIsAMemberOfZeros", "1,2\r\n\r\n" + MemberLine(3, "C", 0, 1, 0, 1), 1, 2, {0, 3, 0, 0}, "", 0, 0},
    {"NumbersBeyondRangeSaturate",
     "99999999999,-99999999999\r\n1,N, 5, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
     "0, 0, 77\r\n",
     2147483647, -2147483647 - 1, {1, 0, 0, 0}, "N", 5, 77},
};
// clang-format on

class DefaultSetupTest : public BattleCoreTest, public ::testing::WithParamInterface<DefaultCase> {};

// Case examples: "Al,7" splits into the name "Al" and a level of 7. A blank line fills slot 0 with
// zeros. 99999999999 saturates to 2147483647.
TEST_P(DefaultSetupTest, Reads) {
    const DefaultCase& c = GetParam();
    WriteFile("res/default.csv", c.file);
    BATTLE_SETUP_ST setup = DefaultBattleSetup();
    EXPECT_TRUE(LoadDefaultSetup(&setup));
    EXPECT_EQ(setup.partySize, c.partySize);
    EXPECT_EQ(setup.money, c.money);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(setup.charInfo[i].id, c.ids[i]) << i;
    EXPECT_STREQ(setup.charInfo[0].name, c.name0);
    EXPECT_EQ(setup.charInfo[0].level, c.level0);
    EXPECT_EQ(setup.charInfo[0].silence, c.silence0);
    // Nothing but the party part is written.
    EXPECT_EQ(setup.fieldInfo.id, 1);
    EXPECT_EQ(setup.enemyPartyInfo.id, 3);
}

INSTANTIATE_TEST_SUITE_P(DefaultParty, DefaultSetupTest, ::testing::ValuesIn(kDefaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The header says two members but only one line follows, so slot 1 keeps the id and name set here.
TEST_F(BattleCoreTest, SlotsWithoutALineKeepTheCallersValues) {
    WriteFile("res/default.csv", "2,0\r\n" + MemberLine(4, "Solo", 1, 9, 0, 1));
    BATTLE_SETUP_ST setup = DefaultBattleSetup();
    setup.charInfo[1].id = 2;
    std::strcpy(setup.charInfo[1].name, "Kept");
    LoadDefaultSetup(&setup);
    EXPECT_EQ(setup.charInfo[0].id, 4);
    EXPECT_EQ(setup.charInfo[0].position, 1);
    EXPECT_EQ(setup.charInfo[1].id, 2);
    EXPECT_STREQ(setup.charInfo[1].name, "Kept");
}

}  // namespace
