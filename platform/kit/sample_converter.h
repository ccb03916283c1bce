// From the decoder's samples to the mixer's sample format. libmpg123 gives
// 16-bit samples, mono or stereo, at the mixer's rate; where the mixer wants
// another sample type or more than two channels, SDL's audio stream converts
// them. Internal to the kit's sound code.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kit/mp3_decode.h"

namespace kit::detail {

// The channels to decode for a mixer of format: mono for a mono mixer,
// stereo for any other.
int DecoderChannels(const SampleFormat& format);

// Whether the decoder's samples need a SampleConverter to become format.
bool NeedsConverter(const SampleFormat& format);

class SampleConverter {
public:
    // A converter from the decoder's samples into format. Null with error
    // set when SDL cannot make one.
    static std::unique_ptr<SampleConverter> Open(const SampleFormat& format, std::string& error);

    // Why SDL failed the last call, or empty.
    const std::string& Error() const { return error_; }

    // Takes the decoder's samples in; false with Error() set on failure.
    bool Put(const uint8_t* data, size_t size);
    // Makes the last samples put in ready, at the end of the input.
    bool Flush();
    // Forgets every sample put in and not yet taken out.
    void Clear();
    // How many bytes are ready to be taken out, up to most, in whole sample
    // frames: SDL hands out whole frames only, and a request of any other
    // size fails.
    size_t Ready(size_t most) const;
    // Takes bytes, no more than Ready() said, into out; false with Error()
    // set on failure.
    bool Take(uint8_t* out, size_t bytes);

private:
    struct StreamFree {
        void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
    };

    SampleConverter() = default;

    std::unique_ptr<SDL_AudioStream, StreamFree> stream_;
    size_t frameBytes_ = 0;
    std::string error_;
};

}  // namespace kit::detail
