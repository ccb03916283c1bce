// Registration under a title and finding a window by its whole title.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/winmsg/winmsg.h"
#include "tests/support/unix_socket.h"
#include "tests/winmsg/channel_test_support.h"

namespace {

using test_support::ListenOn;
using test_support::MakeStaleSocket;
using winmsg_test::ScopedRuntimeDir;

// "olvarin" in hex: the socket name of the battle program's window.
constexpr char kOlvarinKey[] = "6f6c766172696e";

// Sets a socket file's modification time, which its bind set: the order in
// which windows registered, to the nanosecond, whatever the file system clock.
void SetModified(const std::string& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class FindWindowTest : public ::testing::Test {
protected:
    ScopedRuntimeDir runtime_;
};

TEST_F(FindWindowTest, SocketIsNamedByTheLowercasedTitleAndRemovedWithTheReceiver) {
    std::string path;
    {
        winmsg::Receiver receiver("OLVARIN");
        ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
        EXPECT_TRUE(receiver.Error().empty());
        path = receiver.SocketPath();
        EXPECT_EQ(path, runtime_.Channel() + "/" + kOlvarinKey + "." + std::to_string(::getpid()));
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    EXPECT_FALSE(winmsg::FindWindow("Olvarin").has_value());
}

struct TitleCase {
    const char* name;
    const char* registered;
    const char* searched;
    bool found;
};

const TitleCase kTitleCases[] = {
    {"SameTitle", "Olvarin", "Olvarin", true},
    {"LowerCaseSearch", "Olvarin", "olvarin", true},
    {"UpperCaseSearch", "Olvarin", "OLVARIN", true},
    {"MixedCaseRegistration", "oLvArIn", "Olvarin", true},
    {"LongerTitleIsNotAMatch", "Olvarin2", "Olvarin", false},
    {"ShorterSearchIsNotAMatch", "Olvarin", "Olva", false},
    {"LongerSearchIsNotAMatch", "Olvarin", "Olvarin2", false},
    {"EmptySearch", "Olvarin", "", false},
    {"JapaneseTitle", "戦闘テスト", "戦闘テスト", true},
    {"NonAsciiLettersKeepTheirCase", "ÖLVARIN", "ölvarin", false},
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class TitleMatchTest : public ::testing::TestWithParam<TitleCase> {
protected:
    ScopedRuntimeDir runtime_;
};

TEST_P(TitleMatchTest, FindsOnlyTheWholeTitleIgnoringAsciiCase) {
    winmsg::Receiver receiver(GetParam().registered);
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();

    const auto window = winmsg::FindWindow(GetParam().searched);
    ASSERT_EQ(window.has_value(), GetParam().found);
    if (window) {
        EXPECT_EQ(window->socketPath, receiver.SocketPath());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleMatchTest, ::testing::ValuesIn(kTitleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindWindowTest, StaleSocketIsSkippedAndRemoved) {
    winmsg::Receiver receiver("Olvarin");
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    // The stale one is newer, so it is tried first.
    const std::string stale = runtime_.Channel() + "/" + kOlvarinKey + ".1";
    ASSERT_TRUE(MakeStaleSocket(stale)) << stale << ": " << std::strerror(errno);
    SetModified(receiver.SocketPath(), 1000000000, 0);

    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->socketPath, receiver.SocketPath());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stale)));
}

TEST_F(FindWindowTest, OnlyStaleSocketsMeansNoWindow) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const std::string stale = runtime_.Channel() + "/" + kOlvarinKey + ".42";
    ASSERT_TRUE(MakeStaleSocket(stale)) << stale << ": " << std::strerror(errno);

    EXPECT_FALSE(winmsg::FindWindow("olvarin").has_value());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stale)));
}

TEST_F(FindWindowTest, FilesThatAreNotSocketsAreLeftAlone) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const std::string plain = runtime_.Channel() + "/" + kOlvarinKey + ".7";
    const std::string oddName = runtime_.Channel() + "/" + kOlvarinKey + ".7x";
    for (const std::string& path : {plain, oddName}) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    ASSERT_TRUE(MakeStaleSocket(oddName + "-stale")) << std::strerror(errno);

    EXPECT_FALSE(winmsg::FindWindow("Olvarin").has_value());
    EXPECT_TRUE(std::filesystem::exists(plain));
    EXPECT_TRUE(std::filesystem::exists(oddName));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(oddName + "-stale")));
}

// Two live windows of one title: the process ids in their names, when each
// registered, and which one must be found.
struct NewestCase {
    const char* name;
    const char* olderPid;
    const char* newerPid;
    long nanosecondsApart;  // 0: registered within one tick of the file system clock
    const char* foundPid;
};

const NewestCase kNewestCases[] = {
    // Names sorted as strings put the older one first: the fault this pins.
    {"NewerWhosePidSortsLast", "10", "9", 1000000000, "9"},
    {"NewerWhosePidSortsFirst", "9", "10", 1000000000, "10"},
    {"NewerByOneNanosecond", "10", "9", 1, "9"},
    // Same time: the larger process id is taken as the newer.
    {"SameTimeTheLargerPid", "9", "10", 0, "10"},
};

void PrintTo(const NewestCase& c, std::ostream* out) {
    *out << c.name;
}

class NewestWindowTest : public ::testing::TestWithParam<NewestCase> {
protected:
    ScopedRuntimeDir runtime_;
};

TEST_P(NewestWindowTest, TheWindowRegisteredLastIsFoundWhateverItsPid) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const NewestCase& c = GetParam();
    const std::string older = runtime_.Channel() + "/" + kOlvarinKey + "." + c.olderPid;
    const std::string newer = runtime_.Channel() + "/" + kOlvarinKey + "." + c.newerPid;
    const auto olderListener = ListenOn(older);
    ASSERT_TRUE(olderListener) << older << ": " << std::strerror(errno);
    const auto newerListener = ListenOn(newer);
    ASSERT_TRUE(newerListener) << newer << ": " << std::strerror(errno);
    const time_t base = 1700000000;
    SetModified(older, base, 500000000);
    SetModified(newer, base + (500000000 + c.nanosecondsApart) / 1000000000,
                (500000000 + c.nanosecondsApart) % 1000000000);

    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->socketPath, runtime_.Channel() + "/" + kOlvarinKey + "." + c.foundPid);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewestWindowTest, ::testing::ValuesIn(kNewestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindWindowTest, ReceiverStartedLastIsFoundOverAnOlderWindowWhosePidSortsFirst) {
    // An older battle program whose name sorts before every real process id.
    const std::string older = runtime_.Channel() + "/" + kOlvarinKey + ".0";
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const auto olderListener = ListenOn(older);
    ASSERT_TRUE(olderListener) << older << ": " << std::strerror(errno);
    SetModified(older, 1000000000, 0);
    winmsg::Receiver receiver("Olvarin");
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();

    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->socketPath, receiver.SocketPath());
}

TEST_F(FindWindowTest, SecondReceiverOfTheSameTitleInOneProcessFailsWithoutHarmingTheFirst) {
    winmsg::Receiver first("Olvarin");
    ASSERT_TRUE(first.IsRegistered()) << first.Error();
    {
        winmsg::Receiver second("olvarin");
        EXPECT_FALSE(second.IsRegistered());
        EXPECT_NE(second.Error().find(first.SocketPath()), std::string::npos) << second.Error();
    }
    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->socketPath, first.SocketPath());
}

TEST_F(FindWindowTest, StaleSocketUnderOurOwnNameIsTakenOver) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    ASSERT_TRUE(MakeStaleSocket(runtime_.Channel() + "/" + kOlvarinKey + "." + std::to_string(::getpid())))
        << std::strerror(errno);

    winmsg::Receiver receiver("Olvarin");
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    EXPECT_TRUE(winmsg::FindWindow("Olvarin").has_value());
}

// A window socket under the name it has from bind until it listens and is
// renamed: refusing connects (bound, not listening yet) or listening (just
// before the rename). A sender must not take it for a window, nor remove it:
// that would break the window in its gap.
struct HiddenCase {
    const char* name;
    bool listening;
};

const HiddenCase kHiddenCases[] = {{"Refusing", false}, {"Listening", true}};

void PrintTo(const HiddenCase& c, std::ostream* out) {
    *out << c.name;
}

class HiddenSocketTest : public ::testing::TestWithParam<HiddenCase> {
protected:
    ScopedRuntimeDir runtime_;
};

TEST_P(HiddenSocketTest, IsNeitherFoundAsAWindowNorRemoved) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const std::string hidden = runtime_.Channel() + "/" + kOlvarinKey + "~42";
    test_support::UniqueFd listener;
    if (GetParam().listening) {
        listener = ListenOn(hidden);
        ASSERT_TRUE(listener) << hidden << ": " << std::strerror(errno);
    } else {
        ASSERT_TRUE(MakeStaleSocket(hidden)) << hidden << ": " << std::strerror(errno);
    }

    EXPECT_FALSE(winmsg::FindWindow("Olvarin").has_value());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(hidden)));
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenSocketTest, ::testing::ValuesIn(kHiddenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Left by a process of our pid that died between bind and rename.
TEST_F(FindWindowTest, StaleHiddenSocketUnderOurPidIsTakenOver) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const std::string hidden = runtime_.Channel() + "/" + kOlvarinKey + "~" + std::to_string(::getpid());
    ASSERT_TRUE(MakeStaleSocket(hidden)) << hidden << ": " << std::strerror(errno);

    winmsg::Receiver receiver("Olvarin");
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->socketPath, receiver.SocketPath());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(hidden)));
}

// Another receiver of ours is between bind and rename: it is not ours to take.
TEST_F(FindWindowTest, LiveHiddenSocketUnderOurPidFailsTheReceiverAndIsLeftListening) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const std::string pid = std::to_string(::getpid());
    const std::string hidden = runtime_.Channel() + "/" + kOlvarinKey + "~" + pid;
    const auto listener = ListenOn(hidden);
    ASSERT_TRUE(listener) << hidden << ": " << std::strerror(errno);

    {
        winmsg::Receiver receiver("Olvarin");
        EXPECT_FALSE(receiver.IsRegistered());
        EXPECT_NE(receiver.Error().find("the window socket " + hidden + " is already in use"), std::string::npos)
            << receiver.Error();
    }
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(runtime_.Channel() + "/" + kOlvarinKey + "." + pid)));
    const int peer = test_support::ConnectTo(hidden);
    EXPECT_GE(peer, 0) << "the hidden socket no longer listens: " << std::strerror(errno);
    if (peer >= 0) ::close(peer);
}

// A sender looking for the window while it registers, as the editor may at
// the battle program's start: it must not take the new socket for a dead one
// and remove it, which left the window unreachable for good.
TEST_F(FindWindowTest, WindowThatIsRegisteringIsNeverRemovedAsStale) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    std::atomic<bool> done{false};
    std::thread sender([&done] {
        while (!done) (void)winmsg::FindWindow("Olvarin");
    });
    int registered = 0;
    int removed = 0;
    for (int i = 0; i < 2000; ++i) {
        winmsg::Receiver receiver("Olvarin");
        if (!receiver.IsRegistered()) continue;
        ++registered;
        if (!std::filesystem::exists(std::filesystem::symlink_status(receiver.SocketPath()))) ++removed;
    }
    done = true;
    sender.join();
    EXPECT_EQ(registered, 2000);
    EXPECT_EQ(removed, 0);
}

TEST_F(FindWindowTest, OverlongTitleIsReportedNotTruncated) {
    winmsg::Receiver receiver(std::string(100, 'x'));
    EXPECT_FALSE(receiver.IsRegistered());
    EXPECT_NE(receiver.Error().find("too long"), std::string::npos) << receiver.Error();
}

}  // namespace
