// The real battle program's window socket against unruly peers: a flood of
// battle starts, a peer that connects and says nothing, a peer of another
// user, and a sender that gives up on the program while it is stopped. Each
// must leave the program running and answering. And a channel folder it must
// not use.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "platform/winmsg/winmsg.h"
#include "tests/badinput/real_program.h"
#include "tests/support/nobody.h"

namespace badinput {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A record the program ends on at once (no picture for field 7): whoever gets
// it through would stop the program.
const BATTLE_SETUP_ST kFatalRecord = BattleRecord(7, 3);

class ChannelPeersTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = std::make_unique<RealOlvarin>(folder_);
        socket_ = program_->WaitForWindow();
        ASSERT_FALSE(socket_.empty()) << program_->Stderr();
    }

    // Running, answering a battle start, and ending with 0 at the close box.
    void ExpectStillServingThenClose() {
        const BATTLE_SETUP_ST setup = BattleRecord(1, 3);
        EXPECT_EQ(SendRaw(socket_, BattleStartBytes(&setup), 5s), 0) << program_->Stderr();
        EXPECT_TRUE(program_->Running());
        program_->Terminate();
        EXPECT_EQ(program_->WaitForExit(20s), 0) << program_->Stderr();
        EXPECT_EQ(program_->Stderr().find("ERROR"), std::string::npos) << program_->Stderr();
    }

    GameFolder folder_;
    std::unique_ptr<RealOlvarin> program_;
    std::string socket_;
};

TEST_F(ChannelPeersTest, FloodOfThousandBattleStartsIsServedWholly) {
    constexpr int kMessages = 1000;
    constexpr int kSenders = 8;
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = s; i < kMessages; i += kSenders) {
                // Alternating fields and parties, and the default battle.
                const BATTLE_SETUP_ST setup = BattleRecord(1 + i % 2, 1 + i % 7);
                const auto bytes = BattleStartBytes(i % 10 == 0 ? nullptr : &setup);
                if (SendRaw(socket_, bytes, 60s) == 0) ++answered;
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    EXPECT_EQ(answered.load(), kMessages);
    // Responsive afterwards: one more start answered within a few frames' time.
    const auto before = Clock::now();
    ExpectStillServingThenClose();
    EXPECT_LT(Clock::now() - before, 5s);
}

TEST_F(ChannelPeersTest, SilentPeerIsDroppedAndOthersAreServed) {
    const int silent = ConnectTo(socket_);
    ASSERT_GE(silent, 0);
    // The silent peer holds its connection open; a sender behind it is still
    // answered, and the silent one is hung up on, unanswered.
    const BATTLE_SETUP_ST setup = BattleRecord(2, 1);
    EXPECT_EQ(SendRaw(socket_, BattleStartBytes(&setup), 5s), 0);
    pollfd waiting{silent, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 5000), 1) << "the silent peer is still held open";
    char byte = 0;
    EXPECT_EQ(::recv(silent, &byte, 1, 0), 0) << "the silent peer got an answer";
    ::close(silent);
    ExpectStillServingThenClose();
}

// The median time from sending a battle start to its answer, over a few sends
// (so that one slow frame on a busy machine does not decide); counts the
// answered ones.
std::chrono::milliseconds MedianBattleStartWait(const std::string& socket, int& answered) {
    constexpr int kStarts = 5;
    std::vector<std::chrono::milliseconds> waits;
    for (int i = 0; i < kStarts; ++i) {
        const BATTLE_SETUP_ST setup = BattleRecord(1 + i % 2, 1 + i % 7);
        const auto before = Clock::now();
        if (SendRaw(socket, BattleStartBytes(&setup), 5s) == 0) ++answered;
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before));
        std::this_thread::sleep_for(50ms);
    }
    std::sort(waits.begin(), waits.end());
    return waits[kStarts / 2];
}

// The fault: the program waited up to 200 ms in its message step for every
// accepted peer that had not sent its message, so a peer that connects, says
// nothing and reconnects made a battle start wait behind it for a fifth of a
// second or more, and every frame with it.
TEST_F(ChannelPeersTest, SilentPeerStall_BattleStartTakesAtMostAFewFramesLonger) {
    // What a battle start takes in this build on this machine right now: the
    // sanitizer build needs about 100 ms for the set-up alone.
    int answered = 0;
    const auto alone = MedianBattleStartWait(socket_, answered);

    test_support::SilentPeers silent(socket_, 3);
    // Every silent peer has been taken in and hung up on once: from here on
    // the program always has some of them to deal with.
    const auto end = Clock::now() + 20s;
    while (silent.Dropped() < 3 && Clock::now() < end) std::this_thread::sleep_for(10ms);
    ASSERT_GE(silent.Dropped(), 3) << "the silent peers were never hung up on";
    const auto beside = MedianBattleStartWait(socket_, answered);
    silent.Stop();

    EXPECT_EQ(answered, 10);
    // Nine frames of slack for a busy machine; the silent peers used to add
    // 400 ms and more (each start queued behind two of them).
    EXPECT_LE((beside - alone).count(), 150) << "median ms from send to answer: " << alone.count()
                                             << " alone, " << beside.count() << " beside the silent peers";
    ExpectStillServingThenClose();
}

// Files opened in one folder, as inotify reports them: how a test sees the
// program start a battle, for which it reads the enemy tables afresh.
class OpenedFiles {
public:
    explicit OpenedFiles(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ && ::inotify_add_watch(fd_.Get(), folder.c_str(), IN_OPEN) >= 0;
    }
    bool Watching() const { return watching_; }

    // Whether name is opened within the time.
    bool WaitFor(const std::string& name, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            pollfd waiting{fd_.Get(), POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(fd_.Get(), buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    test_support::UniqueFd fd_;
    bool watching_ = false;
};

constexpr std::chrono::milliseconds kSendDeadline(winmsg::kSendDeadlineMs);

// The fault: the editor's send had no deadline, so pressing "開始" while the
// program was stopped (or hung, or in its error box) froze the editor until
// the program moved on.
TEST_F(ChannelPeersTest, NoDeadline_SendToAStoppedProgramGivesUpAndTheLateMessageHarmsNothing) {
    // Its frame loop runs and the hook is in place: a first start is answered.
    const BATTLE_SETUP_ST first = BattleRecord(1, 3);
    ASSERT_EQ(SendRaw(socket_, BattleStartBytes(&first), 5s), 0) << program_->Stderr();
    OpenedFiles opened(folder_.Path() / "res/tables");
    ASSERT_TRUE(opened.Watching()) << std::strerror(errno);

    ASSERT_EQ(::kill(program_->Pid(), SIGSTOP), 0);
    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value()) << "a stopped program's window is still found";
    const BATTLE_SETUP_ST late = BattleRecord(2, 1);
    auto send = std::async(std::launch::async, [&] {
        const auto before = Clock::now();
        (void)winmsg::SendCopyData(*window, 0, BATTLE_SETUP_DATA_ID, sizeof late, &late);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before);
    });
    // Without a deadline the send only returns once the program answers.
    const bool gaveUp = send.wait_for(kSendDeadline + 3s) == std::future_status::ready;
    ::kill(program_->Pid(), SIGCONT);
    const std::chrono::milliseconds waited = send.get();
    EXPECT_TRUE(gaveUp) << "the send waited for the stopped program";
    EXPECT_GE(waited, kSendDeadline) << "gave up before the deadline";

    // Going on, the program takes the late message and starts its battle; the
    // answer finds the connection closed.
    EXPECT_TRUE(opened.WaitFor("EnemyPartyTable.csv", 20s)) << "the late battle start was not handled";
    ExpectStillServingThenClose();
}

TEST_F(ChannelPeersTest, PeerOfAnotherUserIsClosedUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    // Open the way to the socket, as a careless administrator might; the check
    // left is the program's own look at its peer.
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(folder_.Runtime().c_str(), 0711), 0);
    ASSERT_EQ(::chmod((folder_.Runtime() / "kitwin").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socket_.c_str(), 0777), 0);

    const std::vector<uint8_t> bytes = BattleStartBytes(&kFatalRecord);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!test_support::BecomeNobodyForGood()) ::_exit(2);
        const int fd = ConnectTo(socket_);
        if (fd < 0) ::_exit(3);
        ::close(fd);
        // Connected once as nobody: now the real message.
        ::_exit(SendRaw(socket_, bytes, 5s).has_value() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not become nobody, 3: could not connect";
    ExpectStillServingThenClose();
}

// The runtime channel folder opened to others: the program says which folder
// it passed over and why, and receives in the next one of the order, where the
// editor finds it.
TEST(ChannelFolderTest, RefusedFolderIsNamedWithItsFaultAndTheNextOneIsUsed) {
    GameFolder folder;
    const std::string refused = (folder.Runtime() / "kitwin").string();
    ASSERT_EQ(::mkdir(refused.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(refused.c_str(), 0755), 0);
    // The next in the order: /tmp/kitwin-<uid>, which the host shares and
    // another user may have made unsafe, then the folder's own home.
    const std::string next = winmsg::ChannelDirectory(
        {"/tmp/kitwin-" + std::to_string(::geteuid()), (folder.Home() / ".cache/kitwin").string()});
    ASSERT_FALSE(next.empty());

    RealOlvarin program(folder);
    EXPECT_TRUE(program.WaitForStderr("kit: the window \"Olvarin\" receives messages at " + next + "/"))
        << program.Stderr();
    EXPECT_NE(program.Stderr().find("channel directory " + refused + ": is open to other users (mode 0755)"),
              std::string::npos)
        << program.Stderr();
    // Looked up as the editor does, with the same environment: the refused
    // folder is passed over there too.
    const auto window = winmsg::FindWindow("Olvarin");
    ASSERT_TRUE(window.has_value()) << program.Stderr();
    EXPECT_EQ(window->socketPath, next + "/6f6c766172696e." + std::to_string(program.Pid()));
    const BATTLE_SETUP_ST setup = BattleRecord(1, 3);
    EXPECT_EQ(SendRaw(window->socketPath, BattleStartBytes(&setup), 5s), 0) << program.Stderr();
    EXPECT_TRUE(program.Running());
    program.Terminate();
    EXPECT_EQ(program.WaitForExit(20s), 0) << program.Stderr();
}

}  // namespace
}  // namespace badinput
