// Where the channel lives, and that an unsafe place is never used.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/winmsg/winmsg.h"
#include "tests/winmsg/channel_test_support.h"

namespace {

using winmsg_test::ScopedRuntimeDir;

constexpr uid_t kNobody = 65534;

TEST(ChannelDirectoryTest, CreatedPrivateUnderTheRuntimeDirectoryWhateverTheUmask) {
    ScopedRuntimeDir runtime;
    const mode_t previous = ::umask(0);
    const std::string dir = winmsg::ChannelDirectory();
    ::umask(previous);

    EXPECT_EQ(dir, runtime.Channel());
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(ChannelDirectoryTest, FallsBackToTmpPerUserWhenNoRuntimeDirectoryIsSet) {
    const std::string expected = "/tmp/kitwin-" + std::to_string(::geteuid());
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

struct UnsafeCase {
    const char* name;
    std::function<void(const std::string& channel)> prepare;
    bool needsRoot;
};

const UnsafeCase kUnsafeCases[] = {
    {"OpenToEveryone",
     [](const std::string& channel) {
         ::mkdir(channel.c_str(), 0700);
         ::chmod(channel.c_str(), 0777);
     },
     false},
    {"OpenToGroup",
     [](const std::string& channel) {
         ::mkdir(channel.c_str(), 0700);
         ::chmod(channel.c_str(), 0750);
     },
     false},
    {"SymbolicLinkToPrivateDirectory",
     [](const std::string& channel) {
         const std::string target = channel + "-target";
         ::mkdir(target.c_str(), 0700);
         ::symlink(target.c_str(), channel.c_str());
     },
     false},
    {"RegularFile",
     [](const std::string& channel) {
         if (FILE* f = std::fopen(channel.c_str(), "w")) std::fclose(f);
         ::chmod(channel.c_str(), 0600);
     },
     false},
    {"OwnedByAnotherUser",
     [](const std::string& channel) {
         ::mkdir(channel.c_str(), 0700);
         (void)!::chown(channel.c_str(), kNobody, kNobody);
     },
     true},
};

void PrintTo(const UnsafeCase& c, std::ostream* out) {
    *out << c.name;
}

class UnsafeDirectoryTest : public ::testing::TestWithParam<UnsafeCase> {
protected:
    ScopedRuntimeDir runtime_;
};

TEST_P(UnsafeDirectoryTest, NothingRegistersAndNothingIsFound) {
    if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to give the directory away";
    GetParam().prepare(runtime_.Channel());

    EXPECT_EQ(winmsg::ChannelDirectory(), "");
    winmsg::Receiver receiver("Olvarin");
    EXPECT_FALSE(receiver.IsRegistered());
    EXPECT_EQ(receiver.Handle(), -1);
    EXPECT_NE(receiver.Error().find(runtime_.Channel()), std::string::npos) << receiver.Error();
    EXPECT_FALSE(winmsg::FindWindow("Olvarin").has_value());

    // Nothing was put where the unsafe name leads.
    const std::string target = runtime_.Channel() + "-target";
    if (std::filesystem::is_directory(target)) {
        EXPECT_TRUE(std::filesystem::is_empty(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeDirectoryTest, ::testing::ValuesIn(kUnsafeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnsafeDirectoryTest, LiveWindowIsNotFoundOnceTheDirectoryIsOpened) {
    ScopedRuntimeDir runtime;
    winmsg::Receiver receiver("Olvarin");
    ASSERT_TRUE(receiver.IsRegistered()) << receiver.Error();
    ASSERT_TRUE(winmsg::FindWindow("Olvarin").has_value());

    ASSERT_EQ(::chmod(runtime.Channel().c_str(), 0777), 0);
    EXPECT_FALSE(winmsg::FindWindow("Olvarin").has_value());
}

}  // namespace
