#include "common/text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string WriteTemp(const std::string& bytes) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("olv_text_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

std::vector<std::string> ReadAll(const std::string& path, size_t size) {
    TextLineReader reader(path);
    EXPECT_TRUE(reader.IsOpen());
    std::vector<std::string> lines;
    std::vector<char> buf(size);
    while (reader.ReadLine(buf.data(), size)) lines.emplace_back(buf.data());
    EXPECT_FALSE(reader.Failed());
    return lines;
}

TEST(TextLineReader, CrLfArrivesAsLf) {
    auto lines = ReadAll(WriteTemp("a,b\r\nc\r\n"), 64);
    EXPECT_EQ(lines, (std::vector<std::string>{"a,b\n", "c\n"}));
}

TEST(TextLineReader, LoneCrStaysAndLastLineWithoutEnd) {
    auto lines = ReadAll(WriteTemp("a\rb\nlast"), 64);
    EXPECT_EQ(lines, (std::vector<std::string>{"a\rb\n", "last"}));
}

TEST(TextLineReader, LongLineArrivesInPieces) {
    auto lines = ReadAll(WriteTemp("abcdefg\r\nh\r\n"), 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "def", "g\n", "h\n"}));
}

TEST(TextLineReader, CrLfSplitByThePieceBoundaryStillArrivesAsLf) {
    auto lines = ReadAll(WriteTemp("abc\r\nd\r\n"), 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "\n", "d\n"}));
}

TEST(TextLineReader, EndOfFileLeavesTheBufferUntouched) {
    TextLineReader reader(WriteTemp("x\n"));
    char buf[8];
    ASSERT_TRUE(reader.ReadLine(buf, sizeof buf));
    EXPECT_FALSE(reader.ReadLine(buf, sizeof buf));
    EXPECT_STREQ(buf, "x\n");
}

TEST(TextLineReader, MissingFileIsNotOpen) {
    TextLineReader reader("/nonexistent/dir/file.csv");
    EXPECT_FALSE(reader.IsOpen());
    char buf[8];
    EXPECT_FALSE(reader.ReadLine(buf, sizeof buf));
}

}  // namespace
