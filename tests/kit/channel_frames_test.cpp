// The kit with a real window (SDL's dummy video driver, paced by the kit
// itself at 60 frames a second) and its real message channel: frames stepped
// as the battle program steps them, counted against wall time, while peers
// misbehave on the window's socket.
#include <linux/sockios.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/winmsg/winmsg.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unix_socket.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "KitChannelFrames";

// Frames finished so far, and the frame in which the hook last saw a message.
std::atomic<int> frames{0};
std::atomic<int> hookFrame{-1};

int64_t RecordingHook(kit::WindowHandle, uint32_t message, uint64_t, intptr_t) {
    if (message == kit::kCopyDataMessage) hookFrame = frames.load();
    return 0;
}

std::vector<unsigned char> MessageBytes(const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> bytes = {'W', 'M', 'S', 'G', 0x4A, 0, 0, 0};
    bytes.resize(bytes.size() + 8 + 8 + 4, 0);  // wParam 0, dwData 0, flags 0
    bytes[16] = 7;                              // dwData 7: a message the hook only looks at
    const auto size = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(size >> (8 * i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Waits up to limit for the eight-byte answer; empty when none came.
std::optional<std::vector<unsigned char>> Answer(int fd, std::chrono::milliseconds limit) {
    std::vector<unsigned char> answer;
    const auto end = Clock::now() + limit;
    while (answer.size() < 8 && Clock::now() < end) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 10) <= 0) continue;
        unsigned char chunk[8];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk - answer.size(), 0);
        if (n <= 0) break;
        answer.insert(answer.end(), chunk, chunk + n);
    }
    if (answer.size() != 8) return std::nullopt;
    return answer;
}

class KitChannelFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        frames = 0;
        hookFrame = -1;
        runtime_ = std::make_unique<test_support::TempDir>("kit-channel");
        ::setenv("XDG_RUNTIME_DIR", runtime_->Path().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        kit::SetWindowTitle(kTitle);
        kit::SetScreenMode(320, 240, 32, 60);
        ASSERT_EQ(kit::Init(), 0);
        kit::SetWindowHook(RecordingHook);
        const auto window = winmsg::FindWindow(kTitle);
        ASSERT_TRUE(window.has_value()) << "the window cannot receive messages";
        socket_ = window->socketPath;
    }

    void TearDown() override {
        kit::Shutdown();
        runtime_.reset();
    }

    // One frame as the battle program runs it, without update and draw.
    void StepFrame() {
        ASSERT_EQ(kit::ProcessMessages(), 0);
        kit::Flip();
        ++frames;
    }

    // The first frame sets the window up. Under ThreadSanitizer on a busy
    // machine it alone took up to a second, while the later ones kept their
    // pace. A test that times frames steps it first and counts from 0 after.
    void StepFirstFrame() {
        StepFrame();
        frames = 0;
    }

    std::unique_ptr<test_support::TempDir> runtime_;
    std::string socket_;
};

// The fault: the message step waited up to 200 ms for every accepted peer that
// had not sent its message, so a peer that connects, says nothing and
// reconnects held the frames near three a second.
TEST_F(KitChannelFramesTest, SilentPeerStall_FramesKeepTheirPaceAndAMessageIsHandledWithinTwoFrames) {
    StepFirstFrame();
    test_support::SilentPeers silent(socket_, 3);
    std::atomic<int> sentFrame{-1};
    std::atomic<bool> answered{false};
    std::thread sender([&] {
        std::this_thread::sleep_for(500ms);
        const int fd = test_support::ConnectTo(socket_);
        if (fd < 0) return;
        test_support::SendAll(fd, MessageBytes({'h', 'i'}));
        sentFrame = frames.load();
        answered = Answer(fd, 5s).has_value();
        ::close(fd);
    });

    const auto start = Clock::now();
    while (Clock::now() - start < 1s) StepFrame();
    const int inASecond = frames.load();
    sender.join();  // frames are no longer stepped: the answer came within the second or not at all
    silent.Stop();

    // 60 at this pace; each silent peer used to cost a fifth of a second.
    EXPECT_GE(inASecond, 40);
    EXPECT_TRUE(answered.load());
    ASSERT_GE(sentFrame.load(), 0) << "the sender could not connect";
    ASSERT_GE(hookFrame.load(), 0) << "the hook saw no message";
    EXPECT_LE(hookFrame.load() - sentFrame.load(), 2) << "frames from the send to the hook";
    EXPECT_GE(silent.Dropped(), 3) << "silent peers hung up on";
}

// Waits until the receiving end has read everything sent on fd so far.
void AwaitConsumed(int fd) {
    int unread = 0;
    const auto end = Clock::now() + 5s;
    while (::ioctl(fd, SIOCOUTQ, &unread) == 0 && unread > 0 && Clock::now() < end) std::this_thread::yield();
}

// The frame wait watches only the listening socket; the rest of a message
// whose start was read in an earlier frame must still be noticed.
TEST_F(KitChannelFramesTest, RestOfAMessageStartedInAnEarlierFrameIsHandledWithinTwoFrames) {
    StepFirstFrame();
    const std::vector<unsigned char> bytes = MessageBytes(std::vector<unsigned char>(904, 0x5A));
    std::atomic<int> sentFrame{-1};
    std::atomic<bool> answered{false};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        const int fd = test_support::ConnectTo(socket_);
        if (fd >= 0) {
            test_support::SendAll(fd, {bytes.begin(), bytes.begin() + 40});
            AwaitConsumed(fd);
            // A few frames with nothing new on the listening socket.
            const int from = frames.load();
            while (frames.load() < from + 3) std::this_thread::sleep_for(1ms);
            test_support::SendAll(fd, {bytes.begin() + 40, bytes.end()});
            sentFrame = frames.load();
            answered = Answer(fd, 3s).has_value();
            ::close(fd);
        }
        done = true;
    });
    const auto end = Clock::now() + 5s;
    while (!done && Clock::now() < end) StepFrame();
    sender.join();

    EXPECT_TRUE(answered.load());
    ASSERT_GE(sentFrame.load(), 0) << "the sender could not connect";
    ASSERT_GE(hookFrame.load(), 0) << "the hook saw no message";
    EXPECT_LE(hookFrame.load() - sentFrame.load(), 2) << "frames from the last byte to the hook";
}

std::atomic<int> shutdownHookCalls{0};

int64_t ShuttingDownHook(kit::WindowHandle, uint32_t, uint64_t, intptr_t) {
    ++shutdownHookCalls;
    kit::Shutdown();  // what a fatal error inside the hook does
    return 0;
}

// The window is closed from inside the hook, while the channel is still
// serving the peers of that message step: the receiver goes at once (its
// socket with it), the peers after the one being served are not delivered,
// and the next session opens a new window that receives again.
TEST_F(KitChannelFramesTest, ShutdownInsideTheHookClosesTheWindowAndItsSocket) {
    shutdownHookCalls = 0;
    kit::SetWindowHook(ShuttingDownHook);
    const int first = test_support::ConnectTo(socket_);
    const int second = test_support::ConnectTo(socket_);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    test_support::SendAll(first, MessageBytes({'a'}));
    test_support::SendAll(second, MessageBytes({'b'}));

    EXPECT_NE(kit::ProcessMessages(), 0);
    kit::Flip();  // after Shutdown: does nothing
    EXPECT_EQ(shutdownHookCalls.load(), 1);
    EXPECT_TRUE(Answer(first, 2s).has_value()) << "the message being served is still answered";
    EXPECT_FALSE(Answer(second, 2s).has_value()) << "the rest are closed unanswered";
    ::close(first);
    ::close(second);
    EXPECT_FALSE(winmsg::FindWindow(kTitle).has_value()) << "the closed window's socket is left behind";

    ASSERT_EQ(kit::Init(), 0);
    kit::SetWindowHook(RecordingHook);
    const auto window = winmsg::FindWindow(kTitle);
    ASSERT_TRUE(window.has_value()) << "the new window cannot receive messages";
    std::atomic<bool> answered{false};
    std::thread sender([&] {
        const int fd = test_support::ConnectTo(window->socketPath);
        if (fd < 0) return;
        test_support::SendAll(fd, MessageBytes({'c'}));
        answered = Answer(fd, 3s).has_value();
        ::close(fd);
    });
    const auto end = Clock::now() + 3s;
    while (hookFrame.load() < 0 && Clock::now() < end) StepFrame();
    sender.join();
    EXPECT_GE(hookFrame.load(), 0) << "the new window's hook saw no message";
    EXPECT_TRUE(answered.load());
}

}  // namespace
