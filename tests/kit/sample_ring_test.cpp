// The ring between the music's reader thread and the mixer's: what goes in
// comes out in order, whole and once, round the end of the ring, while the
// two threads run at once without a lock.
#include "platform/kit/sample_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace {

using kit::detail::SampleRing;

// The byte at position i of the stream: a sequence that repeats only after
// 251 bytes, which no size here divides.
uint8_t ByteAt(uint64_t i) {
    return static_cast<uint8_t>(i % 251);
}

// Free() stops at the ring's end; the rest of the room follows once that
// part is handed over. Nothing is free while the ring is full.
TEST(SampleRingTest, FreeRunStopsAtTheEndAndTheRoomFollows) {
    SampleRing ring(10);
    ASSERT_EQ(ring.Free().size(), 10u);
    ring.Commit(7);
    uint8_t out[10];
    ring.Take(out, 5);
    EXPECT_EQ(ring.Ready(), 2u);
    EXPECT_EQ(ring.Free().size(), 3u) << "up to the end of the ring";
    ring.Commit(3);
    EXPECT_EQ(ring.Free().size(), 5u) << "from the start, up to what is unread";
    ring.Commit(5);
    EXPECT_TRUE(ring.Free().empty()) << "full";
    EXPECT_EQ(ring.Ready(), 10u);
}

// A writer and a reader on threads of their own, each in steps of sizes
// that do not divide the ring's, pass 4 MiB through a ring of 1,000 bytes.
TEST(SampleRingTest, TwoThreadsPassEveryByteInOrder) {
    constexpr uint64_t kTotal = uint64_t{4} << 20;
    SampleRing ring(1000);
    std::thread writer([&] {
        uint64_t written = 0;
        for (size_t step = 1; written < kTotal; step = step % 397 + 13) {
            const std::span<uint8_t> free = ring.Free();
            const size_t bytes = std::min<uint64_t>({free.size(), step, kTotal - written});
            for (size_t i = 0; i < bytes; ++i) free[i] = ByteAt(written + i);
            ring.Commit(bytes);
            written += bytes;
            if (bytes == 0) std::this_thread::yield();
        }
    });
    uint64_t taken = 0;
    uint64_t wrong = 0;
    std::vector<uint8_t> out(1024);
    for (size_t step = 1; taken < kTotal; step = step % 509 + 7) {
        const size_t bytes = std::min(ring.Ready(), step);
        ring.Take(out.data(), bytes);
        for (size_t i = 0; i < bytes; ++i) wrong += out[i] != ByteAt(taken + i);
        taken += bytes;
        if (bytes == 0) std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(ring.Ready(), 0u);
}

}  // namespace
