// The real battle program against broken res/ folders: every table and
// picture missing in turn, ids that no row holds, short rows and over-long
// lines end it with status 255 and an error line naming the file or id; a
// missing sound or an enemy kind no row holds leave it running.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/badinput/real_program.h"

namespace badinput {
namespace {

using namespace std::chrono_literals;

struct ProgramCase {
    const char* name;
    std::function<void(const GameFolder&)> prepare;
    // Battle started by the message: null payload (the default battle), or a
    // record with this field and enemy party.
    bool defaultBattle;
    int fieldId;
    int partyId;
    // Empty: the program keeps running. Else its error line.
    std::string error;
};

std::function<void(const GameFolder&)> Without(std::string rel) {
    return [rel](const GameFolder& folder) { folder.Remove(rel); };
}

// Replaces the rows of a table after its two header lines.
std::function<void(const GameFolder&)> Rows(std::string rel, std::string rows) {
    return [rel, rows](const GameFolder& folder) { folder.Write(rel, "h1\r\nh2\r\n" + rows); };
}

std::string MemberLine(const std::string& id, const std::string& name) {
    std::string line = id + "," + name;
    for (int i = 0; i < 29; ++i) line += i == 4 ? ", 100" : ", 1";
    return line + "\r\n";
}

// A FIFO, a link, or the file grown (sparsely) to bytes, in place of rel.
std::function<void(const GameFolder&)> Fifo(std::string rel) {
    return [rel](const GameFolder& folder) {
        folder.Remove(rel);
        ASSERT_EQ(mkfifo((folder.Path() / rel).c_str(), 0600), 0);
    };
}

std::function<void(const GameFolder&)> LinkTo(std::string rel, std::filesystem::path target) {
    return [rel, target](const GameFolder& folder) {
        folder.Remove(rel);
        std::filesystem::create_symlink(target, folder.Path() / rel);
    };
}

// The file moved aside and linked to: a link to a regular file reads as the file.
std::function<void(const GameFolder&)> LinkedAside(std::string rel) {
    return [rel](const GameFolder& folder) {
        const std::filesystem::path file = folder.Path() / rel;
        std::filesystem::rename(file, file.string() + ".real");
        std::filesystem::create_symlink(file.filename().string() + ".real", file);
    };
}

std::function<void(const GameFolder&)> GrownTo(std::string rel, uint64_t bytes) {
    return
        [rel, bytes](const GameFolder& folder) { std::filesystem::resize_file(folder.Path() / rel, bytes); };
}

constexpr uint64_t kMiB = uint64_t{1} << 20;

std::function<void(const GameFolder&)> DefaultParty(std::string text) {
    return [text](const GameFolder& folder) { folder.Write("res/default.csv", text); };
}

std::string Missing(const char* path) {
    return ErrorLine(u8"ファイル読み込み失敗 [") + path + "]";
}
std::string NoPicture(const char* path) {
    return ErrorLine(u8"画像読み込み失敗 [") + path + "]";
}

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

const ProgramCase kCases[] = {
    // Tables and the default party, in the order the battle set-up opens them.
    {"DefaultPartyMissing", Without("res/default.csv"), true, 1, 3, Missing("./res/default.csv")},
    {"EnemyPartyTableMissing", Without("res/tables/EnemyPartyTable.csv"), true, 1, 3,
     Missing("./res/tables/EnemyPartyTable.csv")},
    {"ArrangeTableMissing", Without("res/tables/ArrangeTable.csv"), true, 1, 3,
     Missing("./res/tables/ArrangeTable.csv")},
    {"EnemyTableMissing", Without("res/tables/EnemyTable.csv"), true, 1, 3,
     Missing("./res/tables/EnemyTable.csv")},
    // Pictures: each with a battle that needs it.
    {"Field1Missing", Without("res/graphs_02/field_01.png"), true, 1, 3,
     NoPicture("./res/graphs_02/field_01.png")},
    {"Field2Missing", Without("res/graphs_02/field_02.png"), false, 2, 1,
     NoPicture("./res/graphs_02/field_02.png")},
    {"CursorMissing", Without("res/graphs_02/cursor.png"), true, 1, 3,
     NoPicture("./res/graphs_02/cursor.png")},
    {"MarkMissing", Without("res/graphs_02/mark.png"), true, 1, 3, NoPicture("./res/graphs_02/mark.png")},
    {"FrameChipsMissing", Without("res/graphs_02/wnd_frame_chip.png"), true, 1, 3,
     NoPicture("./res/graphs_02/wnd_frame_chip.png")},
    {"GaugeFrameMissing", Without("res/graphs_02/atb_gauge.png"), true, 1, 3,
     NoPicture("./res/graphs_02/atb_gauge.png")},
    {"Sprites1Missing", Without("res/graphs_04/player_001.png"), true, 1, 3,
     NoPicture("./res/graphs_04/player_001.png")},
    {"Sprites2Missing", Without("res/graphs_04/player_002.png"), true, 1, 3,
     NoPicture("./res/graphs_04/player_002.png")},
    {"Sprites3Missing", Without("res/graphs_04/player_003.png"), true, 1, 3,
     NoPicture("./res/graphs_04/player_003.png")},
    {"Sprites4Missing", Without("res/graphs_04/player_004.png"), true, 1, 3,
     NoPicture("./res/graphs_04/player_004.png")},
    {"Enemy1Missing", Without("res/graphs_03/enemy_001.png"), true, 1, 3,
     NoPicture("./res/graphs_03/enemy_001.png")},
    {"Enemy2Missing", Without("res/graphs_03/enemy_002.png"), false, 1, 2,
     NoPicture("./res/graphs_03/enemy_002.png")},
    {"Enemy3Missing", Without("res/graphs_03/enemy_003.png"), true, 1, 3,
     NoPicture("./res/graphs_03/enemy_003.png")},
    {"Enemy4Missing", Without("res/graphs_03/enemy_004.png"), false, 1, 5,
     NoPicture("./res/graphs_03/enemy_004.png")},
    {"Enemy5Missing", Without("res/graphs_03/enemy_005.png"), false, 1, 6,
     NoPicture("./res/graphs_03/enemy_005.png")},
    {"Enemy6Missing", Without("res/graphs_03/enemy_006.png"), false, 1, 2,
     NoPicture("./res/graphs_03/enemy_006.png")},
    {"Enemy7Missing", Without("res/graphs_03/enemy_007.png"), false, 1, 6,
     NoPicture("./res/graphs_03/enemy_007.png")},
    {"Enemy8Missing", Without("res/graphs_03/enemy_008.png"), false, 2, 7,
     NoPicture("./res/graphs_03/enemy_008.png")},
    // FIFOs, devices and huge files in place of a file: refused as unreadable
    // at once (a FIFO would block the open, a device never end); a link to a
    // regular file reads as the file.
    {"DefaultPartyIsAFifo", Fifo("res/default.csv"), true, 1, 3, Missing("./res/default.csv")},
    {"DefaultPartyLinksToDevZero", LinkTo("res/default.csv", "/dev/zero"), true, 1, 3,
     Missing("./res/default.csv")},
    {"EnemyPartyTableIsAFifo", Fifo("res/tables/EnemyPartyTable.csv"), true, 1, 3,
     Missing("./res/tables/EnemyPartyTable.csv")},
    {"ArrangeTableLinksToDevZero", LinkTo("res/tables/ArrangeTable.csv", "/dev/zero"), true, 1, 3,
     Missing("./res/tables/ArrangeTable.csv")},
    {"EnemyTableLinksToAFifoLink",
     [](const GameFolder& folder) {
         Fifo("res/tables/fifo")(folder);
         LinkTo("res/tables/EnemyTable.csv", "fifo")(folder);
     },
     true, 1, 3, Missing("./res/tables/EnemyTable.csv")},
    {"EnemyTableLargerThan64MiB", GrownTo("res/tables/EnemyTable.csv", 64 * kMiB + 1), true, 1, 3,
     Missing("./res/tables/EnemyTable.csv")},
    {"TablesAndPartyLinkedToRegularFiles",
     [](const GameFolder& folder) {
         for (const char* rel :
              {"res/default.csv", "res/tables/EnemyPartyTable.csv", "res/tables/ArrangeTable.csv",
               "res/tables/EnemyTable.csv", "res/graphs_02/field_01.png"}) {
             LinkedAside(rel)(folder);
         }
     },
     true, 1, 3, ""},
    {"Field1IsAFifo", Fifo("res/graphs_02/field_01.png"), true, 1, 3,
     NoPicture("./res/graphs_02/field_01.png")},
    {"CursorLinksToDevZero", LinkTo("res/graphs_02/cursor.png", "/dev/zero"), true, 1, 3,
     NoPicture("./res/graphs_02/cursor.png")},
    {"SpritesAreAFifo", Fifo("res/graphs_04/player_002.png"), true, 1, 3,
     NoPicture("./res/graphs_04/player_002.png")},
    {"EnemyPictureLargerThan16MiB", GrownTo("res/graphs_03/enemy_001.png", 16 * kMiB + 1), true, 1, 3,
     NoPicture("./res/graphs_03/enemy_001.png")},
    // Sounds: silence, nothing else.
    {"BattleMusicIsAFifo", Fifo("res/sounds_01/battle_001.mp3"), true, 1, 3, ""},
    {"DecideSoundLinksToDevZero", LinkTo("res/sounds_02/001.mp3", "/dev/zero"), true, 1, 3, ""},
    {"VictoryMusicLargerThan32MiB", GrownTo("res/sounds_01/battle_002.mp3", 32 * kMiB + 1), true, 1, 3, ""},
    {"BattleMusicMissing", Without("res/sounds_01/battle_001.mp3"), true, 1, 3, ""},
    {"VictoryMusicMissing", Without("res/sounds_01/battle_002.mp3"), true, 1, 3, ""},
    {"DefeatMusicMissing", Without("res/sounds_01/battle_003.mp3"), true, 1, 3, ""},
    {"DecideSoundMissing", Without("res/sounds_02/001.mp3"), true, 1, 3, ""},
    {"CancelSoundMissing", Without("res/sounds_02/002.mp3"), true, 1, 3, ""},
    {"CursorSoundMissing", Without("res/sounds_02/003.mp3"), true, 1, 3, ""},
    // Ids that no row holds.
    {"EnemyPartyIdNoRowHolds", [](const GameFolder&) {}, false, 1, 99,
     ErrorLine(u8"敵パーティIDが見つかりません [./res/tables/EnemyPartyTable.csv: 99]")},
    {"ArrangeIdNoRowHolds",
     Rows("res/tables/EnemyPartyTable.csv", "3,P,2,42,1,3,0,0,0,0,0,0,0,0,0,0,0,0\r\n"), true, 1, 3,
     ErrorLine(u8"配置IDが見つかりません [./res/tables/ArrangeTable.csv: 42]")},
    {"EnemyKindNoRowHolds",
     Rows("res/tables/EnemyPartyTable.csv", "3,P,2,1,77,78,0,0,0,0,0,0,0,0,0,0,0,0\r\n"), true, 1, 3, ""},
    {"FieldIdNoPicture", [](const GameFolder&) {}, false, 7, 3,
     ErrorLine(u8"不正なField IDが指定されました[7]")},
    {"MemberIdNoSprites", DefaultParty("4,0\r\n" + MemberLine("1", "A") + MemberLine("7", "B")), true, 1, 3,
     NoPicture("./res/graphs_04/player_007.png")},
    // Rows with too few columns.
    {"PartyRowOfIdAndName", Rows("res/tables/EnemyPartyTable.csv", "3,Short\r\n"), true, 1, 3,
     ErrorLine(u8"配置IDが見つかりません [./res/tables/ArrangeTable.csv: 0]")},
    {"ShortRowsElsewhere",
     [](const GameFolder& folder) {
         Rows("res/tables/ArrangeTable.csv", "3,0,40\r\n")(folder);
         Rows("res/tables/EnemyTable.csv", "1,Slime\r\n3\r\n")(folder);
         DefaultParty("4\r\n1\r\n2,B\r\n" + MemberLine("3", "C") + MemberLine("4", "D"))(folder);
     },
     true, 1, 3, ""},
    // A member line past 32767 bytes arrives in two pieces; the second is
    // read as the next member, whose id (0) has no sprite sheet.
    {"MemberLineLongerThanTheBuffer",
     DefaultParty("4,0\r\n" + MemberLine("1", std::string(40000, 'n')) + MemberLine("3", "C") +
                  MemberLine("4", "D")),
     true, 1, 3, NoPicture("./res/graphs_04/player_000.png")},
    {"TableLinesLongerThanTheBuffer",
     [](const GameFolder& folder) {
         const std::string filler(40000, ' ');
         Rows("res/tables/EnemyPartyTable.csv",
              "9,Other" + filler + "\r\n3,P,2,1,1,3,9,9,9,9,9,9,9,9\r\n")(folder);
         Rows("res/tables/EnemyTable.csv", "1,Slime" + filler + ",1,40\r\n3,Goblin,3,80\r\n")(folder);
     },
     true, 1, 3, ""},
};

class ProgramFilesTest : public ::testing::TestWithParam<ProgramCase> {
protected:
    GameFolder folder_;
};

TEST_P(ProgramFilesTest, EndsNamingTheFaultOrKeepsRunning) {
    const ProgramCase& c = GetParam();
    c.prepare(folder_);
    RealOlvarin program(folder_);
    const std::string socket = program.WaitForWindow();
    ASSERT_FALSE(socket.empty()) << "no window; standard error:\n" << program.Stderr();

    const BATTLE_SETUP_ST setup = BattleRecord(c.fieldId, c.partyId);
    const auto answer = SendRaw(socket, BattleStartBytes(c.defaultBattle ? nullptr : &setup));
    if (!c.error.empty()) {
        EXPECT_FALSE(answer.has_value()) << "the sender is answered only by a program that goes on";
        EXPECT_EQ(program.WaitForExit(20s), 255);
        EXPECT_NE(program.Stderr().find(c.error + "\n"), std::string::npos)
            << "expected: " << c.error << "\nstandard error:\n"
            << program.Stderr();
        return;
    }
    EXPECT_EQ(answer, 0) << program.Stderr();
    // Still there a while later, and still serving: a second battle start.
    EXPECT_FALSE(program.WaitForExit(300ms).has_value()) << program.Stderr();
    EXPECT_EQ(SendRaw(socket, BattleStartBytes(&setup)), 0);
    EXPECT_TRUE(program.Running());
    program.Terminate();
    EXPECT_EQ(program.WaitForExit(20s), 0);
    EXPECT_EQ(program.Stderr().find("ERROR"), std::string::npos) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFilesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace badinput
