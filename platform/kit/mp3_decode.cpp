#include "platform/kit/mp3_decode.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kit::detail {
namespace {

struct DecoderDelete {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Decoder = std::unique_ptr<mpg123_handle, DecoderDelete>;

struct StreamFree {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
using Stream = std::unique_ptr<SDL_AudioStream, StreamFree>;

// The file's bytes as the decoder reads them. Being able to seek, the
// decoder passes over an ID3v2 tag (at the start or in mid-file) by a seek:
// fed the bytes instead, it would hold a copy of the whole tag until its end
// arrived. Offsets stay under the 32 MiB file cap, so the width of off_t,
// whichever name the header's large-file mapping gives the reader's setter,
// never matters.
struct Cursor {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;  // may lie past the end, as a file's offset may
};

mpg123_ssize_t ReadCursor(void* handle, void* buffer, size_t bytes) {
    Cursor& cursor = *static_cast<Cursor*>(handle);
    const size_t part = cursor.at < cursor.size ? std::min(bytes, cursor.size - cursor.at) : 0;
    if (part > 0) std::memcpy(buffer, cursor.data + cursor.at, part);
    cursor.at += part;
    return static_cast<mpg123_ssize_t>(part);
}

off_t SeekCursor(void* handle, off_t offset, int whence) {
    Cursor& cursor = *static_cast<Cursor*>(handle);
    const off_t base = static_cast<off_t>(whence == SEEK_SET   ? 0
                                          : whence == SEEK_CUR ? cursor.at
                                                               : cursor.size);
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || offset < -base ||
        offset > std::numeric_limits<off_t>::max() - base) {
        errno = EINVAL;
        return -1;
    }
    cursor.at = static_cast<size_t>(base + offset);
    return base + offset;
}

// 16-bit samples at the mixer's rate, mono or stereo as asked, read from
// memory. libmpg123 resamples (to within a few samples of the exact length),
// mixes down or doubles the file's channels, and keeps that one format when
// the file changes rate between frames: pieces joined from different files
// each keep their length.
//
// Gapless decoding stays on, as in SDL_mixer's own MP3 decoder, which plays
// the music: the encoder's delay and padding named by the first frame's Info
// header are cut, so an effect starts at once and lasts exactly as long as
// there. The header's frame count does not end the decoding: libmpg123 takes
// frames past it as joined on (its default; MPG123_NO_FRANKENSTEIN would stop
// there) and passes them whole, so a file of pieces joined end to end decodes
// to its last frame, as the music stream plays it (the kit's tests hold a
// joined file to SDL_mixer's sample count).
Decoder OpenDecoder(int rate, int channels, Cursor& cursor, std::string& error) {
    static const int initialised = mpg123_init();  // needed once by older releases
    if (initialised != MPG123_OK) {
        error = mpg123_plain_strerror(initialised);
        return nullptr;
    }
    int code = MPG123_OK;
    Decoder decoder(mpg123_new(nullptr, &code));
    if (!decoder) {
        error = mpg123_plain_strerror(code);
        return nullptr;
    }
    // Its reasons come back as results; its own lines on standard error would
    // name no file. An ID3v2 tag is skipped unread: parsed, a tag of tens of
    // MiB would be held (and converted) beside the file and its samples.
    mpg123_param(decoder.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    // A rate off the MPEG list must be forced.
    if (std::find(rates, rates + count, rate) == rates + count) {
        mpg123_param(decoder.get(), MPG123_FORCE_RATE, rate, 0);
    }
    mpg123_format_none(decoder.get());
    if (mpg123_format(decoder.get(), rate, channels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_replace_reader_handle(decoder.get(), ReadCursor, SeekCursor, nullptr) != MPG123_OK ||
        mpg123_open_handle(decoder.get(), &cursor) != MPG123_OK) {
        error = mpg123_strerror(decoder.get());
        return nullptr;
    }
    return decoder;
}

// The samples, written in place into one allocation of the bound. Pages
// past what is written are never touched, so they cost no memory; at the end
// the allocation shrinks to the samples in place (glibc remaps a mapped block
// and splits a heap one), so the samples never exist twice.
class SampleBuffer {
public:
    explicit SampleBuffer(size_t maxBytes)
        : bytes_(static_cast<uint8_t*>(std::malloc(std::max<size_t>(maxBytes, 1)))), maxBytes_(maxBytes) {}

    bool Allocated() const { return bytes_ != nullptr; }
    bool Over() const { return over_; }
    size_t Size() const { return size_; }

    // Where the next size bytes go, to be counted in by Added(); null, and
    // nothing held any more, once they would pass the bound.
    uint8_t* Room(size_t size) {
        if (over_ || size > maxBytes_ - size_) {
            over_ = true;
            bytes_.reset();
            size_ = 0;
            return nullptr;
        }
        return bytes_.get() + size_;
    }
    void Added(size_t size) { size_ += size; }

    bool Put(const uint8_t* data, size_t size) {
        uint8_t* at = Room(size);
        if (at == nullptr) return false;
        std::memcpy(at, data, size);
        Added(size);
        return true;
    }

    // Called with samples held (realloc to 0 would free them).
    DecodedSamples Release() {
        uint8_t* held = bytes_.release();
        // Should the shrink fail, the larger block still holds the samples.
        if (auto* shrunk = static_cast<uint8_t*>(std::realloc(held, size_))) held = shrunk;
        DecodedSamples out;
        out.bytes.reset(held);
        out.size = size_;
        size_ = 0;
        return out;
    }

private:
    std::unique_ptr<uint8_t, FreeBytes> bytes_;
    size_t maxBytes_;
    size_t size_ = 0;
    bool over_ = false;
};

// From the decoder's samples to the mixer's, through SDL's audio stream for
// more than two channels or another sample format; the rate is already the
// mixer's, so every frame comes out. Either way the samples go straight into
// the buffer.
class Converter {
public:
    Converter(int channels, const SampleFormat& to, SampleBuffer& samples) : to_(to), samples_(samples) {
        if (channels != to.channels || to.format != AUDIO_S16SYS) {
            stream_.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), to.rate, to.format,
                                             static_cast<Uint8>(to.channels), to.rate));
            if (!stream_) error_ = SDL_GetError();
        }
    }

    // Why SDL cannot convert, or empty.
    const std::string& Error() const { return error_; }

    // False when over the bound or, with Error() set, when SDL fails.
    bool Put(const uint8_t* data, size_t size) {
        if (!stream_) return error_.empty() && samples_.Put(data, size);
        if (SDL_AudioStreamPut(stream_.get(), data, static_cast<int>(size)) != 0) {
            error_ = SDL_GetError();
            return false;
        }
        return Drain();
    }

    bool Finish() {
        if (!stream_) return error_.empty();
        if (SDL_AudioStreamFlush(stream_.get()) != 0) {
            error_ = SDL_GetError();
            return false;
        }
        return Drain();
    }

private:
    // SDL hands out whole frames only: a request of any other size fails.
    bool Drain() {
        const int available = SDL_AudioStreamAvailable(stream_.get());
        const size_t request =
            static_cast<size_t>(std::max(available, 0)) / to_.FrameBytes() * to_.FrameBytes();
        if (request == 0) return true;
        uint8_t* at = samples_.Room(request);
        if (at == nullptr) return false;
        const int got = SDL_AudioStreamGet(stream_.get(), at, static_cast<int>(request));
        if (got < 0) {
            error_ = SDL_GetError();
            return false;
        }
        samples_.Added(static_cast<size_t>(got));
        return true;
    }

    SampleFormat to_;
    SampleBuffer& samples_;
    Stream stream_;
    std::string error_;
};

}  // namespace

size_t SampleFormat::FrameBytes() const {
    return static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
}

size_t SampleFormat::BytesFor(double seconds) const {
    return static_cast<size_t>(seconds * rate) * FrameBytes();
}

DecodeResult DecodeMp3(std::vector<unsigned char>& file, const SampleFormat& format, size_t maxBytes,
                       DecodedSamples& out, std::string& error) {
    const int channels = format.channels == 1 ? 1 : 2;
    Cursor cursor{.data = file.data(), .size = file.size()};
    Decoder decoder = OpenDecoder(format.rate, channels, cursor, error);
    if (!decoder) return DecodeResult::Undecodable;
    SampleBuffer samples(maxBytes);
    if (!samples.Allocated()) {
        error = "no memory for " + std::to_string(maxBytes) + " bytes of samples";
        return DecodeResult::Undecodable;
    }
    Converter converter(channels, format, samples);
    bool going = converter.Error().empty();
    std::string stopped;  // why the decoder gave up before the file's end
    while (going) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(decoder.get(), &frame, &audio, &bytes);
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {  // the format is the one asked for
            if (bytes > 0) going = converter.Put(audio, bytes);
        } else {
            if (result != MPG123_DONE) stopped = mpg123_strerror(decoder.get());
            converter.Finish();
            break;
        }
    }
    decoder.reset();  // it reads the file
    if (samples.Over()) return DecodeResult::OverBound;
    if (!converter.Error().empty()) {
        error = converter.Error();
        return DecodeResult::Undecodable;
    }
    if (samples.Size() == 0) {
        error = stopped.empty() ? "no MPEG audio frames" : stopped;
        return DecodeResult::Undecodable;
    }
    std::vector<unsigned char>().swap(file);
    out = samples.Release();
    if (stopped.empty()) return DecodeResult::Decoded;
    error = stopped;
    return DecodeResult::Cut;
}

bool Mp3FramesLastLongerThan(const std::vector<unsigned char>& file, double seconds) {
    std::string error;
    Cursor cursor{.data = file.data(), .size = file.size()};
    Decoder decoder = OpenDecoder(44100, 2, cursor, error);  // frames are only read, never decoded
    if (!decoder) return false;
    double lasting = 0;
    while (true) {
        const int result = mpg123_framebyframe_next(decoder.get());
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return false;
        mpg123_frameinfo info;
        if (mpg123_info(decoder.get(), &info) == MPG123_OK && info.rate > 0) {
            lasting += static_cast<double>(mpg123_spf(decoder.get())) / static_cast<double>(info.rate);
        }
        if (lasting > seconds) return true;
    }
}

}  // namespace kit::detail
