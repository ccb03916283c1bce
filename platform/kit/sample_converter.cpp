/*
 * Converts the decoder's 16-bit system-endian samples into the mixer's sample type and channel
 * count through one SDL audio stream. Open builds the stream, Put and Flush feed it, and Ready and
 * Take drain it in whole frames. Both sides use the same rate.
 */
#include "platform/kit/sample_converter.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace kit::detail {

int DecoderChannels(const SampleFormat& format) {
    // A 6-channel mixer, for example, gets stereo from the decoder, which SDL then spreads over
    // the six channels.
    return format.channels == 1 ? 1 : 2;
}

bool NeedsConverter(const SampleFormat& format) {
    // A mono mixer of 16-bit system-endian samples needs no converter; a stereo mixer of float
    // samples does.
    return DecoderChannels(format) != format.channels || format.format != AUDIO_S16SYS;
}

std::unique_ptr<SampleConverter> SampleConverter::Open(const SampleFormat& format, std::string& error) {
    std::unique_ptr<SampleConverter> converter(new SampleConverter());
    converter->stream_.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(DecoderChannels(format)),
                                                format.rate, format.format,
                                                static_cast<Uint8>(format.channels), format.rate));
    if (!converter->stream_) {
        error = SDL_GetError();
        return nullptr;
    }
    converter->frameBytes_ = format.FrameBytes();
    return converter;
}

bool SampleConverter::Put(const uint8_t* data, size_t size) {
    if (SDL_AudioStreamPut(stream_.get(), data, static_cast<int>(size)) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    return true;
}

bool SampleConverter::Flush() {
    if (SDL_AudioStreamFlush(stream_.get()) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    return true;
}

void SampleConverter::Clear() {
    SDL_AudioStreamClear(stream_.get());
}

size_t SampleConverter::Ready(size_t most) const {
    const int available = SDL_AudioStreamAvailable(stream_.get());
    // A negative count from SDL is read as none. With 4-byte frames, 10 bytes ready and most 100,
    // this gives 8.
    return std::min(static_cast<size_t>(std::max(available, 0)), most) / frameBytes_ * frameBytes_;
}

bool SampleConverter::Take(uint8_t* out, size_t bytes) {
    const int taken = SDL_AudioStreamGet(stream_.get(), out, static_cast<int>(bytes));
    // Fewer bytes than asked for is a failure too, not a partial take.
    if (taken == static_cast<int>(bytes)) return true;
    error_ = taken < 0 ? SDL_GetError() : "SDL gave fewer samples than it had ready";
    return false;
}

}  // namespace kit::detail
