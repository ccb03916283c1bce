// The default battle's party file: four members in the editor's own format.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/party_file.h"
#include "data_files.h"

namespace {

TEST(DefaultParty, HasFourMembersWithIdsOneToFour) {
    std::vector<std::string> lines = TableRows(ResPath("default.csv"), 0);
    ASSERT_EQ(lines.size(), 5u);
    int32_t partySize = 0, money = 0;
    ReadPartyHeaderLine(lines[0].data(), partySize, money);
    EXPECT_EQ(partySize, 4);
    EXPECT_GE(money, 0);
    std::set<int> ids;
    for (int i = 1; i <= 4; ++i) {
        CHAR_INFO_ST info{};
        ReadPartyMemberLine(lines[i].data(), info);
        SCOPED_TRACE("member line " + std::to_string(i));
        ids.insert(info.id);
        EXPECT_GT(std::strlen(info.name), 0u);
        EXPECT_TRUE(info.position == 0 || info.position == 1);
        EXPECT_GT(info.hp, 0);
        EXPECT_LE(info.hp, info.maxHp);
        EXPECT_GE(info.atb, 0);
        EXPECT_LT(info.atb, 100);
        EXPECT_GT(info.attack, 0);
        const int32_t* flags = &info.poison;
        for (int f = 0; f < 8; ++f) EXPECT_EQ(flags[f], 0) << "status flag " << f;
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4}));
}

TEST(DefaultParty, MemberLinesAreWrittenAsTheEditorWritesThem) {
    std::vector<std::string> lines = TableRows(ResPath("default.csv"), 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].find(' '), std::string::npos);
    for (int i = 1; i <= 4; ++i) {
        CHAR_INFO_ST info{};
        ReadPartyMemberLine(lines[i].data(), info);
        // A name that fits keeps its bytes, so writing the record back gives
        // the line as stored.
        EXPECT_EQ(FormatPartyMemberLine(info), lines[i]) << "member line " << i;
    }
}

}  // namespace
