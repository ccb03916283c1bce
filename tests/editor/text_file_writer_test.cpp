// The layer's replacing text-file writer on its own: what the replacement
// keeps of the file it replaces, that nothing is left behind or replaced
// unless the writer commits, what it never replaces (also while a racer swaps
// a FIFO in), how it walks a path, what it refuses in a shared sticky folder,
// and the in-place write where the folder takes no new file or a new file
// would not be the same file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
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
        std::string entry = name + " mode " + std::to_string(st.st_mode) + " inode " +
                            std::to_string(st.st_ino) + " device " + std::to_string(st.st_rdev) + " size " +
                            std::to_string(st.st_size);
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
         if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
             return Failed("a device node", path);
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

// The writer walks paths itself, one name at a time; it must reach the file
// the kernel's own walk reaches, and refuse where the kernel's walk fails. Each
// case starts in the test's folder (the working folder), which holds
// real/party.csv and the folder real/deep. The file each case names is
// checked against the system's own walks too.
struct WalkCase {
    const char* name;
    void (*make)();
    const char* path;
    const char* written;  // the file the save writes; none: refused
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

// A chain l0 -> l1 -> ... of count links, the last one to real/party.csv.
void MakeLinkChain(int count) {
    for (int i = 0; i < count; ++i) {
        const std::string next = i + 1 < count ? "l" + std::to_string(i + 1) : "real/party.csv";
        fs::create_symlink(next, "l" + std::to_string(i));
    }
}

const WalkCase kWalkCases[] = {
    {"LinkToALink",
     [] {
         fs::create_symlink("b.csv", "a.csv");
         fs::create_symlink("real/party.csv", "b.csv");
     },
     "a.csv", "real/party.csv"},
    {"RelativeLinkUpAFolder",
     [] {
         fs::create_directory("sub");
         fs::create_symlink("../real/party.csv", "sub/link.csv");
     },
     "sub/link.csv", "real/party.csv"},
    {"AbsoluteLink", [] { fs::create_symlink(fs::current_path() / "real" / "party.csv", "link.csv"); },
     "link.csv", "real/party.csv"},
    {"DotDotAfterALinkedFolderLeavesWhereTheLinkLeads", [] { fs::create_symlink("real/deep", "jump"); },
     "jump/../party.csv", "real/party.csv"},
    {"NewFileInALinkedFolder", [] { fs::create_symlink("real/deep", "jump"); }, "jump/new.csv",
     "real/deep/new.csv"},
    {"DotsAndDoubledSlashes", [] {}, ".//real/./deep/..//party.csv", "real/party.csv"},
    {"FortyLinks", [] { MakeLinkChain(40); }, "l0", "real/party.csv"},
    {"FortyOneLinks", [] { MakeLinkChain(41); }, "l0", nullptr},
    {"SlashAfterALinkToAFile", [] { fs::create_symlink("real/party.csv", "link.csv"); }, "link.csv/",
     nullptr},
    {"LinkToAFileEndingInASlash", [] { fs::create_symlink("real/party.csv/", "link.csv"); }, "link.csv",
     nullptr},
    {"FileOnTheWay", [] {}, "real/party.csv/new.csv", nullptr},
};

class PathWalkTest : public TempDirTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PathWalkTest, ReachesTheFileTheKernelReaches) {
    const WalkCase& c = GetParam();
    fs::create_directories(dir_ / "real" / "deep");
    std::ofstream(dir_ / "real" / "party.csv") << "old";
    c.make();
    // Everything but real/ stays exactly as it was: links are never replaced.
    auto others = [this] {
        std::vector<std::string> entries = DescribeEntries(dir_);
        std::erase_if(entries, [](const std::string& entry) { return entry.starts_with("real "); });
        return entries;
    };
    const std::vector<std::string> othersBefore = others();
    const std::vector<std::string> realBefore = DescribeEntries(dir_ / "real");

    dlg::TextFileWriter file;
    ASSERT_EQ(file.Create(c.path), c.written != nullptr);
    file.WriteString("1,2\n");
    file.Commit();

    EXPECT_EQ(others(), othersBefore);
    // The system's walks of the path, now that the file is there: the C
    // library's (links resolved by readlink, name by name) and the kernel's
    // (a stat that follows links).
    std::error_code walkError;
    const fs::path walked = fs::canonical(c.path, walkError);
    struct stat reached {};
    const bool kernelReached = ::stat(c.path, &reached) == 0;
    const int kernelError = kernelReached ? 0 : errno;
    if (c.written) {
        EXPECT_EQ(ReadFileBytes(dir_ / c.written), "1,2\r\n");
        EXPECT_FALSE(walkError) << walkError.message();
        EXPECT_EQ(walked, fs::canonical(dir_ / c.written));
        struct stat written {};
        ASSERT_EQ(::lstat((dir_ / c.written).c_str(), &written), 0);
        ASSERT_TRUE(kernelReached) << std::strerror(kernelError);
        EXPECT_TRUE(reached.st_dev == written.st_dev && reached.st_ino == written.st_ino)
            << "the kernel's walk reaches another file";
    } else {
        EXPECT_TRUE(walkError) << "the C library's walk reaches " << walked;
        EXPECT_FALSE(kernelReached) << "the kernel's walk reaches a file";
        EXPECT_EQ(DescribeEntries(dir_ / "real"), realBefore);
        EXPECT_EQ(ReadFileBytes(dir_ / "real" / "party.csv"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathWalkTest, ::testing::ValuesIn(kWalkCases),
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

// The contents of each regular file in folder. Nothing else is opened: a
// FIFO would hold the read.
std::vector<std::string> RegularFileContents(const fs::path& folder) {
    std::vector<std::string> contents;
    for (const std::string& name : FolderEntries(folder)) {
        struct stat st {};
        if (::lstat((folder / name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            contents.push_back(ReadFileBytes(folder / name));
        }
    }
    return contents;
}

// The writer's hidden names for a new file beside target that are still in
// its folder.
std::vector<std::string> HiddenNewFiles(const fs::path& target) {
    std::vector<std::string> names;
    const std::string prefix = "." + target.filename().string() + ".";
    for (const std::string& name : FolderEntries(target.parent_path())) {
        if (name.starts_with(prefix) && name.ends_with(".new")) names.push_back(name);
    }
    return names;
}

// A racer keeps exchanging a FIFO with whatever holds the target's name, so
// the FIFO comes and goes there all through each save. An exchange never
// removes a name: the FIFO keeps its second name (keep.fifo) and one in the
// round's folder, at the target or at swap.fifo, unless the save itself
// replaced it. That must never happen; the save may succeed or fail. Nor may
// the user's file be lost: after a failed save the old contents, after a
// committed one the new, are still in the folder under some name. What the
// writer had to keep under its hidden name is named on standard error.
TEST_F(TextFileWriterTest, FifoSwappedInDuringTheSaveIsNeverReplaced) {
    // A sync costs nothing on a memory file system, which keeps the rounds
    // cheap; the race is the same on any file system.
    const fs::path memory = "/dev/shm";
    const test_support::TempDir race(
        "writer-race", ::access(memory.c_str(), W_OK | X_OK) == 0 ? memory : fs::temp_directory_path());
    const fs::path dir = race.Path();
    std::ofstream(dir / "a") << "a";
    std::ofstream(dir / "b") << "b";
    if (::renameat2(AT_FDCWD, (dir / "a").c_str(), AT_FDCWD, (dir / "b").c_str(), RENAME_EXCHANGE) != 0) {
        GTEST_SKIP() << "the racer needs a file system that exchanges two names: " << std::strerror(errno);
    }
    const fs::path fifo = dir / "keep.fifo";
    ASSERT_EQ(MakeFifo(fifo), "");
    constexpr int kRounds = 200;
    int replaced = 0;
    int committed = 0;
    int lost = 0;
    int kept = 0;
    int unreported = 0;
    std::string firstUnreported;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path folder = dir / ("round" + std::to_string(round));
        fs::create_directory(folder);
        const fs::path target = folder / "party.csv";
        const fs::path swap = folder / "swap.fifo";
        std::ofstream(target) << "old";
        fs::create_hard_link(fifo, swap);

        std::atomic<bool> stop{false};
        std::atomic<bool> started{false};
        std::thread racer([&] {
            while (!stop.load()) {
                ::renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
                started.store(true);
            }
        });
        while (!started.load()) {
        }
        bool saved = false;
        testing::internal::CaptureStderr();
        {
            dlg::TextFileWriter file;
            if (file.Create(target.string())) {
                file.WriteString("1,2\n");
                try {
                    file.Commit();
                    saved = true;
                } catch (const dlg::FileError&) {
                }
            }
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        stop.store(true);
        racer.join();
        committed += saved ? 1 : 0;

        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        if (st.st_nlink != 2) ++replaced;
        if (std::ranges::count(RegularFileContents(folder), saved ? "1,2\r\n" : "old") == 0) ++lost;
        for (const std::string& name : HiddenNewFiles(target)) {
            ++kept;
            const std::string line = " kept at " + (fs::canonical(folder) / name).string() + "\n";
            if (errors.find(line) == std::string::npos && unreported++ == 0) {
                firstUnreported = name + ", standard error:\n" + errors;
            }
        }
        fs::remove_all(folder);
    }
    EXPECT_EQ(replaced, 0) << "saves that replaced the FIFO, of " << kRounds;
    EXPECT_EQ(lost, 0) << "saves after which the user's contents were nowhere, of " << kRounds;
    EXPECT_EQ(unreported, 0) << "files kept under a hidden name without a word, of " << kept
                             << "; the first: " << firstUnreported;
    // Both outcomes occur, so the racer did meet the saves.
    EXPECT_GT(committed, 0);
    EXPECT_LT(committed, kRounds);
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

// What another user, or the saver, or the folder's owner has put in a shared
// sticky folder (mode 01777, as /tmp) at the name the saver chooses. A hard
// link has no owner of its own: it is the saver's file, or the saver's link,
// under a second name that anyone may have made where the kernel lets them.
enum class Planted { LinkToFile, LinkToFolder, File, Fifo, HardLinkToFile, HardLinkToLink };

constexpr uid_t kRoot = 0;
constexpr uid_t kStranger = 54321;  // a third user, who owns nothing else here

struct SharedFolderCase {
    const char* name;
    uid_t folderOwner;
    Planted planted;
    uid_t plantedBy;
    bool written;  // else refused, with nothing changed
};

void PrintTo(const SharedFolderCase& c, std::ostream* os) {
    *os << c.name;
}

// The saver is root, whom no permission stops: only the writer's own rule
// stands between a planted link and the saver's files.
const SharedFolderCase kSharedFolderCases[] = {
    {"NobodysLinkInRootsFolderToRootsPrivateFile", kRoot, Planted::LinkToFile, test_support::kNobody, false},
    {"ThirdUsersLink", test_support::kNobody, Planted::LinkToFile, kStranger, false},
    {"SaversOwnLink", test_support::kNobody, Planted::LinkToFile, kRoot, true},
    {"FolderOwnersLink", test_support::kNobody, Planted::LinkToFile, test_support::kNobody, true},
    {"NobodysLinkToAFolderOnTheWay", kRoot, Planted::LinkToFolder, test_support::kNobody, false},
    {"FolderOwnersLinkToAFolderOnTheWay", test_support::kNobody, Planted::LinkToFolder, test_support::kNobody,
     true},
    {"AnotherUsersFile", kRoot, Planted::File, test_support::kNobody, false},
    {"FolderOwnersFile", test_support::kNobody, Planted::File, test_support::kNobody, true},
    {"AnotherUsersFifo", kRoot, Planted::Fifo, test_support::kNobody, false},
    {"HardLinkToSaversPrivateFile", test_support::kNobody, Planted::HardLinkToFile, kRoot, false},
    {"HardLinkToSaversOwnLink", test_support::kNobody, Planted::HardLinkToLink, kRoot, false},
};

class SharedStickyFolderTest : public TempDirTest, public ::testing::WithParamInterface<SharedFolderCase> {};

TEST_P(SharedStickyFolderTest, UsesOnlyWhatTheSaverOrTheFolderOwnerPutThere) {
    const SharedFolderCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give links and files to owners of its choosing";
    // The saver's private file outside the shared folder, which links aim at.
    const fs::path outside = dir_ / "outside";
    fs::create_directory(outside);
    const fs::path privateFile = outside / "party.csv";
    std::ofstream(privateFile) << "private";
    ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);

    fs::path planted = shared / "party.csv";
    fs::path saved = planted;        // the path the saver chooses
    fs::path reached = privateFile;  // the file a save there would write
    switch (c.planted) {
        case Planted::LinkToFile:
            fs::create_symlink(privateFile, planted);
            break;
        case Planted::LinkToFolder:
            planted = shared / "box";
            fs::create_symlink(outside, planted);
            saved = planted / "party.csv";
            break;
        case Planted::File:
            std::ofstream(planted) << "theirs";
            ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
            reached = planted;
            break;
        case Planted::Fifo:
            ASSERT_EQ(MakeFifo(planted), "");
            reached = planted;
            break;
        case Planted::HardLinkToFile:
            fs::create_hard_link(privateFile, planted);
            break;
        case Planted::HardLinkToLink:
            // A hard link to a link names the link itself, not what it points at.
            fs::create_symlink(privateFile, outside / "link.csv");
            fs::create_hard_link(outside / "link.csv", planted);
            ASSERT_TRUE(fs::is_symlink(planted));
            break;
    }
    ASSERT_EQ(::lchown(planted.c_str(), c.plantedBy, c.plantedBy), 0);
    const std::vector<std::string> sharedBefore = DescribeEntries(shared);
    const std::vector<std::string> outsideBefore = DescribeEntries(outside);
    const auto sharedTime = FolderTime(shared);
    const auto outsideTime = FolderTime(outside);

    dlg::TextFileWriter file;
    EXPECT_EQ(file.Create(saved.string()), c.written);
    file.WriteString("1,2\n");
    file.Commit();

    if (c.written) {
        EXPECT_EQ(ReadFileBytes(reached), "1,2\r\n");
        struct stat st {};
        ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.plantedBy) << "a link stays a link, a file keeps its owner";
    } else {
        EXPECT_EQ(DescribeEntries(shared), sharedBefore);
        EXPECT_EQ(DescribeEntries(outside), outsideBefore);
        EXPECT_EQ(FolderTime(shared), sharedTime);
        EXPECT_EQ(FolderTime(outside), outsideTime);
        EXPECT_EQ(ReadFileBytes(privateFile), "private");
        if (c.planted == Planted::File) {
            EXPECT_EQ(ReadFileBytes(planted), "theirs");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedStickyFolderTest, ::testing::ValuesIn(kSharedFolderCases),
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
