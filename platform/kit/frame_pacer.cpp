/*
 * Maps each presented frame to a counter value to sleep until, on a grid of 1/rate second steps
 * anchored at the first call's counter value.
 */
#include "platform/kit/frame_pacer.h"

namespace kit::detail {

// A zero frequency or a non-positive rate falls back to 1 and 60, so Deadline never divides by
// zero.
FramePacer::FramePacer(uint64_t frequency, int rate)
    : frequency_(frequency == 0 ? 1 : frequency), rate_(rate <= 0 ? 60 : static_cast<uint64_t>(rate)) {}

uint64_t FramePacer::Deadline(uint64_t frame) const {
    // Whole seconds and the remainder apart, so the product cannot overflow.
    return origin_ + (frame / rate_) * frequency_ + (frame % rate_) * frequency_ / rate_;
}

uint64_t FramePacer::NextWake(uint64_t now) {
    if (!started_) {
        started_ = true;
        origin_ = now;
        frame_ = 1;
        return Deadline(frame_);
    }
    ++frame_;
    uint64_t deadline = Deadline(frame_);
    // Late by more than a tenth of a second (100000 ticks at 1 MHz): re-anchor at now with frame
    // 0, so the next call aims one frame past now.
    if (now > deadline && now - deadline > frequency_ / 10) {
        origin_ = now;
        frame_ = 0;
        return now;
    }
    return deadline > now ? deadline : now;
}

}  // namespace kit::detail
