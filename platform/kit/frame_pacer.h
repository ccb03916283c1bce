// Fixed 1/60 s frame deadlines on a monotonic counter.
#pragma once

#include <cstdint>

namespace kit::detail {

class FramePacer {
public:
    // frequency: counter ticks per second; rate: frames per second.
    FramePacer(uint64_t frequency, int rate);

    // Called once per frame after presenting, with the counter's value now.
    // Returns the counter value to sleep until (now when no wait is due).
    // Deadlines lie on a fixed grid, so short oversleeps do not add up; when
    // more than 100 ms behind, the grid restarts at now instead of rushing
    // through the missed frames.
    uint64_t NextWake(uint64_t now);

private:
    uint64_t Deadline(uint64_t frame) const;

    uint64_t frequency_;
    uint64_t rate_;
    uint64_t origin_ = 0;
    uint64_t frame_ = 0;
    bool started_ = false;
};

}  // namespace kit::detail
