/*
 * Watches SDL_mixer's output through its post-mix hook, which calls Seen on the mixer's thread
 * after each pass. Seen counts passes, and passes with any non-zero byte, and copies samples into
 * kept_ from the first sounding pass until keepSamples_ are held. The waiting methods poll those
 * atomics with WaitUntil, so tests wait on passes rather than on time.
 */
#include "tests/kit/mixer_output.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

bool WaitUntil(const std::function<bool()>& done) {
    const Uint64 deadline = SDL_GetTicks64() + 20000;
    while (!done()) {
        if (SDL_GetTicks64() >= deadline) return false;
        SDL_Delay(2);
    }
    return true;
}

MixerOutput::MixerOutput(size_t keepFrames) {
    int channels = 0;
    Mix_QuerySpec(nullptr, nullptr, &channels);
    // Frames become interleaved samples. For example, 1000 stereo frames give 2000 samples.
    keepSamples_ = keepFrames * static_cast<size_t>(channels);
    // With nothing to keep, full_ starts true and Seen never takes the lock.
    full_ = keepSamples_ == 0;
    Mix_SetPostMix(&Seen, this);
}

MixerOutput::~MixerOutput() {
    Mix_SetPostMix(nullptr, nullptr);
}

bool MixerOutput::Sounds() {
    const int before = passesWithSound_;
    return WaitUntil([&] { return passesWithSound_ > before; });
}

bool MixerOutput::Passed(int count) {
    const int until = passes_ + count;
    return WaitUntil([&] { return passes_ >= until; });
}

bool MixerOutput::Kept() {
    return WaitUntil([&] { return full_.load(); });
}

std::vector<int16_t> MixerOutput::Samples() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return kept_;
}

void MixerOutput::Seen(void* self, uint8_t* stream, int bytes) {
    MixerOutput& output = *static_cast<MixerOutput*>(self);
    ++output.passes_;
    const bool sound = std::any_of(stream, stream + bytes, [](uint8_t byte) { return byte != 0; });
    if (sound) ++output.passesWithSound_;
    if (output.full_) return;
    const std::lock_guard<std::mutex> lock(output.mutex_);
    if (output.kept_.empty() && !sound) return;
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    // Each byte pair is one 16-bit sample, and the count is clamped so kept_ never grows past
    // keepSamples_.
    const size_t count = std::min(static_cast<size_t>(bytes) / 2, output.keepSamples_ - output.kept_.size());
    output.kept_.insert(output.kept_.end(), samples, samples + count);
    output.full_ = output.kept_.size() == output.keepSamples_;
}
