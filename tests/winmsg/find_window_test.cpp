// Registration under a title and finding a window by its whole title.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/winmsg/winmsg.h"
#include "tests/winmsg/channel_test_support.h"

namespace {

using winmsg_test::ScopedRuntimeDir;

// "olvarin" in hex: the socket name of the battle program's window.
constexpr char kOlvarinKey[] = "6f6c766172696e";

// A socket file that nobody listens on, as a crashed process leaves it.
void MakeStaleSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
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
    // ".1" sorts before ".<our pid>", so the stale one is tried first.
    const std::string stale = runtime_.Channel() + "/" + kOlvarinKey + ".1";
    MakeStaleSocket(stale);

    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->socketPath, receiver.SocketPath());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stale)));
}

TEST_F(FindWindowTest, OnlyStaleSocketsMeansNoWindow) {
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    const std::string stale = runtime_.Channel() + "/" + kOlvarinKey + ".42";
    MakeStaleSocket(stale);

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
    MakeStaleSocket(oddName + "-stale");

    EXPECT_FALSE(winmsg::FindWindow("Olvarin").has_value());
    EXPECT_TRUE(std::filesystem::exists(plain));
    EXPECT_TRUE(std::filesystem::exists(oddName));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(oddName + "-stale")));
}

TEST_F(FindWindowTest, SeveralWindowsOfOneTitleGiveTheFirstInNameOrder) {
    winmsg::Receiver receiver("Olvarin");
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    // Another live window of the same title under a name that sorts first.
    const std::string other = runtime_.Channel() + "/" + kOlvarinKey + ".0";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, other.c_str(), other.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);

    const auto window = winmsg::FindWindow("Olvarin");
    ::close(fd);
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->socketPath, other);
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
    MakeStaleSocket(runtime_.Channel() + "/" + kOlvarinKey + "." + std::to_string(::getpid()));

    winmsg::Receiver receiver("Olvarin");
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    EXPECT_TRUE(winmsg::FindWindow("Olvarin").has_value());
}

TEST_F(FindWindowTest, OverlongTitleIsReportedNotTruncated) {
    winmsg::Receiver receiver(std::string(100, 'x'));
    EXPECT_FALSE(receiver.IsRegistered());
    EXPECT_NE(receiver.Error().find("too long"), std::string::npos) << receiver.Error();
}

}  // namespace
