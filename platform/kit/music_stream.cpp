#include "platform/kit/music_stream.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kit::detail {
namespace {

// What the decoder hands the converter at a time: a few frames of MP3.
constexpr size_t kDecodedBytes = 16384;

}  // namespace

std::unique_ptr<MusicStream> MusicStream::Open(std::shared_ptr<const RegularFile> file,
                                               const std::string& path, const SampleFormat& format, bool loop,
                                               std::string& error) {
    std::unique_ptr<MusicStream> stream(new MusicStream());
    stream->file_ = std::move(file);
    stream->source_ = Mp3Source::File(*stream->file_);
    stream->format_ = format;
    stream->path_ = path;
    stream->loop_ = loop;
    const int channels = format.channels == 1 ? 1 : 2;
    stream->decoder_ = OpenMp3Decoder(format.rate, channels, stream->source_, error);
    if (!stream->decoder_) return nullptr;
    if (channels != format.channels || format.format != AUDIO_S16SYS) {
        stream->converter_.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), format.rate,
                                                    format.format, static_cast<Uint8>(format.channels),
                                                    format.rate));
        if (!stream->converter_) {
            error = SDL_GetError();
            return nullptr;
        }
        stream->decoded_.resize(kDecodedBytes);
    }
    return stream;
}

MusicStream::~MusicStream() = default;

size_t MusicStream::Fill(uint8_t* out, size_t bytes) {
    size_t done = 0;
    while (done < bytes && Sounding()) {
        const size_t got = Read(out + done, bytes - done);
        if (got == 0) {
            EndPass();
            continue;
        }
        done += got;
        passBytes_ += got;
    }
    return done;
}

size_t MusicStream::Read(uint8_t* out, size_t bytes) {
    const size_t frame = format_.FrameBytes();
    size_t got = 0;
    while (got < bytes) {
        if (converter_) {
            const int available = SDL_AudioStreamAvailable(converter_.get());
            // SDL hands out whole frames only: a request of any other size fails.
            const size_t request =
                std::min(static_cast<size_t>(std::max(available, 0)), bytes - got) / frame * frame;
            if (request > 0) {
                const int taken = SDL_AudioStreamGet(converter_.get(), out + got, static_cast<int>(request));
                if (taken <= 0) {
                    stopped_ = SDL_GetError();
                    decoderDone_ = true;
                    break;
                }
                got += static_cast<size_t>(taken);
                continue;
            }
        }
        if (decoderDone_) break;
        uint8_t* into = converter_ ? decoded_.data() : out + got;
        const size_t room = converter_ ? decoded_.size() : bytes - got;
        size_t decoded = 0;
        const int result = mpg123_read(decoder_.get(), into, room, &decoded);
        if (converter_ && decoded > 0 &&
            SDL_AudioStreamPut(converter_.get(), into, static_cast<int>(decoded)) != 0) {
            stopped_ = SDL_GetError();
            decoderDone_ = true;
            break;
        }
        if (!converter_) got += decoded;
        if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && decoded > 0)) continue;
        // The end of the file, or junk the decoder cannot step over: what
        // follows the junk is not played, as a decoded sound keeps nothing
        // past it.
        if (result != MPG123_DONE && result != MPG123_OK) stopped_ = mpg123_strerror(decoder_.get());
        decoderDone_ = true;
        if (converter_) SDL_AudioStreamFlush(converter_.get());
    }
    return got;
}

void MusicStream::EndPass() {
    if (!stopped_.empty() && !saidCut_) {
        const double seconds = static_cast<double>(passBytes_ / format_.FrameBytes()) / format_.rate;
        std::fprintf(stderr, "kit: sound %s is cut at %.1f s, where its decoding stopped: %s\n",
                     path_.c_str(), seconds, stopped_.c_str());
        saidCut_ = true;
    }
    std::string error;
    // A pass from the start that gave nothing would give nothing again.
    if (!loop_ || passBytes_ == 0 || !RestartMp3Decoder(decoder_.get(), source_, error)) {
        sounding_.store(false, std::memory_order_relaxed);
        return;
    }
    if (converter_) SDL_AudioStreamClear(converter_.get());
    decoderDone_ = false;
    stopped_.clear();
    passBytes_ = 0;
}

}  // namespace kit::detail
