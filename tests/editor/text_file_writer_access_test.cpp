// Who may reach what the replacing writer saves: another user gets nothing
// of a private file's save, not even through a handle opened the moment the
// new file appears; the replacement keeps the old file's access list and
// extended attributes; and where it cannot, the file is written in place.
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/acl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor_fixture.h"
#include "platform/dlg/text_file_writer.h"
#include "tests/support/files.h"
#include "tests/support/nobody.h"

namespace fs = std::filesystem;

namespace {

std::atomic<bool> refuseAccessLists{false};

}  // namespace

// No file system here lets a saver read an access list that it then cannot
// set on a new file in the same folder. So this executable brings its own
// acl_set_fd, which the linker takes over libacl's. It fails while a test
// asks it to and otherwise hands over to libacl's own, found by dlsym.
extern "C" int acl_set_fd(int fd, acl_t acl) {
    if (refuseAccessLists.load()) {
        errno = EPERM;
        return -1;
    }
    using SetFd = int (*)(int, acl_t);
    static const auto libacl = reinterpret_cast<SetFd>(::dlsym(RTLD_NEXT, "acl_set_fd"));
    if (libacl == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return libacl(fd, acl);
}

namespace {

using test_support::FolderEntries;
using test_support::ReadFileBytes;

// A user (nobody) who watches a folder and opens each new name in it as soon
// as it appears, for reading, and keeps the handle. It runs in a child
// process, since a change of user changes every thread of a process.
class NewNameWatcher {
public:
    // What the watcher got since the last Collect.
    struct Catch {
        int created = 0;          // names that appeared
        int opened = 0;           // of these, names it could open
        long long bytesRead = 0;  // read through its handles, each from the start
    };

    explicit NewNameWatcher(const fs::path& folder) {
        int commands[2];
        int replies[2];
        if (::pipe2(commands, O_CLOEXEC) != 0) return;
        if (::pipe2(replies, O_CLOEXEC) != 0) {
            ::close(commands[0]);
            ::close(commands[1]);
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::close(commands[1]);
            ::close(replies[0]);
            Watch(folder.c_str(), commands[0], replies[1]);
        }
        ::close(commands[0]);
        ::close(replies[1]);
        commands_ = commands[1];
        replies_ = replies[0];
        char ready = 0;
        ok_ = child_ > 0 && Receive(&ready, sizeof ready);
    }

    ~NewNameWatcher() {
        // The child ends when its command pipe closes.
        if (commands_ >= 0) ::close(commands_);
        if (replies_ >= 0) ::close(replies_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }

    NewNameWatcher(const NewNameWatcher&) = delete;
    NewNameWatcher& operator=(const NewNameWatcher&) = delete;

    bool Ok() const { return ok_; }

    // Reads through every handle the watcher holds, then closes them. Empty
    // when the child does not answer.
    std::optional<Catch> Collect() {
        const char command = 'c';
        Catch got;
        if (::write(commands_, &command, 1) != 1 || !Receive(&got, sizeof got)) return std::nullopt;
        return got;
    }

private:
    // Waits for the child's answer; the deadline only guards against a hang.
    bool Receive(void* data, size_t size) {
        auto* bytes = static_cast<char*>(data);
        while (size > 0) {
            pollfd reply{replies_, POLLIN, 0};
            if (::poll(&reply, 1, 60'000) != 1) return false;
            const ssize_t n = ::read(replies_, bytes, size);
            if (n <= 0) return false;
            bytes += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // The child: system calls only, no allocation, and it never returns.
    [[noreturn]] static void Watch(const char* folder, int commands, int replies) {
        if (!test_support::BecomeNobodyForGood()) ::_exit(2);
        const int dir = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (dir < 0 || watch < 0 || ::inotify_add_watch(watch, folder, IN_CREATE) < 0) ::_exit(3);
        const char ready = 1;
        if (::write(replies, &ready, 1) != 1) ::_exit(4);

        constexpr int kMaxHandles = 256;
        int handles[kMaxHandles];
        int held = 0;
        Catch got;
        alignas(inotify_event) char events[4096];
        for (;;) {
            pollfd fds[2] = {{watch, POLLIN, 0}, {commands, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                ::_exit(5);
            }
            // A name made before a command was sent is queued by then, so the
            // queue is always emptied first.
            ssize_t n;
            while ((n = ::read(watch, events, sizeof events)) > 0) {
                for (char* p = events; p < events + n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    if (event->len > 0) {
                        ++got.created;
                        const int fd =
                            ::openat(dir, event->name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
                        if (fd >= 0) {
                            ++got.opened;
                            if (held < kMaxHandles) {
                                handles[held++] = fd;
                            } else {
                                ::close(fd);
                            }
                        }
                    }
                    p += sizeof(inotify_event) + event->len;
                }
            }
            if ((fds[1].revents & (POLLIN | POLLHUP)) == 0) continue;
            char command;
            if (::read(commands, &command, 1) != 1) ::_exit(0);
            for (int i = 0; i < held; ++i) {
                char buffer[4096];
                off_t offset = 0;
                ssize_t r;
                while ((r = ::pread(handles[i], buffer, sizeof buffer, offset)) > 0) {
                    got.bytesRead += r;
                    offset += r;
                }
                ::close(handles[i]);
            }
            held = 0;
            if (::write(replies, &got, sizeof got) != sizeof got) ::_exit(6);
            got = Catch{};
        }
    }

    pid_t child_ = -1;
    int commands_ = -1;
    int replies_ = -1;
    bool ok_ = false;
};

// Sets the umask for the object's life.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// Every extended attribute of path as the test (root, or the user) sees it,
// the access list included: name to value.
std::map<std::string, std::string> Attributes(const fs::path& path) {
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
    EXPECT_GE(length, 0) << path << ": " << std::strerror(errno);
    for (size_t at = 0; length > 0 && at < static_cast<size_t>(length); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(65536, '\0');
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        EXPECT_GE(size, 0) << path << " " << name << ": " << std::strerror(errno);
        value.resize(size > 0 ? static_cast<size_t>(size) : 0);
        attributes[name] = value;
    }
    return attributes;
}

struct AclDeleter {
    void operator()(void* p) const { ::acl_free(p); }
};

// The file's access list in the long text form; its mode's three classes
// when it has none of its own.
std::string AccessListText(const fs::path& path) {
    const std::unique_ptr<std::remove_pointer_t<acl_t>, AclDeleter> acl(
        ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!acl) return std::string("no access list: ") + std::strerror(errno);
    const std::unique_ptr<char, AclDeleter> text(::acl_to_text(acl.get(), nullptr));
    return text ? text.get() : "unprintable";
}

// Sets an access list of type on path from text; the reason when it cannot.
std::string SetAccessList(const fs::path& path, acl_type_t type, const char* text) {
    const std::unique_ptr<std::remove_pointer_t<acl_t>, AclDeleter> acl(::acl_from_text(text));
    if (!acl) return std::string("bad access list ") + text;
    if (::acl_set_file(path.c_str(), type, acl.get()) != 0) {
        return "cannot set an access list on " + path.string() + ": " + std::strerror(errno);
    }
    return "";
}

struct Attribute {
    std::string name;
    std::string value;
};

// Gives path the attributes; the reason when it cannot.
std::string SetAttributes(const fs::path& path, const std::vector<Attribute>& attributes) {
    for (const Attribute& a : attributes) {
        if (::setxattr(path.c_str(), a.name.c_str(), a.value.data(), a.value.size(), 0) != 0) {
            return "cannot set " + a.name + " on " + path.string() + ": " + std::strerror(errno);
        }
    }
    return "";
}

// Gives path an access list (none: the mode alone) and the attributes; the
// reason when it cannot, for the test to skip.
std::string GiveAccessListAndAttributes(const fs::path& path, const char* accessList,
                                        const std::vector<Attribute>& attributes) {
    if (accessList) {
        const std::string reason = SetAccessList(path, ACL_TYPE_ACCESS, accessList);
        if (!reason.empty()) return reason;
    }
    return SetAttributes(path, attributes);
}

// Root saves its private file (0600) in a folder that nobody may read and pass
// through but not write in. The new file for each save appears beside the
// target, and nobody tries to open it at once. Once open, a handle reads
// whatever the file holds later, so nobody must never get one. The usual umask
// (022) is set, under which a plain create makes a file others may read. A
// folder's default access list may let nobody into every new file, and the
// old file has no such list.
struct WatchedFolderCase {
    const char* name;
    const char* folderDefault;
};

void PrintTo(const WatchedFolderCase& c, std::ostream* os) {
    *os << c.name;
}

const WatchedFolderCase kWatchedFolderCases[] = {
    {"PlainFolder", nullptr},
    {"DefaultAccessListLetsNobodyIn", "u::rwx,u:nobody:rw-,g::r-x,m::rwx,o::r-x"},
};

class NewFileWatchedByNobodyTest : public TempDirTest,
                                   public ::testing::WithParamInterface<WatchedFolderCase> {};

TEST_P(NewFileWatchedByNobodyTest, UserWhoOpensTheNewFileAtItsCreationReadsNothingOfAPrivateSave) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can keep a file from another user and watch as that user";
    const ScopedUmask umask(022);
    ASSERT_EQ(::chmod(dir_.c_str(), 0711), 0);
    const fs::path folder = dir_ / "folder";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const fs::path target = folder / "party.csv";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    if (GetParam().folderDefault) {
        const std::string skip = SetAccessList(folder, ACL_TYPE_DEFAULT, GetParam().folderDefault);
        if (!skip.empty()) GTEST_SKIP() << skip;
    }

    NewNameWatcher watcher(folder);
    ASSERT_TRUE(watcher.Ok()) << "the watcher could not become nobody and watch " << folder;
    constexpr int kRounds = 300;
    int created = 0;
    int opened = 0;
    int readSaves = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            dlg::TextFileWriter file;
            ASSERT_TRUE(file.Create(target.string()));
            file.WriteString("1,2\n");
            file.Commit();
        }
        const std::optional<NewNameWatcher::Catch> got = watcher.Collect();
        ASSERT_TRUE(got) << "the watcher stopped answering";
        created += got->created;
        opened += got->opened;
        if (got->bytesRead > 0) ++readSaves;
    }
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\n");
    EXPECT_GE(created, kRounds) << "the watcher saw fewer new files than there were saves";
    EXPECT_EQ(readSaves, 0) << "saves that nobody read through a handle, of " << kRounds;
    EXPECT_EQ(opened, 0) << "new files that nobody opened, of " << created;
}

INSTANTIATE_TEST_SUITE_P(Folders, NewFileWatchedByNobodyTest, ::testing::ValuesIn(kWatchedFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Users and groups that exist nowhere else here, named in access lists.
const char* const kAccessList = "u::rw-,u:54321:---,u:54322:rw-,g::r--,g:54321:rw-,m::rw-,o::r--";
// An attribute value of any bytes: NULs, a high byte, no terminator.
const std::string kBinaryValue("\0party\0\xff", 8);

// A party file with an access list or attributes of its own, in a folder of
// its owner (nobody when run as root). The saver is the owner, or root where
// only root can keep what the file has.
struct KeepCase {
    const char* name;
    const char* rootSaves;      // why only root: the reason to skip elsewhere
    const char* accessList;     // none: the mode alone
    const char* folderDefault;  // the folder's default access list, if any
    mode_t setIdBits;
    std::vector<Attribute> attributes;
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

const KeepCase kKeepCases[] = {
    {"StrangerShutOutAnotherUserAndGroupMayWrite",
     nullptr,
     kAccessList,
     nullptr,
     0,
     {{"user.party", kBinaryValue}}},
    // A new file takes the folder's default access list; the old file had none.
    {"NoAccessListInAFolderWithADefaultOne",
     nullptr,
     nullptr,
     "u::rwx,u:54321:rw-,g::r-x,m::rwx,o::---",
     0,
     {}},
    // A change of owner clears these bits, and setting an access list may too.
    {"SetIdBitsBesideAnAccessList",
     "a write by anyone but root clears the set-user-id bit",
     "u::rwx,u:54321:---,g::rwx,m::rwx,o::---",
     nullptr,
     06000,
     {}},
    {"TrustedAndSecurityAttributes",
     "only root may set trusted and security attributes",
     nullptr,
     nullptr,
     0,
     {{"trusted.party", kBinaryValue}, {"security.party", kBinaryValue}, {"user.party", "x"}}},
};

class ReplacementKeepsTest : public TempDirTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(ReplacementKeepsTest, AccessListAndAttributesByteForByte) {
    const KeepCase& c = GetParam();
    if (c.rootSaves && ::geteuid() != 0) GTEST_SKIP() << c.rootSaves;
    test_support::NobodysFolder folder(dir_, "folder");
    const fs::path target = folder.AddFile("party.csv", "old", 0640);
    std::string skip = GiveAccessListAndAttributes(target, c.accessList, c.attributes);
    if (skip.empty() && c.folderDefault)
        skip = SetAccessList(folder.Path(), ACL_TYPE_DEFAULT, c.folderDefault);
    if (!skip.empty()) GTEST_SKIP() << skip;
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    ASSERT_EQ(::chmod(target.c_str(), (before.st_mode & 0777) | c.setIdBits), 0);
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    const std::map<std::string, std::string> attributesBefore = Attributes(target);
    const std::string accessListBefore = AccessListText(target);
    {
        std::optional<test_support::ActAsNobody> owner;
        if (!c.rootSaves) owner.emplace();
        ASSERT_TRUE(!owner || owner->Ok());
        dlg::TextFileWriter file;
        ASSERT_TRUE(file.Create(target.string()));
        file.WriteString("1,2\n");
        file.Commit();
    }
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\n");
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(AccessListText(target), accessListBefore);
    EXPECT_EQ(Attributes(target), attributesBefore);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"party.csv"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacementKeepsTest, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Something of the old file that a new file cannot take. The saver is the
// file's owner (nobody when run as root), in its own folder.
struct InPlaceCase {
    const char* name;
    const char* needsRoot;  // why: the reason to skip elsewhere
    const char* accessList;
    std::vector<Attribute> attributes;  // set by the test (root where it runs as root)
    bool refuseAccessLists;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

const InPlaceCase kInPlaceCases[] = {
    {"AccessListTheNewFileRefuses", nullptr, kAccessList, {{"user.party", kBinaryValue}}, true},
    // Anyone sees security attributes, but only root may set them.
    {"SecurityAttributeTheSaverMayNotSet",
     "only root may give a file a security attribute",
     nullptr,
     {{"security.party", kBinaryValue}},
     false},
};

class CarriedOverOrInPlaceTest : public TempDirTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(CarriedOverOrInPlaceTest, WhatANewFileCannotTakeIsWrittenInPlace) {
    const InPlaceCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << c.needsRoot;
    test_support::NobodysFolder folder(dir_, "folder");
    const fs::path target = folder.AddFile("party.csv", "old contents, longer than the new ones", 0644);
    const std::string skip = GiveAccessListAndAttributes(target, c.accessList, c.attributes);
    if (!skip.empty()) GTEST_SKIP() << skip;
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    const std::map<std::string, std::string> attributesBefore = Attributes(target);
    {
        test_support::ActAsNobody owner;
        ASSERT_TRUE(owner.Ok());
        refuseAccessLists.store(c.refuseAccessLists);
        dlg::TextFileWriter file;
        const bool created = file.Create(target.string());
        refuseAccessLists.store(false);
        ASSERT_TRUE(created);
        file.WriteString("1,2\n");
        file.Commit();
    }
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(ReadFileBytes(target), "1,2\r\n");
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Attributes(target), attributesBefore);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"party.csv"});
}

INSTANTIATE_TEST_SUITE_P(Cases, CarriedOverOrInPlaceTest, ::testing::ValuesIn(kInPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
