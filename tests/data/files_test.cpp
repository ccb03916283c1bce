// Encodings, line ends and picture sizes of the files the programs read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data_files.h"

namespace {

// name becomes the test-name suffix; path is relative to res/.
struct TextFileCase {
    const char* name;
    const char* path;
};

const TextFileCase kTextFiles[] = {
    {"Field", "tables/Field.csv"},
    {"EnemyPartyTable", "tables/EnemyPartyTable.csv"},
    {"ArrangeTable", "tables/ArrangeTable.csv"},
    {"EnemyTable", "tables/EnemyTable.csv"},
    {"CommandTable", "tables/CommandTable.csv"},
    {"DefaultParty", "default.csv"},
};

// gtest prints the path in failure messages instead of the struct's raw bytes.
void PrintTo(const TextFileCase& c, std::ostream* os) {
    *os << c.path;
}

class TextFiles : public ::testing::TestWithParam<TextFileCase> {};

TEST_P(TextFiles, AreCp932WithCrLfLineEnds) {
    auto bytes = ReadBytes(ResPath(GetParam().path));
    // ASSERT stops this case here, so a missing file is never dereferenced below.
    ASSERT_TRUE(bytes) << GetParam().path;
    EXPECT_TRUE(IsCp932(*bytes)) << GetParam().path;
    // "" means every line ends in CR LF and the text ends with one.
    EXPECT_EQ(FirstBadLineEnd(*bytes), "") << GetParam().path;
}

// Gives test names such as Res/TextFiles.AreCp932WithCrLfLineEnds/Field.
INSTANTIATE_TEST_SUITE_P(Res, TextFiles, ::testing::ValuesIn(kTextFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct PictureCase {
    const char* name;
    const char* path;
    // The bounds are inclusive; equal minimum and maximum demand an exact size, such as 320 by 240
    // for the fields.
    int minWidth, minHeight, maxWidth, maxHeight;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.path;
}

const PictureCase kPictures[] = {
    {"Field1", "graphs_02/field_01.png", 320, 240, 320, 240},
    {"Field2", "graphs_02/field_02.png", 320, 240, 320, 240},
    {"FrameChips", "graphs_02/wnd_frame_chip.png", 144, 16, 144, 16},
    {"Cursor", "graphs_02/cursor.png", 8, 8, 24, 24},
    {"Mark", "graphs_02/mark.png", 6, 6, 16, 16},
    // The gauge's lines reach x + 62, inside the frame.
    {"Gauge", "graphs_02/atb_gauge.png", 64, 7, 70, 12},
    {"Player1", "graphs_04/player_001.png", 405, 27, 405, 27},
    {"Player2", "graphs_04/player_002.png", 405, 27, 405, 27},
    {"Player3", "graphs_04/player_003.png", 405, 27, 405, 27},
    {"Player4", "graphs_04/player_004.png", 405, 27, 405, 27},
};

class Pictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, HaveTheSizeTheirDrawingExpects) {
    const PictureCase& c = GetParam();
    auto size = PngSize(ResPath(c.path));
    // The later checks read size, so a missing or non-PNG file must stop the case.
    ASSERT_TRUE(size) << c.path;
    EXPECT_GE(size->first, c.minWidth);
    EXPECT_GE(size->second, c.minHeight);
    EXPECT_LE(size->first, c.maxWidth);
    EXPECT_LE(size->second, c.maxHeight);
}

INSTANTIATE_TEST_SUITE_P(Res, Pictures, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// The icons live under editor/icon, not res/.
TEST(EditorIcon, ComesInEverySize) {
    for (int size : {16, 24, 32, 48, 256}) {
        // For example, 48 gives editor/icon/icon_48.png, which must be exactly 48 by 48.
        std::string path = std::string(OLV_SOURCE_DIR) + "/editor/icon/icon_" + std::to_string(size) + ".png";
        auto actual = PngSize(path);
        ASSERT_TRUE(actual) << path;
        EXPECT_EQ(*actual, std::make_pair(size, size)) << path;
    }
}

TEST(Sounds, AllSixAreMp3Streams) {
    for (const char* path :
         {"sounds_01/battle_001.mp3", "sounds_01/battle_002.mp3", "sounds_01/battle_003.mp3",
          "sounds_02/001.mp3", "sounds_02/002.mp3", "sounds_02/003.mp3"}) {
        auto bytes = ReadBytes(ResPath(path));
        ASSERT_TRUE(bytes) << path;
        // Guards the two-byte read below.
        ASSERT_GE(bytes->size(), 2u) << path;
        // No ID3 tag: the file starts with an MPEG audio frame header.
        unsigned char b0 = (*bytes)[0], b1 = (*bytes)[1];
        // The first byte must be 0xFF and the top three bits of the second must be set; a second
        // byte of 0xFB passes, 0x7B fails.
        EXPECT_TRUE(b0 == 0xFF && (b1 & 0xE0) == 0xE0) << path;
    }
}

}  // namespace
