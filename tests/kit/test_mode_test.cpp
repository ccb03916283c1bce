// The window side of test mode: messages reach the hook in order, close is
// reported and sticks, keys and focus are what the test set, error boxes are
// recorded, and random numbers follow their seed.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"

namespace {

// One hook call, kept as it arrived. bytes copies the payload so the checks never read through
// lpData after Record returns.
struct Seen {
    kit::WindowHandle window;
    uint32_t message;
    uint64_t wParam;
    uint64_t dwData;
    uint32_t cbData;
    // Set when lpData was null, which tells a null payload apart from an empty one whose pointer
    // is set.
    bool nullData;
    std::vector<uint8_t> bytes;
};

// Shared by Record and the tests. MessageTest::SetUp resets both before each test.
std::vector<Seen> seen;
bool shutDownInHook = false;

// Every lParam is read as a CopyData pointer, even for message 0x10, so each message the tests
// queue carries a CopyData.
int64_t Record(kit::WindowHandle window, uint32_t message, uint64_t wParam, intptr_t lParam) {
    const auto* data = reinterpret_cast<const kit::CopyData*>(lParam);
    Seen s{window, message, wParam, data->dwData, data->cbData, data->lpData == nullptr, {}};
    if (data->lpData != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(data->lpData);
        s.bytes.assign(bytes, bytes + data->cbData);
    }
    seen.push_back(s);
    // Shutdown is called in the middle of a ProcessMessages call, which must stop delivering what
    // is still queued.
    if (shutDownInHook) kit::Shutdown();  // what a fatal error inside the hook does
    return 0;
}

class MessageTest : public KitTest {
protected:
    // The base set-up runs first. Then the records of earlier tests are cleared and Record is
    // installed as the hook.
    void SetUp() override {
        KitTest::SetUp();
        seen.clear();
        shutDownInHook = false;
        kit::SetWindowHook(Record);
    }
};

// Messages wait in the queue until ProcessMessages runs. One call hands all three to the hook in
// order, with the main window's handle, and a second call finds nothing left.
TEST_F(MessageTest, QueuedMessagesReachTheHookInOrder) {
    kit::test::QueueMessage(kit::kCopyDataMessage, 7, 100, {1, 2, 3}, false);
    kit::test::QueueMessage(kit::kCopyDataMessage, 8, 100, {}, true);
    kit::test::QueueMessage(0x10, 0, 5, {9}, false);
    EXPECT_TRUE(seen.empty()) << "nothing before the message step";
    EXPECT_EQ(kit::ProcessMessages(), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].window, kit::MainWindow());
    EXPECT_NE(seen[0].window, 0);
    EXPECT_EQ(seen[0].message, kit::kCopyDataMessage);
    EXPECT_EQ(seen[0].wParam, 7u);
    EXPECT_EQ(seen[0].dwData, 100u);
    EXPECT_EQ(seen[0].cbData, 3u);
    EXPECT_EQ(seen[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(seen[1].nullData);
    EXPECT_EQ(seen[2].message, 0x10u);
    EXPECT_EQ(seen[2].dwData, 5u);
    EXPECT_EQ(kit::ProcessMessages(), 0);
    EXPECT_EQ(seen.size(), 3u) << "each message is delivered once";
}

// With the null flag false, an empty payload still arrives as a non-null pointer with cbData 0, so
// a hook can tell empty from absent.
TEST_F(MessageTest, EmptyPayloadWithoutNullFlagArrivesAsNonNullPointer) {
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, {}, false);
    EXPECT_EQ(kit::ProcessMessages(), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].nullData) << "only the null flag gives a null pointer, as on the channel";
    EXPECT_EQ(seen[0].cbData, 0u);
}

// After RequestClose, every ProcessMessages returns nonzero and a message queued later is never
// delivered. Only Shutdown followed by Init brings back a window whose ProcessMessages returns 0.
TEST_F(MessageTest, CloseIsReportedFromThenOn) {
    EXPECT_EQ(kit::ProcessMessages(), 0);
    kit::test::RequestClose();
    EXPECT_NE(kit::ProcessMessages(), 0);
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, {}, true);
    EXPECT_NE(kit::ProcessMessages(), 0);
    EXPECT_TRUE(seen.empty()) << "a closed window gets no more messages";
    kit::Shutdown();
    ASSERT_EQ(kit::Init(), 0);
    EXPECT_EQ(kit::ProcessMessages(), 0) << "a new session opens a new window";
}

// Record shuts the kit down during the first message. ProcessMessages then returns nonzero and the
// second message never reaches the hook.
TEST_F(MessageTest, ShutdownInsideTheHookEndsDelivery) {
    shutDownInHook = true;
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, {}, true);
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, {}, true);
    EXPECT_NE(kit::ProcessMessages(), 0);
    EXPECT_EQ(seen.size(), 1u);
}

// A message processed with no hook is discarded rather than kept for a later hook, so the second
// call delivers nothing.
TEST_F(MessageTest, WithoutHookMessagesAreDropped) {
    kit::SetWindowHook(nullptr);
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, {}, true);
    EXPECT_EQ(kit::ProcessMessages(), 0);
    kit::SetWindowHook(Record);
    EXPECT_EQ(kit::ProcessMessages(), 0);
    EXPECT_TRUE(seen.empty());
}

using InputTest = KitTest;

// A session starts with all 256 keys up and the window active. SetKeys replaces the whole table
// and SetActive overrides focus until Shutdown, after which Init restores both.
TEST_F(InputTest, KeysAndFocusAreWhatTheTestSet) {
    uint8_t keys[256] = {};
    kit::GetKeyTable(keys);
    EXPECT_EQ(std::count(keys, keys + 256, 0), 256);
    EXPECT_TRUE(kit::IsWindowActive());
    uint8_t set[256] = {};
    set[0x2D] = 1;
    set[0xC8] = 1;
    kit::test::SetKeys(set);
    kit::test::SetActive(false);
    kit::GetKeyTable(keys);
    EXPECT_EQ(std::memcmp(keys, set, 256), 0);
    EXPECT_FALSE(kit::IsWindowActive());
    kit::Shutdown();
    ASSERT_EQ(kit::Init(), 0);
    kit::GetKeyTable(keys);
    EXPECT_EQ(keys[0x2D], 0) << "a new session starts with no key down";
    EXPECT_TRUE(kit::IsWindowActive());
}

using ErrorBoxTest = KitTest;

// Each box is recorded as UTF-8 text and written to stderr as "title: text" on a single line: the
// newline in "two\nlines" becomes a space.
TEST_F(ErrorBoxTest, RecordsUtf8TextAndWritesOneLine) {
    testing::internal::CaptureStderr();
    kit::ShowErrorBox("ERROR", "画像読み込み失敗 [./res/graphs_02/cursor.png]");
    kit::ShowErrorBox("ERROR", "two\nlines");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string expected =
        reinterpret_cast<const char*>(u8"画像読み込み失敗 [./res/graphs_02/cursor.png]");
    ASSERT_EQ(kit::test::ErrorBoxes().size(), 2u);
    EXPECT_EQ(kit::test::ErrorBoxes()[0], expected);
    EXPECT_EQ(err, "ERROR: " + expected + "\nERROR: two lines\n");
}

// A cut lead byte at the end is recorded as U+FFFD. Capturing stderr only keeps the box's line out
// of the test log.
TEST_F(ErrorBoxTest, InvalidBytesBecomeReplacementCharacters) {
    testing::internal::CaptureStderr();
    kit::ShowErrorBox("ERROR", "bad \x82");
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(kit::test::ErrorBoxes().size(), 1u);
    EXPECT_EQ(kit::test::ErrorBoxes()[0], reinterpret_cast<const char*>(u8"bad \uFFFD"));
}

// Random(3) gives 0 to 3 inclusive, and 400 draws reach all four values. Reseeding with 1234
// replays the same sequence, and seed 1235 gives a different one.
TEST(RandomTest, SameSeedSameSequenceWithinRange) {
    std::vector<int> first, second;
    std::set<int> values;
    kit::SetRandomSeed(1234);
    for (int i = 0; i < 400; ++i) first.push_back(kit::Random(3));
    kit::SetRandomSeed(1234);
    for (int i = 0; i < 400; ++i) second.push_back(kit::Random(3));
    EXPECT_EQ(first, second);
    for (int v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 3);
        values.insert(v);
    }
    EXPECT_EQ(values.size(), 4u) << "both ends are reachable";
    kit::SetRandomSeed(1235);
    std::vector<int> other;
    for (int i = 0; i < 400; ++i) other.push_back(kit::Random(3));
    EXPECT_NE(first, other);
}

// A maximum of 0 or below gives 0. At 2147483647, max + 1 would not fit in an int, yet each of the
// 100 results must still be non-negative.
TEST(RandomTest, DegenerateMaximaGiveZero) {
    EXPECT_EQ(kit::Random(0), 0);
    EXPECT_EQ(kit::Random(-5), 0);
    kit::SetRandomSeed(1);
    for (int i = 0; i < 100; ++i) {
        const int v = kit::Random(2147483647);
        EXPECT_GE(v, 0);
    }
}

}  // namespace
