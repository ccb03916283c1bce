// Messages between two processes over real sockets: what the handler sees,
// what the sender gets back, the exact bytes on the wire, and how long a
// sender waits for a receiver that does not answer.
#include <linux/sockios.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winmsg/winmsg.h"
#include "tests/support/unix_socket.h"
#include "tests/winmsg/channel_test_support.h"

namespace {

using winmsg_test::Child;
using winmsg_test::ScopedRuntimeDir;

constexpr uint64_t kWParam = 0x0102030405060708ull;
constexpr int64_t kAnswer = -0x123456789All;

// What one handler call saw, copied out while the message was valid.
struct Seen {
    winmsg::Message message{};
    bool dataWasNull = false;
    std::vector<unsigned char> payload;
};

winmsg_test::Handler Recording(std::vector<Seen>& seen, int64_t answer) {
    return [&seen, answer](const winmsg::Message& message) {
        Seen entry{message, message.data == nullptr, {}};
        if (message.data != nullptr) {
            const auto* bytes = static_cast<const unsigned char*>(message.data);
            entry.payload.assign(bytes, bytes + message.size);
        }
        seen.push_back(entry);
        return answer;
    };
}

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(receiver_.IsRegistered()) << receiver_.Error(); }

    ScopedRuntimeDir runtime_;
    winmsg::Receiver receiver_{"Olvarin"};
    std::vector<Seen> seen_;
};

struct PayloadCase {
    const char* name;
    uint64_t dwData;
    uint32_t size;
    bool nullData;
};

const PayloadCase kPayloadCases[] = {
    {"BattleSetupRecord", 100, 904, false},
    {"NullPayloadKeepsItsSize", 100, 904, true},
    {"NullPayloadIsNotBoundByTheLimit", 100, 0xFFFFFFFFu, true},
    {"EmptyPayloadIsNotNull", 7, 0, false},
    {"LargestPayload", 0xFFFFFFFFFFFFFFFFull, winmsg::kMaxPayload, false},
};

void PrintTo(const PayloadCase& c, std::ostream* out) {
    *out << c.name;
}

class RoundTripTest : public MessageTest, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(RoundTripTest, HandlerSeesTheMessageAndSenderGetsItsResult) {
    const PayloadCase& c = GetParam();
    const std::vector<unsigned char> payload = winmsg_test::Pattern(c.nullData ? 0 : c.size);
    const unsigned char nothing = 0;
    const void* data = c.nullData ? nullptr : payload.empty() ? &nothing : payload.data();
    // The largest message fills the socket's buffer several times over and
    // must arrive whole within the 200 ms a message is given. This receiver
    // has nothing else to do, so it looks again at once rather than every
    // frame. A busy machine can still hold the sender back past 200 ms: the
    // receiver then drops the message whole and the sender gets 0, as
    // promised. So it is sent again, a few times at most, and every message
    // that arrives must be exact.
    const int tries = c.size == winmsg::kMaxPayload ? 10 : 1;
    std::optional<int64_t> result;
    for (int attempt = 0; attempt < tries && result != kAnswer; ++attempt) {
        Child sender([&] {
            const auto window = winmsg::FindWindow("olvarin");
            if (!window) return int64_t{-1};
            return winmsg::SendCopyData(*window, kWParam, c.dwData, c.size, data);
        });
        winmsg_test::ServeUntilReported(receiver_, sender, Recording(seen_, kAnswer),
                                        std::chrono::milliseconds(1));
        result = sender.Result();
        ASSERT_TRUE(result == kAnswer || (result == 0 && seen_.empty()))
            << "result " << result.value_or(-1) << ", messages seen " << seen_.size();
    }

    EXPECT_EQ(result, kAnswer);
    ASSERT_EQ(seen_.size(), 1u);
    const Seen& got = seen_[0];
    EXPECT_EQ(got.message.message, winmsg::kCopyData);
    EXPECT_EQ(got.message.wParam, kWParam);
    EXPECT_EQ(got.message.dwData, c.dwData);
    EXPECT_EQ(got.message.size, c.size);
    EXPECT_EQ(got.dataWasNull, c.nullData);
    EXPECT_TRUE(got.payload == payload) << "payload differs";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest, ::testing::ValuesIn(kPayloadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, TwoSendsInARowAreTwoMessages) {
    Child sender([] {
        const auto window = winmsg::FindWindow("Olvarin");
        if (!window) return int64_t{-1};
        const unsigned char one = 1, two = 2;
        const int64_t first = winmsg::SendCopyData(*window, 0, 100, 1, &one);
        const int64_t second = winmsg::SendCopyData(*window, 0, 100, 1, &two);
        return first * 1000 + second;
    });
    int64_t answer = 0;
    winmsg_test::ServeUntilReported(receiver_, sender, [&](const winmsg::Message&) { return ++answer; });

    EXPECT_EQ(sender.Result(), 1 * 1000 + 2);
}

TEST(ReceiverGoneTest, SenderGetsZeroWhenTheReceiverGoesAwayUnanswered) {
    ScopedRuntimeDir runtime;
    std::optional<winmsg::Receiver> receiver(std::in_place, "Olvarin");
    ASSERT_TRUE(receiver->IsRegistered()) << receiver->Error();
    const std::string path = receiver->SocketPath();
    // More than a socket buffer holds, so the sender is still writing when the
    // window closes: it must see a failure, not die of SIGPIPE.
    const std::vector<unsigned char> payload = winmsg_test::Pattern(winmsg::kMaxPayload);
    Child sender([&] {
        return winmsg::SendCopyData(winmsg::Window{path}, 0, 100, winmsg::kMaxPayload, payload.data()) + 5;
    });
    pollfd waiting{receiver->Handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1);
    receiver.reset();

    EXPECT_EQ(sender.Result(), 5);
}

// How a receiver that never answers keeps a sender waiting: in connect (its
// backlog full), in the write (more than a socket buffer holds, never read, or
// read a little now and then, so that no single wait is long), or for the
// answer.
enum class Silence { kNeverAccepts, kAcceptsNeverReads, kReadsSlowly, kReadsNeverAnswers };

struct SilentReceiverCase {
    const char* name;
    Silence silence;
    uint32_t size;
};

const SilentReceiverCase kSilentReceivers[] = {
    {"BacklogFullNeverAccepts", Silence::kNeverAccepts, 904},
    {"AcceptsAndNeverReads", Silence::kAcceptsNeverReads, winmsg::kMaxPayload},
    {"ReadsAFewBytesNowAndThen", Silence::kReadsSlowly, winmsg::kMaxPayload},
    {"ReadsTheMessageAndNeverAnswers", Silence::kReadsNeverAnswers, 904},
};

void PrintTo(const SilentReceiverCase& c, std::ostream* out) {
    *out << c.name;
}

class SilentReceiverTest : public ::testing::TestWithParam<SilentReceiverCase> {};

constexpr std::chrono::milliseconds kSendDeadline(winmsg::kSendDeadlineMs);

// Bytes read from fd until size have come or end passes.
size_t ReadUntil(int fd, size_t size, std::chrono::steady_clock::time_point end) {
    std::vector<unsigned char> buffer(size);
    size_t got = 0;
    while (got < size) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::recv(fd, buffer.data() + got, size - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// The fault: the send had no deadline, so a receiver that was stopped or hung
// held the sender (the editor's dialog) for as long as it did not move.
TEST_P(SilentReceiverTest, NoDeadline_SendGivesUpWithZeroAtItsDeadline) {
    using Clock = std::chrono::steady_clock;
    const SilentReceiverCase& c = GetParam();
    ScopedRuntimeDir runtime;
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    // A bare listener, so that nothing on this side ever answers.
    const std::string path = runtime.Channel() + "/6f6c766172696e.1";
    const auto listener = test_support::ListenOn(path);
    ASSERT_TRUE(listener) << path << ": " << std::strerror(errno);
    std::vector<test_support::UniqueFd> held;
    if (c.silence == Silence::kNeverAccepts) {
        for (int fd; (fd = test_support::ConnectWithoutWaiting(path)) >= 0;) held.emplace_back(fd);
        ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
    }

    const std::vector<unsigned char> payload = winmsg_test::Pattern(c.size);
    const auto start = Clock::now();
    const auto end = start + kSendDeadline + std::chrono::seconds(3);
    Child sender([&] { return winmsg::SendCopyData(winmsg::Window{path}, 0, 100, c.size, payload.data()); });
    if (c.silence != Silence::kNeverAccepts) {
        pollfd waiting{listener.Get(), POLLIN, 0};
        ASSERT_EQ(::poll(&waiting, 1, 5000), 1) << "the sender never connected";
        held.emplace_back(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(held.back()) << std::strerror(errno);
        const int peer = held.back().Get();
        if (c.silence == Silence::kReadsSlowly) {
            // 80 KiB a second: a megabyte would take the sender 13 s.
            unsigned char chunk[16 * 1024];
            pollfd reported{sender.ResultFd(), POLLIN, 0};
            while (Clock::now() < end && ::poll(&reported, 1, 200) == 0) {
                (void)::recv(peer, chunk, sizeof chunk, MSG_DONTWAIT);
            }
        }
        if (c.silence == Silence::kReadsNeverAnswers) {
            const size_t messageBytes = 32 + c.size;  // the header, then the payload
            ASSERT_EQ(ReadUntil(peer, messageBytes, end), messageBytes);
        }
    }
    const std::optional<int64_t> result =
        sender.ResultWithin(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    EXPECT_EQ(result, 0) << "still waiting after " << waited.count() << " ms";
    EXPECT_GE(waited, kSendDeadline) << "gave up before its deadline";
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentReceiverTest, ::testing::ValuesIn(kSilentReceivers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, NullFlagOnTheWireGivesANullPayloadOfTheStatedSize) {
    const std::string path = receiver_.SocketPath();
    Child sender([&] {
        const int fd = winmsg_test::ConnectTo(path);
        if (fd < 0) return int64_t{-1};
        winmsg_test::SendAll(fd, winmsg_test::MessageBytes(winmsg::kCopyData, 0, 100, 1, 904, {}));
        const std::vector<unsigned char> answer = winmsg_test::ReadToEnd(fd);
        ::close(fd);
        return static_cast<int64_t>(answer.size());
    });
    winmsg_test::ServeUntilReported(receiver_, sender, Recording(seen_, 0));

    EXPECT_EQ(sender.Result(), 8);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_TRUE(seen_[0].dataWasNull);
    EXPECT_EQ(seen_[0].message.size, 904u);
    EXPECT_EQ(seen_[0].message.dwData, 100u);
}

TEST_F(MessageTest, NoWindowMeansNothingIsSent) {
    EXPECT_FALSE(winmsg::FindWindow("Olvarin2").has_value());
    const unsigned char byte = 0;
    EXPECT_EQ(winmsg::SendCopyData(winmsg::Window{runtime_.Channel() + "/none.1"}, 0, 100, 1, &byte), 0);
}

// Connects from this process and leaves a whole null-payload message waiting.
int QueueMessage(const std::string& path, uint64_t wParam) {
    const int fd = winmsg_test::ConnectTo(path);
    if (fd >= 0)
        winmsg_test::SendAll(fd, winmsg_test::MessageBytes(winmsg::kCopyData, wParam, 100, 1, 0, {}));
    return fd;
}

TEST_F(MessageTest, OnePollServesABoundedNumberOfWaitingPeers) {
    constexpr int kWaiting = winmsg::kMaxPeersPerPoll + 2;
    std::vector<int> peers;
    for (int i = 0; i < kWaiting; ++i) {
        peers.push_back(QueueMessage(receiver_.SocketPath(), static_cast<uint64_t>(i)));
        ASSERT_GE(peers.back(), 0);
    }
    const auto handler = Recording(seen_, 0);
    receiver_.Poll(handler);
    EXPECT_EQ(seen_.size(), static_cast<size_t>(winmsg::kMaxPeersPerPoll));
    receiver_.Poll(handler);
    ASSERT_EQ(seen_.size(), static_cast<size_t>(kWaiting));
    for (int i = 0; i < kWaiting; ++i) {
        EXPECT_EQ(seen_[i].message.wParam, static_cast<uint64_t>(i)) << "served out of order";
        EXPECT_EQ(winmsg_test::ReadToEnd(peers[i]).size(), 8u) << "peer " << i << " got no answer";
        ::close(peers[i]);
    }
}

TEST_F(MessageTest, HandlerMayPollAgainFromItsOwnModalLoop) {
    const int first = QueueMessage(receiver_.SocketPath(), 1);
    const int second = QueueMessage(receiver_.SocketPath(), 2);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    std::vector<uint64_t> order;
    std::function<int64_t(const winmsg::Message&)> handler = [&](const winmsg::Message& message) {
        order.push_back(message.wParam);
        if (message.wParam == 1) receiver_.Poll(handler);
        order.push_back(message.wParam + 10);
        return static_cast<int64_t>(message.wParam);
    };
    receiver_.Poll(handler);

    EXPECT_EQ(order, (std::vector<uint64_t>{1, 2, 12, 11}));
    for (const auto& [fd, expected] : {std::pair{first, int64_t{1}}, std::pair{second, int64_t{2}}}) {
        const auto answer = winmsg_test::ReadToEnd(fd);
        ::close(fd);
        ASSERT_EQ(answer.size(), 8u);
        EXPECT_EQ(winmsg_test::LittleEndianInt64(answer.data()), expected);
    }
}

// Waits until the receiver has read everything this socket sent so far.
void AwaitConsumed(int fd) {
    int unread = 0;
    while (::ioctl(fd, SIOCOUTQ, &unread) == 0 && unread > 0) ::sched_yield();
}

TEST_F(MessageTest, MessageArrivingInPiecesIsAssembledAndCutAtItsSize) {
    const std::string path = receiver_.SocketPath();
    Child sender([&] {
        const int fd = winmsg_test::ConnectTo(path);
        if (fd < 0) return int64_t{-1};
        const std::vector<unsigned char> header =
            winmsg_test::MessageBytes(winmsg::kCopyData, 9, 100, 0, 6, {});
        winmsg_test::SendAll(fd, header);
        AwaitConsumed(fd);
        winmsg_test::SendAll(fd, {'a', 'b', 'c'});
        AwaitConsumed(fd);
        // The rest, and bytes beyond the declared size that must not be read.
        winmsg_test::SendAll(fd, {'d', 'e', 'f', 'X', 'Y', 'Z'});
        const std::vector<unsigned char> answer = winmsg_test::ReadToEnd(fd);
        ::close(fd);
        return answer.size() == 8 ? winmsg_test::LittleEndianInt64(answer.data()) : int64_t{-1};
    });
    winmsg_test::ServeUntilReported(receiver_, sender, Recording(seen_, 0x1122334455667788));

    EXPECT_EQ(sender.Result(), 0x1122334455667788);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].message.wParam, 9u);
    EXPECT_EQ(seen_[0].payload, (std::vector<unsigned char>{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST(SenderWireTest, WritesTheDocumentedBytesAndReadsALittleEndianAnswer) {
    ScopedRuntimeDir runtime;
    ASSERT_FALSE(winmsg::ChannelDirectory().empty());
    // A bare listener in place of a receiver, to see the sender's raw bytes.
    const std::string path = runtime.Channel() + "/6f6c766172696e.1";
    const auto listener = test_support::ListenOn(path);
    ASSERT_TRUE(listener) << path << ": " << std::strerror(errno);

    Child sender([] {
        const auto window = winmsg::FindWindow("Olvarin");
        if (!window) return int64_t{-1};
        const unsigned char data[3] = {0xE3, 0x81, 0x82};
        return winmsg::SendCopyData(*window, 0xA1A2A3A4A5A6A7A8ull, 100, 3, data);
    });
    const std::vector<unsigned char> expected = {'W',  'M',  'S',  'G',                           // magic
                                                 0x4A, 0,    0,    0,                             // message
                                                 0xA8, 0xA7, 0xA6, 0xA5, 0xA4, 0xA3, 0xA2, 0xA1,  // wParam
                                                 100,  0,    0,    0,    0,    0,    0,    0,     // dwData
                                                 0,    0,    0,    0,                             // flags
                                                 3,    0,    0,    0,                             // cbData
                                                 0xE3, 0x81, 0x82};
    std::vector<unsigned char> received;
    // The sender's look-up connects once and hangs up before it sends.
    while (received.empty()) {
        const int peer = ::accept(listener.Get(), nullptr, nullptr);
        ASSERT_GE(peer, 0);
        received.resize(expected.size());
        size_t got = 0;
        while (got < received.size()) {
            const ssize_t n = ::recv(peer, received.data() + got, received.size() - got, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        received.resize(got);
        if (!received.empty()) {
            const unsigned char answer[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            ASSERT_EQ(::send(peer, answer, sizeof answer, MSG_NOSIGNAL), 8);
        }
        ::close(peer);
    }

    EXPECT_EQ(received, expected);
    EXPECT_EQ(sender.Result(), -2);
}

}  // namespace
