// Where the channel lives, that an unsafe place is never used, and that the
// receiver and the finder fall back to the same private folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winmsg/channel.h"
#include "platform/winmsg/winmsg.h"
#include "tests/support/nobody.h"
#include "tests/winmsg/channel_test_support.h"

namespace {

using winmsg_test::Child;
using winmsg_test::ScopedRuntimeDir;

// Every handler here returns this value, so a sender's result of 55 proves its message reached the
// receiver and was served.
constexpr int64_t kServed = 55;

TEST(ChannelDirectoryTest, CreatedPrivateUnderTheRuntimeDirectoryWhateverTheUmask) {
    ScopedRuntimeDir runtime;
    // With umask 0 nothing is masked off, so a 0700 result shows ChannelDirectory sets the mode
    // itself.
    const mode_t previous = ::umask(0);
    const std::string dir = winmsg::ChannelDirectory();
    ::umask(previous);

    EXPECT_EQ(dir, runtime.Channel());
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 07777 takes in the setuid, setgid and sticky bits as well as the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(ChannelDirectoryTest, FallsBackToTmpPerUserWhenNoRuntimeDirectoryIsSet) {
    const std::string expected = "/tmp/kitwin-" + std::to_string(::geteuid());
    // Unset and empty are both tried; each must give /tmp/kitwin- followed by the effective user
    // id.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value == nullptr) {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        }
        EXPECT_EQ(winmsg::ChannelDirectory(), expected) << "XDG_RUNTIME_DIR " << (value ? "empty" : "unset");
    }
    ::unsetenv("XDG_RUNTIME_DIR");
}

// Points HOME at a fresh folder for the lifetime of the object.
class ScopedHome {
public:
    ScopedHome() : dir_("HOME", "winmsg-home", "/tmp") {}

    std::string Path() const { return dir_.Path().string(); }
    std::string Channel() const { return Path() + "/.cache/kitwin"; }

private:
    test_support::ScopedEnvFolder dir_;
};

TEST(ChannelDirectoryTest, CandidatesAreRuntimeThenTmpThenHome) {
    ::unsetenv("XDG_RUNTIME_DIR");  // the run's own would come back once the one below goes
    // HOME points at a fresh folder, so the last candidate is known in advance.
    ScopedHome home;
    const std::string tmp = "/tmp/kitwin-" + std::to_string(::geteuid());
    {
        ScopedRuntimeDir runtime;
        EXPECT_EQ(winmsg::ChannelDirectoryCandidates(),
                  (std::vector<std::string>{runtime.Channel(), tmp, home.Channel()}));
    }
    EXPECT_EQ(winmsg::ChannelDirectoryCandidates(), (std::vector<std::string>{tmp, home.Channel()}));

    // A home without .cache yet: the fallback is still made, private.
    EXPECT_EQ(winmsg::ChannelDirectory({home.Channel()}), home.Channel());
    // ChannelDirectory made .cache as well as kitwin under the fresh home, and kitwin must be
    // private.
    struct stat st {};
    ASSERT_EQ(::lstat(home.Channel().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A runtime folder that is gone (a stale XDG_RUNTIME_DIR) is passed over, not
// made again by us; only the last fallback gets its parent made.
TEST(ChannelDirectoryTest, MissingRuntimeFolderIsNotMade) {
    ScopedHome home;
    // This folder is never created, so its kitwin cannot be made; the resolver must move on to the
    // home fallback and record why.
    const std::string runtime = home.Path() + "/run-user-gone";
    std::string refusals;
    EXPECT_EQ(winmsg::detail::ResolveChannelDirectory({runtime + "/kitwin", home.Channel()}, refusals),
              home.Channel());
    EXPECT_NE(refusals.find("channel directory " + runtime + "/kitwin: cannot be created"), std::string::npos)
        << refusals;
    // The missing runtime folder was not created along the way either.
    EXPECT_FALSE(std::filesystem::exists(runtime));
}

struct UnsafeCase {
    const char* name;
    // Makes an unsafe folder under root; returns the folder to try.
    std::function<std::string(const std::string& root)> prepare;
    // What the reason must say besides the folder's name.
    const char* fault;
};

// mkdir's mode is reduced by the umask but chmod's is not, so chmod sets the exact unsafe mode.
std::string MadeWithMode(const std::string& root, mode_t mode) {
    const std::string dir = root + "/kitwin";
    ::mkdir(dir.c_str(), 0700);
    ::chmod(dir.c_str(), mode);
    return dir;
}

// Any group or other permission bits make a folder unsafe, and the reason quotes the mode in
// octal.
const UnsafeCase kUnsafeCases[] = {
    {"OpenToEveryone", [](const std::string& root) { return MadeWithMode(root, 0777); }, "(mode 0777)"},
    {"OpenToGroup", [](const std::string& root) { return MadeWithMode(root, 0750); }, "(mode 0750)"},
    {"ReadableByOthers", [](const std::string& root) { return MadeWithMode(root, 0755); }, "(mode 0755)"},
    {"SymbolicLinkToPrivateDirectory",
     [](const std::string& root) {
         const std::string dir = root + "/kitwin";
         const std::string target = dir + "-target";
         ::mkdir(target.c_str(), 0700);
         ::symlink(target.c_str(), dir.c_str());
         return dir;
     },
     "is a symbolic link"},
    {"RegularFile",
     [](const std::string& root) {
         const std::string dir = root + "/kitwin";
         if (FILE* f = std::fopen(dir.c_str(), "w")) std::fclose(f);
         ::chmod(dir.c_str(), 0600);
         return dir;
     },
     "is not a directory"},
    // Root gives a folder away; anyone else meets a folder of root's, "/".
    {"OwnedByAnotherUser",
     [](const std::string& root) -> std::string {
         if (::geteuid() != 0) return "/";
         const std::string dir = MadeWithMode(root, 0700);
         test_support::GiveToNobodyWhenRoot(dir);
         return dir;
     },
     "belongs to user"},
};

void PrintTo(const UnsafeCase& c, std::ostream* out) {
    *out << c.name;
}

class UnsafeDirectoryTest : public ::testing::TestWithParam<UnsafeCase> {
protected:
    void SetUp() override {
        // prepare runs first, so the unsafe folder sits under root_ next to the home made below.
        unsafe_ = GetParam().prepare(root_.Path().string());
        // A home as a user has one: there, without .cache yet.
        const std::string home = root_.Path().string() + "/home";
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        // The fallback is the home's .cache/kitwin, which does not exist yet and must be made
        // private.
        fallback_ = home + "/.cache/kitwin";
    }

    void ExpectNamesTheFault(const std::string& reason) const {
        // The reason names the folder as "channel directory <path>: " and then the case's fault.
        EXPECT_NE(reason.find("channel directory " + unsafe_ + ": "), std::string::npos) << reason;
        EXPECT_NE(reason.find(GetParam().fault), std::string::npos) << reason;
    }

    // Nothing was put where the unsafe name leads.
    void ExpectNothingPutInTheUnsafeFolder() const {
        // For the link case the target is checked too; "/" is skipped since it is never empty.
        for (const std::string& dir : {unsafe_, unsafe_ + "-target"}) {
            if (dir != "/" && std::filesystem::is_directory(dir)) {
                EXPECT_TRUE(std::filesystem::is_empty(dir)) << dir;
            }
        }
    }

    // XDG_RUNTIME_DIR points at a fresh folder for each case, so the run's own runtime folder
    // plays no part.
    ScopedRuntimeDir runtime_;
    test_support::TempDir root_{"winmsg-unsafe", "/tmp"};
    std::string unsafe_;
    std::string fallback_;
};

TEST_P(UnsafeDirectoryTest, ReceiverAndSenderMeetInThePrivateFallback) {
    const std::vector<std::string> candidates = {unsafe_, fallback_};
    EXPECT_EQ(winmsg::ChannelDirectory(candidates), fallback_);

    // Receiver and finder get the same candidates: the unsafe folder first, the fallback second.
    winmsg::Receiver receiver("Olvarin", candidates);
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    // rfind at 0 checks that the socket path starts with the fallback folder.
    EXPECT_EQ(receiver.SocketPath().rfind(fallback_ + "/", 0), 0u) << receiver.SocketPath();
    ExpectNamesTheFault(receiver.Refusals());

    // The forked child has its own copy of the parent's memory and reads receiver.SocketPath()
    // from it. -1 marks a finder that found nothing or found another socket.
    Child sender([&] {
        const auto window = winmsg::FindWindow("Olvarin", candidates);
        if (!window || window->socketPath != receiver.SocketPath()) return int64_t{-1};
        return winmsg::SendCopyData(*window, 0, 100, 0, nullptr);
    });
    winmsg_test::ServeUntilReported(receiver, sender, [](const winmsg::Message&) { return kServed; });
    EXPECT_EQ(sender.Result(), kServed) << "-1: the finder did not find the receiver's socket";
    ExpectNothingPutInTheUnsafeFolder();
}

TEST_P(UnsafeDirectoryTest, WithoutASafeFolderNothingRegistersAndTheReasonNamesTheFolder) {
    const std::vector<std::string> candidates = {unsafe_};
    // An empty string means no candidate was usable.
    EXPECT_EQ(winmsg::ChannelDirectory(candidates), "");
    winmsg::Receiver receiver("Olvarin", candidates);
    EXPECT_FALSE(receiver.IsRegistered());
    EXPECT_EQ(receiver.Handle(), -1);
    ExpectNamesTheFault(receiver.Error());
    // The finder refuses the same folder, so it finds no window.
    EXPECT_FALSE(winmsg::FindWindow("Olvarin", candidates).has_value());
    ExpectNothingPutInTheUnsafeFolder();
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeDirectoryTest, ::testing::ValuesIn(kUnsafeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnsafeDirectoryTest, LiveWindowIsNotFoundOnceTheDirectoryIsOpened) {
    ScopedRuntimeDir runtime;
    // The fallback is never needed here: the runtime folder is made private and Refusals stays
    // empty.
    const std::vector<std::string> candidates = {runtime.Channel(), runtime.Root() + "/fallback"};
    winmsg::Receiver receiver("Olvarin", candidates);
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    EXPECT_TRUE(receiver.Refusals().empty()) << receiver.Refusals();
    ASSERT_TRUE(winmsg::FindWindow("Olvarin", candidates).has_value());

    // Only the folder's mode changes, and the receiver still listens inside it, yet the finder
    // then finds nothing; it judges the folder as it now stands.
    ASSERT_EQ(::chmod(runtime.Channel().c_str(), 0777), 0);
    EXPECT_FALSE(winmsg::FindWindow("Olvarin", candidates).has_value());
}

// A home deep enough that its socket paths do not fit a socket address.
TEST(ChannelDirectoryTest, FolderTooLongForASocketAddressStillServes) {
    ScopedRuntimeDir runtime;
    std::string deep = runtime.Root();
    // Each step adds a 26-byte segment until the path reaches 120 bytes. The candidate then adds
    // "/.cache/kitwin", 14 bytes more, before the socket's own name.
    while (deep.size() < 120) {
        deep += "/a-rather-long-folder-name";
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep;
    }
    const std::vector<std::string> candidates = {deep + "/.cache/kitwin"};

    winmsg::Receiver receiver("Olvarin", candidates);
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    // Longer than the 108 bytes sun_path holds on Linux, yet registering above and sending below
    // must still work.
    EXPECT_GT(receiver.SocketPath().size(), 108u);
    Child sender([&] {
        const auto window = winmsg::FindWindow("Olvarin", candidates);
        // -1 again marks a finder that found nothing.
        return window ? winmsg::SendCopyData(*window, 0, 100, 0, nullptr) : int64_t{-1};
    });
    winmsg_test::ServeUntilReported(receiver, sender, [](const winmsg::Message&) { return kServed; });
    EXPECT_EQ(sender.Result(), kServed);
}

}  // namespace
