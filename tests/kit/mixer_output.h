// What the kit's mixer puts out, seen by the sound tests from the mixer's own
// thread after every pass (SDL_mixer's post-mix hook). The test mode's silent
// driver mixes in real time, so a test waits for passes, never for a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Waits for done to hold, looking every few milliseconds; false once the
// guard (20 s, far beyond what any wait here needs) has passed first.
bool WaitUntil(const std::function<bool()>& done);

class MixerOutput {
public:
    // Keeps up to keepFrames sample frames of what the mixer puts out, from
    // the start of the first pass that carries sound; the mixer's samples
    // must then be 16-bit.
    explicit MixerOutput(size_t keepFrames = 0);
    ~MixerOutput();
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    // Passes mixed since this began to watch.
    int Passes() const { return passes_; }
    // Waits for a pass that carries sound, counting from now.
    bool Sounds();
    // Waits until count more passes have been mixed.
    bool Passed(int count);
    // Waits until all keepFrames are kept.
    bool Kept();
    // The samples kept so far, interleaved.
    std::vector<int16_t> Samples() const;

private:
    static void Seen(void* self, uint8_t* stream, int bytes);

    size_t keepSamples_;
    std::atomic<int> passes_{0};
    std::atomic<int> passesWithSound_{0};
    mutable std::mutex mutex_;
    std::vector<int16_t> kept_;  // under mutex_
    std::atomic<bool> full_{false};
};
