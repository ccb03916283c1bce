// The layer's replacing text-file writer on its own: what the replacement
// keeps of the file it replaces, and that nothing is left behind or replaced
// unless the writer commits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor_fixture.h"
#include "platform/dlg/errors.h"
#include "platform/dlg/text_file_writer.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadFileBytes;

size_t EntryCount(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

using TextFileWriterTest = TempDirTest;

TEST_F(TextFileWriterTest, CommitReplacesTheTargetWithCrLfTextAndKeepsItsPermissions) {
    const fs::path target = dir_ / "party.csv";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    {
        dlg::TextFileWriter file;
        ASSERT_TRUE(file.Create(target.string()));
        file.WriteString("1,2\n");
        file.Flush();
        EXPECT_EQ(ReadFileBytes(target), "old") << "the target is untouched until the commit";
        file.WriteString("a\nb\n");
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\na\r\nb\r\n");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntryCount(dir_), 1u);
}

TEST_F(TextFileWriterTest, WriterDroppedBeforeCommitLeavesNoTraceAndNoChange) {
    const fs::path target = dir_ / "party.csv";
    std::ofstream(target) << "old";
    {
        dlg::TextFileWriter file;
        ASSERT_TRUE(file.Create(target.string()));
        file.WriteString("new\n");
        file.Flush();
        EXPECT_EQ(EntryCount(dir_), 2u);
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(EntryCount(dir_), 1u);
}

TEST_F(TextFileWriterTest, LinkIsFollowedAndStaysALink) {
    fs::create_directory(dir_ / "real");
    std::ofstream(dir_ / "real" / "party.csv") << "old";
    fs::create_symlink(dir_ / "real" / "party.csv", dir_ / "link.csv");
    dlg::TextFileWriter file;
    ASSERT_TRUE(file.Create((dir_ / "link.csv").string()));
    file.WriteString("new\n");
    file.Commit();
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
    EXPECT_EQ(ReadFileBytes(dir_ / "real" / "party.csv"), "new\r\n");
    EXPECT_EQ(EntryCount(dir_ / "real"), 1u);
}

TEST_F(TextFileWriterTest, NewFileTakesTheUsualPermissions) {
    const mode_t previous = ::umask(022);
    dlg::TextFileWriter file;
    ASSERT_TRUE(file.Create((dir_ / "new.csv").string()));
    file.Commit();
    ::umask(previous);
    EXPECT_EQ(fs::status(dir_ / "new.csv").permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                              fs::perms::group_read | fs::perms::others_read);
}

TEST_F(TextFileWriterTest, TargetNameAtTheFileSystemsLimit) {
    const fs::path target = dir_ / (std::string(251, 'p') + ".csv");
    dlg::TextFileWriter file;
    ASSERT_TRUE(file.Create(target.string()));
    file.WriteString("1,2\n");
    file.Commit();
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\n");
}

TEST_F(TextFileWriterTest, CannotCreateWhereNoFileCanBe) {
    fs::create_directory(dir_ / "folder");
    for (const fs::path& path : {dir_ / "missing" / "a.csv", dir_ / "folder", dir_ / "folder" / ""}) {
        SCOPED_TRACE(path.string());
        dlg::TextFileWriter file;
        EXPECT_FALSE(file.Create(path.string()));
    }
    EXPECT_EQ(EntryCount(dir_), 1u);
    EXPECT_EQ(EntryCount(dir_ / "folder"), 0u);
}

TEST_F(TextFileWriterTest, RenameThatFailsThrowsAndLeavesNoNewFile) {
    const fs::path target = dir_ / "party.csv";
    dlg::TextFileWriter file;
    ASSERT_TRUE(file.Create(target.string()));
    file.WriteString("x\n");
    fs::create_directory(target);  // taken by a folder meanwhile
    std::ofstream(target / "inside") << "keeps the folder from being replaced";
    EXPECT_THROW(file.Commit(), dlg::FileError);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(EntryCount(dir_), 1u);
}

}  // namespace
