// Bad input on the kit's test mode, where the outcome is the battle built and
// the picture drawn: names past 32 bytes or cut inside a double-byte
// character, a record whose names have no terminator, rows with too few
// columns, lines past the 32767-byte buffer, and ids no row holds. Fatal
// outcomes go through the replaceable fatal handler here; the real program's
// exit status for them is checked in program_files_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/default_setup.h"
#include "battle/enemy.h"
#include "battle/program.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::ArrangeRow;
using core_test::BattleCoreTest;
using core_test::EnemyRow;
using core_test::MakeSetup;
using core_test::MemberLine;
using core_test::PartyRow;
using core_test::Table;
using core_test::WriteFile;

struct Fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowFatal(const char* text) {
    throw Fatal(text);
}

class BadInputTest : public BattleCoreTest {
protected:
    void SetUp() override {
        BattleCoreTest::SetUp();
        SetFatalErrorHandler(ThrowFatal);
    }
    void TearDown() override {
        SetFatalErrorHandler(nullptr);
        BattleCoreTest::TearDown();
    }

    // The fatal error's text, or "" when the battle built.
    std::string StartCatching(const BATTLE_SETUP_ST* setup) {
        try {
            Start(setup);
        } catch (const Fatal& fatal) {
            return fatal.what();
        }
        return "";
    }

    // The back screen after a battle's first frames, with the random numbers
    // started alike, so that two battles can be compared pixel for pixel.
    std::vector<uint32_t> ScreenAfterStart(const std::function<void()>& start) {
        kit::SetRandomSeed(7);
        start();
        Frames(40);
        const uint32_t* screen = kit::test::BackScreen();
        return std::vector<uint32_t>(screen, screen + 320 * 240);
    }
};

const std::string k40Bytes = "FortyByteNameOfAWarriorWhoNeverStopsNow!";
// 31 bytes of double-byte characters' halves ... the 32nd byte is the lead
// byte of "た" (0x82 0xBD); the cut leaves it alone.
const std::string kCutDoubleByte = std::string(
    "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD"
    "\x82\xAF\x82\xB1\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB\x82\xBD"
    "\x82\xBF");

struct NameCase {
    const char* name;
    const char* where;  // "party", "enemy" or "record"
    std::string bytes;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

const NameCase kNameCases[] = {
    {"PartyName40Bytes", "party", k40Bytes},
    {"PartyNameCutInDoubleByte", "party", "A" + kCutDoubleByte},
    {"EnemyName40Bytes", "enemy", k40Bytes},
    {"EnemyNameCutInDoubleByte", "enemy", "A" + kCutDoubleByte},
    {"RecordNamesWithoutTerminator", "record", std::string(33, 'R')},
    {"RecordNamesCutInDoubleByte", "record", "A" + kCutDoubleByte.substr(0, 32)},
};

class NameCutTest : public BadInputTest, public ::testing::WithParamInterface<NameCase> {
protected:
    // Starts a battle in which the name stands where the case puts it: in
    // default.csv for member 1, in EnemyTable.csv for kind 1, or in every
    // name of a record sent through the window hook, whose field and party
    // names then fill their 129 bytes too.
    void StartWithName(const std::string& where, const std::string& name) {
        if (where == "party") {
            WriteFile("res/default.csv",
                      "4,500\r\n" + MemberLine(1, name, 0, 100, 0, 10) + MemberLine(2, "Bo", 1, 100, 0, 10) +
                          MemberLine(3, "Cy", 0, 100, 0, 10) + MemberLine(4, "Dee", 1, 100, 0, 10));
            Start(nullptr);
        } else if (where == "enemy") {
            WriteFile("res/tables/EnemyTable.csv",
                      Table({EnemyRow(1, name, 30, 0, 5), EnemyRow(2, "Bat", 40, 0, 6)}));
            Start(nullptr);
        } else {
            BATTLE_SETUP_ST setup = MakeSetup(1, 3);
            std::memset(setup.fieldInfo.name, 'F', sizeof setup.fieldInfo.name);
            std::memset(setup.enemyPartyInfo.name, 'E', sizeof setup.enemyPartyInfo.name);
            for (CHAR_INFO_ST& member : setup.charInfo) {
                std::memset(member.name, 0, sizeof member.name);
                std::memcpy(member.name, name.data(), std::min(name.size(), sizeof member.name));
            }
            const auto* raw = reinterpret_cast<const uint8_t*>(&setup);
            kit::test::QueueMessage(kit::kCopyDataMessage, 0, BATTLE_SETUP_DATA_ID,
                                    std::vector<uint8_t>(raw, raw + sizeof setup), false);
        }
    }

    std::string NameRead(const std::string& where) const {
        if (where == "enemy") return battle_->enemies[0]->enemyInfo.name;
        return battle_->characters[0]->charInfo.name;
    }
};

TEST_P(NameCutTest, KeepsTheFirst32BytesAndDrawsAsThoseBytesWould) {
    const NameCase& c = GetParam();
    const std::string kept = c.bytes.substr(0, 32);
    const auto cut = ScreenAfterStart([&] { StartWithName(c.where, c.bytes); });
    ASSERT_EQ(battle_->state, BATTLE_STATE_BATTLE);
    EXPECT_EQ(NameRead(c.where), kept);
    const auto whole = ScreenAfterStart([&] { StartWithName(c.where, kept); });
    ASSERT_EQ(NameRead(c.where), kept);
    EXPECT_TRUE(cut == whole) << "the screen differs from the one of the name's first 32 bytes";
}

INSTANTIATE_TEST_SUITE_P(Cases, NameCutTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadInputTest, RowsWithTooFewColumnsReadAsZerosAndEmptyNames) {
    WriteFile("res/tables/ArrangeTable.csv", Table({"1,0,10"}));
    WriteFile("res/tables/EnemyTable.csv", Table({"1,Slime", "2"}));
    WriteFile("res/default.csv", "4,500\r\n" + MemberLine(1, "Aki", 0, 100, 0, 10) + "2,Bo\r\n" + "3\r\n" +
                                     MemberLine(4, "Dee", 1, 100, 0, 10));
    ASSERT_EQ(StartCatching(nullptr), "");
    ASSERT_EQ(battle_->enemyCount, 2);
    const CEnemy& slime = *battle_->enemies[0];
    EXPECT_STREQ(slime.enemyInfo.name, "Slime");
    EXPECT_EQ(slime.enemyInfo.maxHp, 0);
    EXPECT_EQ(slime.homeX, 10);
    EXPECT_EQ(slime.homeY, 0) << "the arrangement's missing y";
    const CEnemy& bat = *battle_->enemies[1];
    EXPECT_STREQ(bat.enemyInfo.name, "") << "a name no separator ends";
    EXPECT_EQ(bat.enemyInfo.maxHp, 0);
    const CHAR_INFO_ST& bo = battle_->characters[1]->charInfo;
    EXPECT_EQ(bo.id, 2);
    EXPECT_STREQ(bo.name, "Bo");
    EXPECT_EQ(bo.hp, 0);
    const CHAR_INFO_ST& third = battle_->characters[2]->charInfo;
    EXPECT_EQ(third.id, 3);
    EXPECT_STREQ(third.name, "");
    // Both enemies stand at 0 hit points: won in the first frame.
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_WIN);
}

TEST_F(BadInputTest, PartyRowOfIdAndNameEndsNamingTheArrangement) {
    WriteFile("res/tables/EnemyPartyTable.csv", Table({"3,P"}));
    EXPECT_EQ(StartCatching(nullptr), "配置IDが見つかりません [./res/tables/ArrangeTable.csv: 0]");
}

TEST_F(BadInputTest, IdsThatNoRowHolds) {
    BATTLE_SETUP_ST setup = MakeSetup(1, 99);
    EXPECT_EQ(StartCatching(&setup), "敵パーティIDが見つかりません [./res/tables/EnemyPartyTable.csv: 99]");
    WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(3, "P", 2, 42, {1, 2})}));
    setup = MakeSetup(1, 3);
    EXPECT_EQ(StartCatching(&setup), "配置IDが見つかりません [./res/tables/ArrangeTable.csv: 42]");
    // Kinds that no row of EnemyTable.csv holds give no enemy: won at once.
    WriteFile("res/tables/EnemyPartyTable.csv", Table({PartyRow(3, "P", 2, 1, {77, 78, 79})}));
    ASSERT_EQ(StartCatching(&setup), "");
    EXPECT_EQ(battle_->enemyCount, 0);
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_WIN);
}

TEST_F(BadInputTest, TableLineLongerThanTheBufferArrivesInTwoRows) {
    // 40000 blanks after the name: the first 32767 bytes are one row (kind 1,
    // no separator left: empty name, zeros), the rest another (id 0, which
    // no slot names here).
    WriteFile("res/tables/EnemyPartyTable.csv",
              Table({PartyRow(3, "P", 2, 1, {1, 2, 9, 9, 9, 9, 9, 9, 9, 9})}));
    WriteFile("res/tables/EnemyTable.csv",
              Table({"1,Slime" + std::string(40000, ' ') + ",7,30", EnemyRow(2, "Bat", 40, 0, 6)}));
    ASSERT_EQ(StartCatching(nullptr), "");
    ASSERT_EQ(battle_->enemyCount, 2);
    EXPECT_EQ(battle_->enemies[0]->enemyInfo.id, 1);
    EXPECT_STREQ(battle_->enemies[0]->enemyInfo.name, "");
    EXPECT_EQ(battle_->enemies[0]->enemyInfo.maxHp, 0);
    EXPECT_STREQ(battle_->enemies[1]->enemyInfo.name, "Bat");
    EXPECT_EQ(battle_->enemies[1]->enemyInfo.maxHp, 40);
}

TEST_F(BadInputTest, PartyLineLongerThanTheBufferIsReadAsTwoMembers) {
    WriteFile("res/default.csv", "4,500\r\n" + MemberLine(1, std::string(40000, 'n'), 0, 100, 0, 10) +
                                     MemberLine(3, "Cy", 0, 100, 0, 10) +
                                     MemberLine(4, "Dee", 1, 100, 0, 10));
    BATTLE_SETUP_ST setup;
    std::memset(&setup, 0, sizeof setup);
    LoadDefaultSetup(&setup);
    EXPECT_EQ(setup.charInfo[0].id, 1);
    EXPECT_STREQ(setup.charInfo[0].name, "") << "no separator in the first piece";
    EXPECT_EQ(setup.charInfo[0].hp, 0);
    EXPECT_EQ(setup.charInfo[1].id, 0) << "the second piece starts with the name's rest";
    EXPECT_STREQ(setup.charInfo[1].name, " 1");
    EXPECT_EQ(setup.charInfo[2].id, 3);
    EXPECT_EQ(setup.charInfo[3].id, 4);
    // Member 1 has id 0 and so no sprite sheet: the default battle ends.
    EXPECT_EQ(StartCatching(nullptr), "画像読み込み失敗 [./res/graphs_04/player_000.png]");
}

TEST_F(BadInputTest, FatalHandlerGetsTheTextAndTheDefaultComesBack) {
    EXPECT_THROW(ErrorExit("bad [%d]", 5), Fatal);
    EXPECT_TRUE(kit::test::ErrorBoxes().empty()) << "a replaced fatal error shows no box";
    SetFatalErrorHandler(nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ErrorExit("bad [%d]", 6), ::testing::ExitedWithCode(255), "ERROR: bad \\[6\\]");
}

}  // namespace
