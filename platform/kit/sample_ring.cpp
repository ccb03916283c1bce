#include "platform/kit/sample_ring.h"

#include <algorithm>
#include <cstring>

namespace kit::detail {

SampleRing::SampleRing(size_t capacity) : bytes_(new uint8_t[capacity]), capacity_(capacity) {}

// Each side reads its own counter relaxed and the other's with acquire. The
// other side stores with release only after its bytes are copied, so the
// bytes a counter covers are always whole.
std::span<uint8_t> SampleRing::Free() {
    const uint64_t written = written_.load(std::memory_order_relaxed);
    const size_t room = capacity_ - static_cast<size_t>(written - taken_.load(std::memory_order_acquire));
    const size_t at = static_cast<size_t>(written % capacity_);
    return {bytes_.get() + at, std::min(room, capacity_ - at)};
}

void SampleRing::Commit(size_t bytes) {
    written_.store(written_.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
}

size_t SampleRing::Ready() const {
    return static_cast<size_t>(written_.load(std::memory_order_acquire) -
                               taken_.load(std::memory_order_relaxed));
}

void SampleRing::Take(uint8_t* out, size_t bytes) {
    const uint64_t taken = taken_.load(std::memory_order_relaxed);
    const size_t at = static_cast<size_t>(taken % capacity_);
    const size_t first = std::min(bytes, capacity_ - at);
    std::memcpy(out, bytes_.get() + at, first);
    std::memcpy(out + first, bytes_.get(), bytes - first);
    taken_.store(taken + bytes, std::memory_order_release);
}

}  // namespace kit::detail
