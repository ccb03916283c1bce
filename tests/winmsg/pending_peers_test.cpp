// Peers whose message is still arriving: kept across polls without ever
// making a poll wait, served once whole, dropped when their time is up, and
// never more of them than the table holds.
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winmsg/winmsg.h"
#include "tests/winmsg/channel_test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using winmsg_test::ScopedRuntimeDir;

std::vector<unsigned char> NullMessage(uint64_t wParam) {
    return winmsg_test::MessageBytes(winmsg::kCopyData, wParam, 100, 1, 0, {});
}

// Copies the bytes from offset from up to, not including, to, so one message can be sent in
// pieces; no bounds are checked, so from must not exceed to and to must not exceed the vector's
// size.
std::vector<unsigned char> Slice(const std::vector<unsigned char>& bytes, size_t from, size_t to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

// The answer a peer got: its value, or empty when it was closed unanswered.
std::optional<int64_t> AnswerOf(int fd) {
    // Everything read from the peer counts as its answer, and the descriptor is closed here, so
    // each fd may be passed only once; only exactly 8 bytes decode as an answer, so no reply, or a
    // short or long one, gives nullopt.
    const std::vector<unsigned char> answer = winmsg_test::ReadToEnd(fd);
    ::close(fd);
    if (answer.size() != 8) return std::nullopt;
    return winmsg_test::LittleEndianInt64(answer.data());
}

// A zero-timeout poll followed by a non-blocking one-byte recv that returns 0 means end of stream,
// so the receiver closed its side; a peer still held has nothing to read, so poll returns 0 and
// this gives false without blocking.
bool HungUp(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&waiting, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// The count includes the directory's own entries and descriptor and is 0 if the directory cannot
// be opened, so it is only meaningful next to another count taken the same way.
int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) ++count;
        ::closedir(dir);
    }
    return count;
}

class PendingPeersTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs against an unregistered
    // receiver.
    void SetUp() override { ASSERT_TRUE(receiver_.IsRegistered()) << receiver_.Error(); }

    // The handler records each wParam in arrival order, keeps only the latest non-null payload,
    // and answers with the wParam, so AnswerOf can check that each reply reached its own sender.
    winmsg_test::Handler Recording() {
        return [this](const winmsg::Message& message) {
            handled_.push_back(message.wParam);
            if (message.data != nullptr) {
                const auto* bytes = static_cast<const unsigned char*>(message.data);
                payload_.assign(bytes, bytes + message.size);
            }
            return static_cast<int64_t>(message.wParam);
        };
    }

    // Members are built in declaration order, so the scoped runtime directory exists before
    // receiver_ registers and outlives it when both are destroyed.
    ScopedRuntimeDir runtime_;
    winmsg::Receiver receiver_{"Olvarin"};
    std::vector<uint64_t> handled_;
    std::vector<unsigned char> payload_;
};

// The fault: each accepted peer that had not sent its message held the poll
// for up to 200 ms, so a peer that connects, says nothing and reconnects
// brought the frame rate down to a few a second.
TEST_F(PendingPeersTest, SilentPeerStall_PollKeepsItsPaceAndOthersAreServedWithinTwoCalls) {
    const std::string path = receiver_.SocketPath();
    // Three silent peers keep the receiver busy for the whole second; Dropped later counts how
    // often they were hung up on.
    test_support::SilentPeers silent(path, 3);

    const auto handler = Recording();
    int polls = 0;
    int real = -1;
    int sentAtPoll = -1;
    int handledAtPoll = -1;
    const auto start = Clock::now();
    // Polls are paced about 16 ms apart, so roughly 60 fit in the second; any poll that waited on
    // a silent peer would lower the count.
    while (Clock::now() - start < 1s) {
        // The real sender connects only after 500 ms, once the silent peers are already being
        // held, and sentAtPoll records the poll count at its send.
        if (real < 0 && Clock::now() - start >= 500ms) {
            real = winmsg_test::ConnectTo(path);
            ASSERT_GE(real, 0);
            ASSERT_TRUE(winmsg_test::SendAll(real, NullMessage(42)));
            sentAtPoll = polls;
        }
        receiver_.Poll(handler);
        ++polls;
        // Served on the next call gives a difference of 1: sent when polls is 31, handled in that
        // call, polls becomes 32 and 32 - 31 = 1.
        if (handledAtPoll < 0 && !handled_.empty()) handledAtPoll = polls;
        std::this_thread::sleep_for(16ms);
    }

    // About 60 at this pace; each silent peer used to cost a fifth of a second.
    EXPECT_GE(polls, 30);
    ASSERT_GE(real, 0);
    EXPECT_EQ(handled_, std::vector<uint64_t>{42});
    EXPECT_LE(handledAtPoll - sentAtPoll, 2) << "polls from the send to the handler";
    EXPECT_EQ(AnswerOf(real), 42);
    silent.Stop();
    EXPECT_GE(silent.Dropped(), 3) << "silent peers hung up on";
}

struct PiecesCase {
    const char* name;
    bool nullData;
    uint32_t size;
    // The offsets ascend; each one ends a send, and whatever follows the last one is sent
    // afterwards.
    std::vector<size_t> cuts;  // where the bytes are split into sends
};

const PiecesCase kPiecesCases[] = {
    {"HeaderCutInsideTheMagic", true, 904, {2}},
    {"HeaderByteAfterByteAtItsEnd", true, 0, {29, 30, 31}},
    {"HeaderThenRecordInThreePieces", false, 904, {32, 33, 500}},
    {"HeaderAndPartOfTheRecordTogether", false, 904, {20, 100, 903 + 32}},
    {"LargePayloadInSteps", false, 300000, {32, 70000, 200000}},
    {"EmptyPayloadHeaderInTwo", false, 0, {16}},
};

void PrintTo(const PiecesCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case gets the fixture's own registered receiver and recording handler along with its
// parameter.
class PiecesTest : public PendingPeersTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(PiecesTest, MessageSentAcrossSeveralPollsIsServedWholeOnce) {
    const PiecesCase& c = GetParam();
    // For nullData cases the payload is empty while c.size is still passed, so the declared size
    // and the bytes carried can differ.
    const std::vector<unsigned char> payload = winmsg_test::Pattern(c.nullData ? 0 : c.size);
    const std::vector<unsigned char> bytes =
        winmsg_test::MessageBytes(winmsg::kCopyData, 5, 100, c.nullData ? 1 : 0, c.size, payload);
    const int fd = winmsg_test::ConnectTo(receiver_.SocketPath());
    ASSERT_GE(fd, 0);
    const auto handler = Recording();

    size_t from = 0;
    for (size_t cut : c.cuts) {
        ASSERT_TRUE(winmsg_test::SendAll(fd, Slice(bytes, from, cut)));
        from = cut;
        receiver_.Poll(handler);
        // While bytes are still missing, each poll must leave the handler unrun and keep exactly
        // this one peer pending.
        EXPECT_TRUE(handled_.empty()) << "handled after " << cut << " bytes";
        EXPECT_EQ(receiver_.PendingPeers(), 1) << "after " << cut << " bytes";
    }
    // The rest goes in a thread: a large one does not fit the socket's buffer
    // until the receiver reads.
    std::thread rest([&] { winmsg_test::SendAll(fd, Slice(bytes, from, bytes.size())); });
    // Polls without sleeping until the handler runs or 10 s pass; the join follows so the sending
    // thread is done before fd is read and closed.
    const auto end = Clock::now() + 10s;
    while (handled_.empty() && Clock::now() < end) receiver_.Poll(handler);
    rest.join();

    EXPECT_EQ(handled_, std::vector<uint64_t>{5});
    EXPECT_TRUE(payload_ == payload) << "payload differs";
    EXPECT_EQ(receiver_.PendingPeers(), 0);
    EXPECT_EQ(AnswerOf(fd), 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, PiecesTest, ::testing::ValuesIn(kPiecesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PendingPeersTest, PeerThatStopsMidMessageIsDroppedUnansweredWhenItsTimeIsUp) {
    const auto start = Clock::now();
    const int fd = winmsg_test::ConnectTo(receiver_.SocketPath());
    ASSERT_GE(fd, 0);
    const std::vector<unsigned char> bytes =
        winmsg_test::MessageBytes(winmsg::kCopyData, 6, 100, 0, 904, winmsg_test::Pattern(904));
    // Only 100 bytes are sent, so the message never completes and only the receiver's time limit
    // can end the connection.
    ASSERT_TRUE(winmsg_test::SendAll(fd, Slice(bytes, 0, 100)));
    const auto handler = Recording();
    // Polled as the frames would, until the peer is hung up on.
    pollfd waiting{fd, POLLIN, 0};
    while (::poll(&waiting, 1, 16) == 0 && Clock::now() - start < 5s) receiver_.Poll(handler);
    // Measured from before the connect until the client end turned readable, which a hang-up
    // causes; it must lie between 200 ms and the 5 s cap.
    const auto dropped = Clock::now() - start;

    EXPECT_GE(dropped, 200ms) << "dropped before its time";
    EXPECT_LT(dropped, 5s) << "never dropped";
    EXPECT_TRUE(handled_.empty());
    EXPECT_EQ(receiver_.PendingPeers(), 0);
    EXPECT_EQ(AnswerOf(fd), std::nullopt);
}

TEST_F(PendingPeersTest, PollInsideTheHandlerServesEachPendingPeerOnceInOrder) {
    const std::string path = receiver_.SocketPath();
    const int whole = winmsg_test::ConnectTo(path);
    const int partial = winmsg_test::ConnectTo(path);
    const int next = winmsg_test::ConnectTo(path);
    ASSERT_GE(whole, 0);
    ASSERT_GE(partial, 0);
    ASSERT_GE(next, 0);
    const std::vector<unsigned char> partialBytes = NullMessage(2);
    ASSERT_TRUE(winmsg_test::SendAll(whole, NullMessage(1)));
    ASSERT_TRUE(winmsg_test::SendAll(partial, Slice(partialBytes, 0, 10)));
    ASSERT_TRUE(winmsg_test::SendAll(next, NullMessage(3)));
    int late = -1;

    std::vector<uint64_t> order;
    // A std::function lets the lambda call Poll with itself from inside, as the nested poll needs.
    std::function<int64_t(const winmsg::Message&)> handler = [&](const winmsg::Message& message) {
        order.push_back(message.wParam);
        if (message.wParam == 1) {
            // A modal loop: the partial message completes and a new peer comes
            // while the outer poll is still on its first peer.
            winmsg_test::SendAll(partial, Slice(partialBytes, 10, partialBytes.size()));
            late = winmsg_test::ConnectTo(path);
            winmsg_test::SendAll(late, NullMessage(4));
            // The nested poll must serve partial, then next, then late; 11 marks the return to the
            // outer handler, so order 1, 2, 3, 4, 11 shows the outer poll served nobody again
            // after it.
            receiver_.Poll(handler);
            order.push_back(11);
        }
        return static_cast<int64_t>(message.wParam);
    };
    receiver_.Poll(handler);

    EXPECT_EQ(order, (std::vector<uint64_t>{1, 2, 3, 4, 11}));
    EXPECT_EQ(receiver_.PendingPeers(), 0);
    ASSERT_GE(late, 0);
    EXPECT_EQ(AnswerOf(whole), 1);
    EXPECT_EQ(AnswerOf(partial), 2);
    EXPECT_EQ(AnswerOf(next), 3);
    EXPECT_EQ(AnswerOf(late), 4);
}

TEST(ReceiverClosedInHandlerTest, PollReturnsAndPeersStillPendingAreClosedUnanswered) {
    ScopedRuntimeDir runtime;
    // Held in an optional so the handler can destroy the receiver while that receiver's own Poll
    // is still running.
    std::optional<winmsg::Receiver> receiver(std::in_place, "Olvarin");
    ASSERT_TRUE(receiver->IsRegistered()) << receiver->Error();
    const std::string path = receiver->SocketPath();
    const int first = winmsg_test::ConnectTo(path);
    const int second = winmsg_test::ConnectTo(path);
    const int partial = winmsg_test::ConnectTo(path);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(partial, 0);
    ASSERT_TRUE(winmsg_test::SendAll(first, NullMessage(1)));
    ASSERT_TRUE(winmsg_test::SendAll(second, NullMessage(2)));
    // Only 8 bytes are sent, so this peer is pending when the receiver goes.
    ASSERT_TRUE(winmsg_test::SendAll(partial, Slice(NullMessage(3), 0, 8)));

    int calls = 0;
    receiver->Poll([&](const winmsg::Message&) {
        ++calls;
        receiver.reset();  // the window closes inside its own hook
        return int64_t{7};
    });

    // One call means second was never handled after the reset, even though its message was whole.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(AnswerOf(first), 7);
    EXPECT_EQ(AnswerOf(second), std::nullopt);
    EXPECT_EQ(AnswerOf(partial), std::nullopt);
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the socket is still there";
}

TEST_F(PendingPeersTest, FloodOfSilentPeersKeepsTheTableBoundedAndTheNewestServed) {
    constexpr int kFlood = 100;
    const std::string path = receiver_.SocketPath();
    const int descriptorsBefore = OpenDescriptors();
    const auto handler = Recording();
    std::vector<int> silent;
    // A failed non-blocking connect must be EAGAIN, the full backlog, and a poll then accepts some
    // so more can connect.
    while (silent.size() < kFlood) {
        const int fd = test_support::ConnectWithoutWaiting(path);
        if (fd >= 0) {
            silent.push_back(fd);
            continue;
        }
        ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
        receiver_.Poll(handler);  // the backlog is full: take some in
        ASSERT_LE(receiver_.PendingPeers(), winmsg::kMaxPendingPeers);
    }
    // Keeps polling while the listening handle still has connections to accept, checking the table
    // bound after each call.
    for (pollfd waiting{receiver_.Handle(), POLLIN, 0}; ::poll(&waiting, 1, 0) == 1;) {
        receiver_.Poll(handler);
        ASSERT_LE(receiver_.PendingPeers(), winmsg::kMaxPendingPeers);
    }

    EXPECT_EQ(receiver_.PendingPeers(), winmsg::kMaxPendingPeers);
    // The test holds its 100 client ends; beyond them the receiver may keep at most one server end
    // per table slot.
    EXPECT_LE(OpenDescriptors(), descriptorsBefore + kFlood + winmsg::kMaxPendingPeers);
    // The oldest gave way, unanswered; the newest are still held.
    for (int i = 0; i < kFlood; ++i) {
        // Oldest first gives way: if the table held 16, silent peers 0 to 83 would be hung up and
        // 84 to 99 still held.
        EXPECT_EQ(HungUp(silent[i]), i < kFlood - winmsg::kMaxPendingPeers) << "silent peer " << i;
    }
    // A sender arriving now is served at once, the table full as it is.
    const int real = winmsg_test::ConnectTo(path);
    ASSERT_GE(real, 0);
    ASSERT_TRUE(winmsg_test::SendAll(real, NullMessage(9)));
    // One poll must serve the new sender even though every table slot is taken by a silent peer.
    receiver_.Poll(handler);
    EXPECT_EQ(handled_, std::vector<uint64_t>{9});
    EXPECT_EQ(AnswerOf(real), 9);
    EXPECT_LE(receiver_.PendingPeers(), winmsg::kMaxPendingPeers);
    for (int fd : silent) ::close(fd);
}

}  // namespace
