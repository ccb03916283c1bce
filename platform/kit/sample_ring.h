// A ring of sample bytes between one writing thread and one reading thread,
// without a lock: each side moves only its own counter, and neither ever
// waits for the other. Internal to the kit's sound code.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kit::detail {

class SampleRing {
public:
    explicit SampleRing(size_t capacity);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    size_t Capacity() const { return capacity_; }

    // The writer's side. Free() is where the next bytes go: the free bytes
    // that follow each other from the write position, so it may be shorter
    // than all the room there is when the free space wraps round.
    std::span<uint8_t> Free();
    // Hands over the first bytes of Free() to the reader.
    void Commit(size_t bytes);

    // The reader's side: bytes handed over and not yet taken.
    size_t Ready() const;
    // Takes bytes, no more than Ready(), into out.
    void Take(uint8_t* out, size_t bytes);

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_;
    // Bytes ever written and ever taken. They only grow, and 64 bits never
    // run out, so their difference is what the ring holds.
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> taken_{0};
};

}  // namespace kit::detail
