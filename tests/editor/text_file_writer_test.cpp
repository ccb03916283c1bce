// The layer's replacing text-file writer on its own: what the replacement
// keeps of the file it replaces, that nothing is left behind or replaced
// unless the writer commits, what it never replaces, and the in-place write
// where the folder takes no new file or a new file would not be the same file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor_fixture.h"
#include "platform/dlg/errors.h"
#include "platform/dlg/text_file_writer.h"
#include "tests/support/files.h"
#include "tests/support/nobody.h"
#include "tests/support/unix_socket.h"

namespace fs = std::filesystem;

namespace {

using test_support::FolderEntries;
using test_support::ReadFileBytes;

using TextFileWriterTest = TempDirTest;

// A folder's modification time moves whenever an entry is made or removed in
// it, even one that is gone again.
std::pair<time_t, long> FolderTime(const fs::path& folder) {
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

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
    EXPECT_EQ(FolderEntries(dir_).size(), 1u);
}

TEST_F(TextFileWriterTest, WriterDroppedBeforeCommitLeavesNoTraceAndNoChange) {
    const fs::path target = dir_ / "party.csv";
    std::ofstream(target) << "old";
    {
        dlg::TextFileWriter file;
        ASSERT_TRUE(file.Create(target.string()));
        file.WriteString("new\n");
        file.Flush();
        EXPECT_EQ(FolderEntries(dir_).size(), 2u);
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FolderEntries(dir_).size(), 1u);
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
    EXPECT_EQ(FolderEntries(dir_ / "real").size(), 1u);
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
    EXPECT_EQ(FolderEntries(dir_).size(), 1u);
    EXPECT_EQ(FolderEntries(dir_ / "folder").size(), 0u);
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
    EXPECT_EQ(FolderEntries(dir_).size(), 1u);
}

// What each name in folder is: kind and mode, file, device, link target. Two
// equal descriptions mean nothing there was replaced, retyped or repointed.
std::vector<std::string> DescribeEntries(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const std::string& name : FolderEntries(folder)) {
        const fs::path path = folder / name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            entries.push_back(name + " vanished");
            continue;
        }
        std::string entry = name + " mode " + std::to_string(st.st_mode) + " inode " + std::to_string(st.st_ino) +
                            " device " + std::to_string(st.st_rdev) + " size " + std::to_string(st.st_size);
        if (S_ISLNK(st.st_mode)) entry += " -> " + fs::read_symlink(path).string();
        entries.push_back(entry);
    }
    return entries;
}

// Makes what stands at path; the reason when this run cannot.
using MakeNode = std::string (*)(const fs::path& path);

struct RefusedCase {
    const char* name;
    MakeNode make;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Failed(const char* what, const fs::path& path) {
    return std::string("cannot make ") + what + " " + path.string() + ": " + std::strerror(errno);
}

std::string MakeFifo(const fs::path& path) {
    return ::mkfifo(path.c_str(), 0666) == 0 ? "" : Failed("a FIFO", path);
}

const RefusedCase kRefusedCases[] = {
    {"Fifo", MakeFifo},
    {"CharacterDevice",
     [](const fs::path& path) -> std::string {
         if (::geteuid() != 0) return "only root may make a device node";
         // The numbers of the system's null device, made here so that no
         // system node is ever at stake.
         if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return Failed("a device node", path);
         return "";
     }},
    {"Socket",
     [](const fs::path& path) -> std::string {
         return test_support::MakeStaleSocket(path.string()) ? "" : Failed("a socket", path);
     }},
    {"LinkToAFifo",
     [](const fs::path& path) -> std::string {
         fs::create_symlink("party.fifo", path);
         return MakeFifo(path.parent_path() / "party.fifo");
     }},
    {"DanglingLink",
     [](const fs::path& path) -> std::string {
         fs::create_symlink("missing.csv", path);
         return "";
     }},
    {"LinkLoop",
     [](const fs::path& path) -> std::string {
         fs::create_symlink("loop.csv", path);
         fs::create_symlink(path.filename(), path.parent_path() / "loop.csv");
         return "";
     }},
};

class RefusedTargetTest : public TempDirTest, public ::testing::WithParamInterface<RefusedCase> {};

// Only a regular file is ever replaced: anything else at the path (after
// links) is refused as the in-place write refuses it, and stays as it was.
TEST_P(RefusedTargetTest, IsRefusedAndLeftAsItWas) {
    fs::create_directory(dir_ / "folder");
    const fs::path target = dir_ / "folder" / "party.csv";
    const std::string skip = GetParam().make(target);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const std::vector<std::string> before = DescribeEntries(dir_ / "folder");
    const auto folderBefore = FolderTime(dir_ / "folder");

    dlg::TextFileWriter file;
    EXPECT_FALSE(file.Create(target.string()));
    file.WriteString("1,2\n");
    file.Commit();

    EXPECT_EQ(DescribeEntries(dir_ / "folder"), before);
    EXPECT_EQ(FolderTime(dir_ / "folder"), folderBefore)
        << "no file was made or removed in the folder, not even for a moment";
}

INSTANTIATE_TEST_SUITE_P(Nodes, RefusedTargetTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileWriterTest, TargetThatStopsBeingAFileBeforeCommitIsNotReplaced) {
    const fs::path target = dir_ / "party.csv";
    std::ofstream(target) << "old";
    dlg::TextFileWriter file;
    ASSERT_TRUE(file.Create(target.string()));
    file.WriteString("x\n");
    fs::remove(target);
    ASSERT_EQ(MakeFifo(target), "");
    EXPECT_THROW(file.Commit(), dlg::FileError);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
    EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"party.csv"});
}

// A file with another name elsewhere is written where it is, so every name
// sees the new contents.
TEST_F(TextFileWriterTest, HardLinkedFileKeepsItsOtherNames) {
    const fs::path target = dir_ / "party.csv";
    std::ofstream(target) << "old contents, longer than the new ones";
    fs::create_hard_link(target, dir_ / "other.csv");
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);

    dlg::TextFileWriter file;
    ASSERT_TRUE(file.Create(target.string()));
    file.WriteString("1,2\n");
    file.Commit();

    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a replacement";
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\n");
    EXPECT_EQ(ReadFileBytes(dir_ / "other.csv"), "1,2\r\n");
    EXPECT_EQ(FolderEntries(dir_), (std::vector<std::string>{"other.csv", "party.csv"}));
}

// The saver (nobody) may write the file and make files in its folder, but a
// new file cannot take the old one's owner or group: the file is written where
// it is and keeps them.
struct OwnerCase {
    const char* name;
    uid_t owner;
    gid_t group;
};

void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

const OwnerCase kOwnerCases[] = {
    {"AnotherUsersFile", 0, 0},
    {"OwnFileOfAGroupNotTheSavers", test_support::kNobody, 0},
};

class ForeignOwnerTest : public TempDirTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ForeignOwnerTest, FileKeepsItsOwnerAndGroupAndTakesTheNewContents) {
    const OwnerCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of an owner and group not the saver's";
    test_support::NobodysFolder folder(dir_, "folder");
    const fs::path target = folder.Path() / "party.csv";
    std::ofstream(target) << "old contents, longer than the new ones";
    ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    {
        test_support::ActAsNobody nobody;
        ASSERT_TRUE(nobody.Ok());
        dlg::TextFileWriter file;
        ASSERT_TRUE(file.Create(target.string()));
        file.WriteString("1,2\n");
        file.Commit();
    }
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a replacement";
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"party.csv"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignOwnerTest, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Target { None, Writable, ReadOnly, Fifo };

struct FolderCase {
    const char* name;
    mode_t folderMode;
    Target target;
    bool writtenInPlace;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

const FolderCase kFolderCases[] = {
    {"LockedFolderWritableTargetIsWrittenInPlace", 0555, Target::Writable, true},
    {"LockedFolderMissingTargetIsRefused", 0555, Target::None, false},
    {"LockedFolderReadOnlyTargetIsRefused", 0555, Target::ReadOnly, false},
    {"LockedFolderFifoIsRefusedWithoutWaiting", 0555, Target::Fifo, false},
    {"ReadOnlyTargetInWritableFolderIsRefused", 0755, Target::ReadOnly, false},
};

// The folder and its target belong to the user the writer runs as: the one
// running the test, or nobody when that is root, for whom no permission holds.
class FolderPermissionTest : public TempDirTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        folder_.emplace(dir_, "folder");
        target_ = folder_->Path() / "party.csv";
        switch (GetParam().target) {
        case Target::None:
            break;
        case Target::Writable:
        case Target::ReadOnly:
            folder_->AddFile("party.csv", "old contents, longer than the new ones",
                             GetParam().target == Target::Writable ? 0644 : 0444);
            break;
        case Target::Fifo:
            folder_->AddFifo("party.csv");
            break;
        }
        folder_->SetMode(GetParam().folderMode);
    }
    void TearDown() override {
        folder_.reset();
        TempDirTest::TearDown();
    }

    std::optional<test_support::NobodysFolder> folder_;
    fs::path target_;
};

TEST_P(FolderPermissionTest, WritesInPlaceOnlyAnExistingFileItMayWrite) {
    const FolderCase& c = GetParam();
    struct stat targetBefore {};
    const bool existed = ::lstat(target_.c_str(), &targetBefore) == 0;
    const std::string bytesBefore = S_ISREG(targetBefore.st_mode) ? ReadFileBytes(target_) : "";
    const auto folderBefore = FolderTime(folder_->Path());
    const std::vector<std::string> entriesBefore = FolderEntries(folder_->Path());
    {
        test_support::ActAsNobody nobody;
        if (!nobody.Ok()) GTEST_SKIP() << "runs as root and cannot act as nobody: no permission would apply";
        dlg::TextFileWriter file;
        ASSERT_EQ(file.Create(target_.string()), c.writtenInPlace);
        if (c.writtenInPlace) {
            file.WriteString("1,2\n");
            file.Flush();
            EXPECT_EQ(ReadFileBytes(target_), "1,2\r\n") << "in place, each flush reaches the file at once";
            file.WriteString("a\n");
            file.Commit();
        }
    }
    struct stat targetAfter {};
    EXPECT_EQ(::lstat(target_.c_str(), &targetAfter) == 0, existed);
    if (c.writtenInPlace) {
        EXPECT_EQ(ReadFileBytes(target_), "1,2\r\na\r\n");
        EXPECT_EQ(targetAfter.st_ino, targetBefore.st_ino) << "the same file, not a replacement";
        EXPECT_EQ(targetAfter.st_mode, targetBefore.st_mode);
    } else if (existed) {
        EXPECT_EQ(targetAfter.st_mode, targetBefore.st_mode);
        if (S_ISREG(targetAfter.st_mode)) {
            EXPECT_EQ(ReadFileBytes(target_), bytesBefore);
        }
    }
    EXPECT_EQ(FolderEntries(folder_->Path()), entriesBefore);
    EXPECT_EQ(FolderTime(folder_->Path()), folderBefore)
        << "no file was made or removed in the folder, not even for a moment";
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderPermissionTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In place there is no old file to fall back on: unlike the replacing writer, a
// writer dropped before Commit leaves the target holding what was flushed.
TEST_F(TextFileWriterTest, InPlaceWriterDroppedBeforeCommitLeavesWhatWasFlushed) {
    test_support::NobodysFolder folder(dir_, "folder");
    const fs::path target = folder.AddFile("party.csv", "old contents, longer than the new ones", 0644);
    folder.SetMode(0555);
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    {
        test_support::ActAsNobody nobody;
        if (!nobody.Ok()) GTEST_SKIP() << "runs as root and cannot act as nobody: no permission would apply";
        dlg::TextFileWriter file;
        ASSERT_TRUE(file.Create(target.string()));
        file.WriteString("1,2\n");
        file.Flush();
        file.WriteString("a\n");
    }
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\n") << "the flushed bytes, without the queued ones";
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a replacement";
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"party.csv"});
}

}  // namespace
