// The default battle's party file: four members in the editor's own format.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/party_file.h"
#include "common/text_file.h"
#include "data_files.h"

namespace {

TEST(DefaultParty, HasFourMembersWithIdsOneToFour) {
    BATTLE_SETUP_ST setup;
    // Zeroing first means any field the file does not set reads as 0.
    std::memset(&setup, 0, sizeof setup);
    std::vector<char> line(kBattleLineBytes);
    // This reads the file the way the programs do, with a buffer of the same size.
    ASSERT_TRUE(ReadPartyFile(ResPath("default.csv").c_str(), line, setup));
    EXPECT_EQ(setup.partySize, 4);
    EXPECT_GE(setup.money, 0);
    std::set<int> ids;
    for (const CHAR_INFO_ST& info : setup.charInfo) {
        SCOPED_TRACE("member " + std::to_string(info.id));
        ids.insert(info.id);
        EXPECT_GT(std::strlen(info.name), 0u);
        EXPECT_TRUE(info.position == 0 || info.position == 1);
        EXPECT_GT(info.hp, 0);
        EXPECT_LE(info.hp, info.maxHp);
        EXPECT_GE(info.atb, 0);
        EXPECT_LT(info.atb, 100);
        EXPECT_GT(info.attack, 0);
        // Reads the eight int32_t fields from poison on as one array; every status flag must start
        // at 0.
        const int32_t* flags = &info.poison;
        for (int f = 0; f < 8; ++f) EXPECT_EQ(flags[f], 0) << "status flag " << f;
    }
    // Comparing sets catches both a duplicate id and a missing one.
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4}));
}

TEST(DefaultParty, MemberLinesAreWrittenAsTheEditorWritesThem) {
    std::vector<std::string> lines = TableRows(ResPath("default.csv"), 0);
    // The whole file: one leading line, then four member lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].find(' '), std::string::npos);
    for (int i = 1; i <= 4; ++i) {
        // Value-initialised, so fields the line does not set are zero before the record is
        // formatted back.
        CHAR_INFO_ST info{};
        ReadPartyMemberLine(lines[i].data(), info);
        // A name that fits keeps its bytes, so writing the record back gives
        // the line as stored.
        EXPECT_EQ(FormatPartyMemberLine(info), lines[i]) << "member line " << i;
    }
}

}  // namespace
