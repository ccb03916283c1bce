/*
 * Tests TextLineReader, which hands out a file's lines one buffer at a time with CRLF turned into
 * LF. Also tests OpenRegularFd, which opens only regular files up to a size bound. The first group
 * writes fixed bytes to a temporary file and reads them back. The second builds FIFOs, links,
 * devices, folders and oversized files in a fresh folder per test, and checks that each is refused
 * before any read, with its reason. The last tests pin the bound as inclusive and check a file
 * that grows after opening.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A file named after the test, in a folder of this run removed at its end.
std::string WriteTemp(const std::string& bytes) {
    // Static, so one folder serves every test in the run; each file is named after its test, so
    // tests do not overwrite each other's files.
    static test_support::TempDir folder("olv_text");
    std::string path = (folder.Path() / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

std::vector<std::string> ReadAll(const std::string& path, size_t size) {
    TextLineReader reader(path);
    EXPECT_TRUE(reader.IsOpen());
    std::vector<std::string> lines;
    // size counts the whole buffer, NUL included, so each piece holds at most size - 1 bytes.
    std::vector<char> buf(size);
    while (reader.ReadLine(buf.data(), size)) lines.emplace_back(buf.data());
    // Failed() must stay false at a plain end of file; that tells it apart from the failed read
    // tested last.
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
    // A buffer of 4 holds 3 bytes and a NUL, so "abcdefg\r\n" arrives as "abc", "def" and "g\n".
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "def", "g\n", "h\n"}));
}

TEST(TextLineReader, CrLfSplitByThePieceBoundaryStillArrivesAsLf) {
    auto lines = ReadAll(WriteTemp("abc\r\nd\r\n"), 4);
    // Here "abc" fills the first piece exactly, and the CRLF after it still arrives as a single
    // "\n".
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "\n", "d\n"}));
}

TEST(TextLineReader, EndOfFileLeavesTheBufferUntouched) {
    TextLineReader reader(WriteTemp("x\n"));
    char buf[8];
    ASSERT_TRUE(reader.ReadLine(buf, sizeof buf));
    EXPECT_FALSE(reader.ReadLine(buf, sizeof buf));
    // The failed read left buf holding the first line.
    EXPECT_STREQ(buf, "x\n");
}

TEST(TextLineReader, MissingFileIsNotOpen) {
    TextLineReader reader("/nonexistent/dir/file.csv");
    EXPECT_FALSE(reader.IsOpen());
    char buf[8];
    EXPECT_FALSE(reader.ReadLine(buf, sizeof buf));
}

namespace fs = std::filesystem;

// A fresh folder for the test's FIFOs, links and files, removed afterwards.
class FileKindTest : public ::testing::Test {
protected:
    // folder_ is declared before dir_, so the folder exists before dir_ is bound to its path.
    test_support::TempDir folder_{"olv_file_kind"};
    const fs::path& dir_ = folder_.Path();
};

// Anything but a regular file is refused at once, without waiting: a FIFO
// would block the open until a writer came, a device would feed the reader
// without end. So is a file larger than the bound, and each says why.
struct RefusedCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
    std::string fault;
    // The default bound, which the LargerThan64MiB case expects to be 64 MiB; the last two cases
    // set their own.
    uint64_t maxBytes = kMaxTextFileBytes;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

fs::path MakeFifo(const fs::path& dir) {
    const fs::path path = dir / "fifo.csv";
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

fs::path LinkTo(const fs::path& dir, const fs::path& target) {
    const fs::path link = dir / "link.csv";
    fs::create_symlink(target, link);
    return link;
}

// A table of the given size (sparse: no disk taken).
fs::path SizedFile(const fs::path& dir, uint64_t bytes) {
    const fs::path path = dir / "table.csv";
    // The two lines come first; resize_file then pads the file with zero bytes up to the wanted
    // size.
    std::ofstream(path) << "h1\r\nh2\r\n";
    fs::resize_file(path, bytes);
    return path;
}

// kMiB is 1048576, so 3 * kMiB / 2 is 1572864, a bound that must be reported in bytes.
constexpr uint64_t kMiB = uint64_t{1} << 20;

// Links are followed, so a link is refused for what its target is. Missing must report the
// system's own text for ENOENT.
const RefusedCase kRefusedCases[] = {
    {"Fifo", MakeFifo, "not a regular file"},
    {"LinkToAFifo", [](const fs::path& dir) { return LinkTo(dir, MakeFifo(dir)); }, "not a regular file"},
    {"LinkToDevZero", [](const fs::path& dir) { return LinkTo(dir, "/dev/zero"); }, "not a regular file"},
    {"DevNull", [](const fs::path&) { return fs::path("/dev/null"); }, "not a regular file"},
    {"Folder", [](const fs::path& dir) { return dir; }, "not a regular file"},
    {"Missing", [](const fs::path& dir) { return dir / "missing.csv"; }, std::strerror(ENOENT)},
    {"LargerThan64MiB", [](const fs::path& dir) { return SizedFile(dir, 64 * kMiB + 1); },
     "larger than 64 MiB"},
    // A bound of no whole number of MiB is said in bytes, not rounded down.
    {"LargerThanABoundUnderOneMiB", [](const fs::path& dir) { return SizedFile(dir, 1001); },
     "larger than 1000 bytes", 1000},
    {"LargerThanABoundBetweenWholeMiB", [](const fs::path& dir) { return SizedFile(dir, 3 * kMiB / 2 + 1); },
     "larger than 1572864 bytes", 3 * kMiB / 2},
};

class RefusedFileTest : public FileKindTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, IsNotOpenAndReadsNothing) {
    const RefusedCase& c = GetParam();
    const std::string path = c.make(dir_).string();
    TextLineReader reader(path, c.maxBytes);
    EXPECT_FALSE(reader.IsOpen());
    char buf[8] = "keep";
    EXPECT_FALSE(reader.ReadLine(buf, sizeof buf));
    // buf still holding "keep" shows the refused reader wrote nothing.
    EXPECT_STREQ(buf, "keep");
}

TEST_P(RefusedFileTest, SaysWhy) {
    const RefusedCase& c = GetParam();
    const std::string path = c.make(dir_).string();
    std::string fault;
    // A refused path gives -1 and puts the reason into fault.
    EXPECT_EQ(OpenRegularFd(path.c_str(), c.maxBytes, &fault), -1);
    EXPECT_EQ(fault, c.fault);
}

INSTANTIATE_TEST_SUITE_P(TextLineReader, RefusedFileTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileKindTest, LinkToARegularFileIsRead) {
    const fs::path target = dir_ / "table.csv";
    std::ofstream(target, std::ios::binary) << "a\r\nb\r\n";
    EXPECT_EQ(ReadAll(LinkTo(dir_, target).string(), 64), (std::vector<std::string>{"a\n", "b\n"}));
}

TEST_F(FileKindTest, FileOfTheBoundIsReadAndOneByteMoreIsRefused) {
    const fs::path path = dir_ / "table.csv";
    std::ofstream(path, std::ios::binary) << "ab\r\ncd\n";
    // "ab\r\ncd\n" is 7 bytes: a bound of 7 admits it and a bound of 6 refuses it, so a file
    // exactly at the bound is read.
    EXPECT_TRUE(TextLineReader(path.string(), 7).IsOpen());
    EXPECT_FALSE(TextLineReader(path.string(), 6).IsOpen());
}

TEST_F(FileKindTest, OpenedFileHandsBackItsSize) {
    const fs::path path = dir_ / "table.csv";
    std::ofstream(path, std::ios::binary) << "ab\r\ncd\n";
    uint64_t size = 0;
    // No fault string is asked for here. The size comes back through the last argument as 7, the
    // bytes on disk before any CRLF becomes LF.
    const int fd = OpenRegularFd(path.c_str(), 7, nullptr, &size);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(size, 7u);
}

// A file that grows while it is read (another program writing to it) stops
// the reader at the bound instead of keeping it busy.
TEST_F(FileKindTest, FileGrownPastTheBoundAfterOpeningFailsThere) {
    const fs::path path = dir_ / "table.csv";
    std::ofstream(path, std::ios::binary) << "ab\ncd\n";
    TextLineReader reader(path.string(), 6);
    ASSERT_TRUE(reader.IsOpen());
    // Three more bytes make 9 against a bound of 6. The two original lines still arrive, then the
    // third read fails and Failed() reports it as more than a plain end.
    std::ofstream(path, std::ios::binary | std::ios::app) << "ef\n";
    char buf[8];
    EXPECT_TRUE(reader.ReadLine(buf, sizeof buf));
    EXPECT_TRUE(reader.ReadLine(buf, sizeof buf));
    EXPECT_STREQ(buf, "cd\n");
    EXPECT_FALSE(reader.ReadLine(buf, sizeof buf));
    EXPECT_TRUE(reader.Failed());
}

}  // namespace
