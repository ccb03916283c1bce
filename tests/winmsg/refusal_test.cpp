// Peers that must not get through, and a receiver that keeps serving after them.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winmsg/winmsg.h"
#include "tests/support/nobody.h"
#include "tests/winmsg/channel_test_support.h"

namespace {

using winmsg_test::Child;
using winmsg_test::ScopedRuntimeDir;

// A value a real reply can carry and that differs from 0 (closed unanswered) and -1 (no window
// found), so a served message is plain from the child's result.
constexpr int64_t kServed = 77;

class RefusalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(receiver_.IsRegistered()) << receiver_.Error(); }

    // Each call to the returned handler adds one to handled_ and answers kServed, so a test can
    // tell whether any message got through.
    winmsg_test::Handler Counting() {
        return [this](const winmsg::Message&) {
            ++handled_;
            return kServed;
        };
    }

    // A well-behaved sender afterwards must still be served.
    void ExpectStillServing() {
        // Counted from before, as a bad peer has already run and must have left handled_ at 0.
        const int before = handled_;
        Child next([] {
            const auto window = winmsg::FindWindow("Olvarin");
            return window ? winmsg::SendCopyData(*window, 0, 100, 0, nullptr) : int64_t{-1};
        });
        // Drives the receiver with the counting handler until the child reports its result.
        winmsg_test::ServeUntilReported(receiver_, next, Counting());
        EXPECT_EQ(next.Result(), kServed);
        EXPECT_EQ(handled_, before + 1);
    }

    // Declared before receiver_, so the runtime directory exists before the receiver binds its
    // socket and outlives it.
    ScopedRuntimeDir runtime_;
    winmsg::Receiver receiver_{"Olvarin"};
    int handled_ = 0;
};

struct BadPeerCase {
    const char* name;
    std::vector<unsigned char> bytes;
};

// Keeps only the first size bytes; HalfHeader keeps 16 of the 32 header bytes.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Overwrites the first magic byte of an otherwise valid 4-byte message.
std::vector<unsigned char> WrongMagic() {
    auto bytes = winmsg_test::MessageBytes(winmsg::kCopyData, 0, 100, 0, 4, {1, 2, 3, 4});
    bytes[0] = 'X';
    return bytes;
}

// SilentPeer, HalfHeader, HeaderWithoutPayload and TruncatedPayload stay incomplete and wait out
// their time; WrongMagic and OversizePayload are refused on their header.
const std::vector<BadPeerCase> kBadPeers = {
    {"SilentPeer", {}},
    {"HalfHeader", Cut(winmsg_test::MessageBytes(winmsg::kCopyData, 0, 100, 0, 904, {}), 16)},
    {"HeaderWithoutPayload", winmsg_test::MessageBytes(winmsg::kCopyData, 0, 100, 0, 904, {})},
    {"TruncatedPayload",
     winmsg_test::MessageBytes(winmsg::kCopyData, 0, 100, 0, 904, winmsg_test::Pattern(500))},
    {"WrongMagic", WrongMagic()},
    {"OversizePayload", winmsg_test::MessageBytes(winmsg::kCopyData, 0, 100, 0, winmsg::kMaxPayload + 1,
                                                  winmsg_test::Pattern(winmsg::kMaxPayload + 1))},
};

// Makes gtest print a case by its name rather than its byte vector.
void PrintTo(const BadPeerCase& c, std::ostream* out) {
    *out << c.name;
}

class BadPeerTest : public RefusalTest, public ::testing::WithParamInterface<BadPeerCase> {};

// Incomplete messages are dropped once their 200 ms are up; malformed and
// oversized ones at once. Either way the peer is closed unanswered.
TEST_P(BadPeerTest, IsClosedUnansweredAndTheNextSenderIsServed) {
    const std::string path = receiver_.SocketPath();
    const std::vector<unsigned char>& bytes = GetParam().bytes;
    // The child reports how many answer bytes came back before the receiver hung up, or -1 if it
    // could not connect.
    Child peer([&] {
        const int fd = winmsg_test::ConnectTo(path);
        if (fd < 0) return int64_t{-1};
        winmsg_test::SendAll(fd, bytes);
        const auto answer = winmsg_test::ReadToEnd(fd);
        ::close(fd);
        return static_cast<int64_t>(answer.size());
    });
    winmsg_test::ServeUntilReported(receiver_, peer, Counting());

    EXPECT_EQ(peer.Result(), 0) << "answer bytes the bad peer received";
    EXPECT_EQ(handled_, 0);
    ExpectStillServing();
}

INSTANTIATE_TEST_SUITE_P(Cases, BadPeerTest, ::testing::ValuesIn(kBadPeers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefusalTest, PeerOfAnotherUserIsClosedUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    // Open the way to the socket for this test only; the check that remains is
    // the receiver's own look at its peer.
    ASSERT_EQ(::chmod(runtime_.Root().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(runtime_.Channel().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(receiver_.SocketPath().c_str(), 0777), 0);

    const std::string path = receiver_.SocketPath();
    Child foreign([&] {
        // Fails with -2, kept apart from -1 for a failed connect.
        if (!test_support::BecomeNobodyForGood()) return int64_t{-2};
        const int fd = winmsg_test::ConnectTo(path);
        if (fd < 0) return int64_t{-1};
        // Flags 1 with size 904 and no payload is a complete null-payload message, so only the
        // peer's identity can make the receiver refuse it.
        winmsg_test::SendAll(fd, winmsg_test::MessageBytes(winmsg::kCopyData, 0, 100, 1, 904, {}));
        const auto answer = winmsg_test::ReadToEnd(fd);
        ::close(fd);
        return static_cast<int64_t>(answer.size());
    });
    winmsg_test::ServeUntilReported(receiver_, foreign, Counting());

    EXPECT_EQ(foreign.Result(), 0) << "-2: could not become nobody, -1: could not connect";
    EXPECT_EQ(handled_, 0);
    ASSERT_EQ(::chmod(runtime_.Channel().c_str(), 0700), 0);
    ExpectStillServing();
}

TEST_F(RefusalTest, OversizePayloadIsNotEvenSent) {
    // One byte over the limit, so the check happens in the sender before it connects.
    const std::vector<unsigned char> big(winmsg::kMaxPayload + 1, 0x5A);
    EXPECT_EQ(winmsg::SendCopyData(winmsg::Window{receiver_.SocketPath()}, 0, 100,
                                   static_cast<uint32_t>(big.size()), big.data()),
              0);
    // A zero timeout asks only whether a connection is already waiting on the listening handle.
    pollfd waiting{receiver_.Handle(), POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "the sender connected";
}

}  // namespace
