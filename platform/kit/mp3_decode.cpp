#include "platform/kit/mp3_decode.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kit::detail {
namespace {

// The decoder copies what it is fed: a piece at a time keeps that copy small.
constexpr size_t kFeedBytes = 64 * 1024;
constexpr size_t kBlockBytes = 256 * 1024;

struct DecoderDelete {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Decoder = std::unique_ptr<mpg123_handle, DecoderDelete>;

struct StreamFree {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
using Stream = std::unique_ptr<SDL_AudioStream, StreamFree>;

// 16-bit samples at the mixer's rate, mono or stereo as asked, fed from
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
Decoder OpenDecoder(int rate, int channels, std::string& error) {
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
        mpg123_open_feed(decoder.get()) != MPG123_OK) {
        error = mpg123_strerror(decoder.get());
        return nullptr;
    }
    return decoder;
}

class Feeder {
public:
    Feeder(mpg123_handle* decoder, const std::vector<unsigned char>& file) : decoder_(decoder), file_(file) {}

    // False once the whole file has been fed.
    bool FeedMore() {
        if (fed_ == file_.size()) return false;
        const size_t piece = std::min(kFeedBytes, file_.size() - fed_);
        if (mpg123_feed(decoder_, file_.data() + fed_, piece) != MPG123_OK) return false;
        fed_ += piece;
        return true;
    }

private:
    mpg123_handle* decoder_;
    const std::vector<unsigned char>& file_;
    size_t fed_ = 0;
};

// Samples gathered in fixed blocks, so that growing never copies what is
// held nor reserves room far past it.
class BlockSink {
public:
    explicit BlockSink(size_t maxBytes) : maxBytes_(maxBytes) {}

    // False, holding nothing, once the samples would pass the bound.
    bool Put(const uint8_t* data, size_t size) {
        if (over_) return false;
        if (size > maxBytes_ - total_) {
            over_ = true;
            blocks_.clear();
            total_ = 0;
            return false;
        }
        total_ += size;
        while (size > 0) {
            if (blocks_.empty() || lastFill_ == kBlockBytes) {
                blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes));
                lastFill_ = 0;
            }
            const size_t part = std::min(size, kBlockBytes - lastFill_);
            std::memcpy(blocks_.back().get() + lastFill_, data, part);
            lastFill_ += part;
            data += part;
            size -= part;
        }
        return true;
    }

    bool Over() const { return over_; }
    size_t Size() const { return total_; }

    // Each block is freed once copied.
    DecodedSamples Join() {
        DecodedSamples out;
        out.bytes = std::make_unique_for_overwrite<uint8_t[]>(total_);
        out.size = total_;
        size_t at = 0;
        for (auto& block : blocks_) {
            const size_t part = std::min(kBlockBytes, total_ - at);
            std::memcpy(out.bytes.get() + at, block.get(), part);
            at += part;
            block.reset();
        }
        blocks_.clear();
        total_ = 0;
        return out;
    }

private:
    size_t maxBytes_;
    size_t total_ = 0;
    size_t lastFill_ = 0;
    bool over_ = false;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

// From the decoder's samples to the mixer's, through SDL's audio stream for
// more than two channels or another sample format; the rate is already the
// mixer's, so every frame comes out.
class Converter {
public:
    Converter(int channels, const SampleFormat& to, BlockSink& sink) : to_(to), sink_(sink) {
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
        if (!stream_) return error_.empty() && sink_.Put(data, size);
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
        uint8_t buffer[16 * 1024];
        const int request = static_cast<int>(sizeof buffer - sizeof buffer % to_.FrameBytes());
        for (;;) {
            const int got = SDL_AudioStreamGet(stream_.get(), buffer, request);
            if (got < 0) error_ = SDL_GetError();
            if (got <= 0) return got == 0;
            if (!sink_.Put(buffer, static_cast<size_t>(got))) return false;
        }
    }

    SampleFormat to_;
    BlockSink& sink_;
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
    Decoder decoder = OpenDecoder(format.rate, channels, error);
    if (!decoder) return DecodeResult::Undecodable;
    BlockSink sink(maxBytes);
    Converter converter(channels, format, sink);
    Feeder feeder(decoder.get(), file);
    bool going = converter.Error().empty();
    std::string stopped;  // why the decoder gave up before the file's end
    while (going) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(decoder.get(), &frame, &audio, &bytes);
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {  // the format is the one asked for
            if (bytes > 0) going = converter.Put(audio, bytes);
        } else if (result != MPG123_NEED_MORE || !feeder.FeedMore()) {
            if (result != MPG123_NEED_MORE && result != MPG123_DONE) stopped = mpg123_strerror(decoder.get());
            converter.Finish();
            break;
        }
    }
    if (sink.Over()) return DecodeResult::OverBound;
    if (!converter.Error().empty()) {
        error = converter.Error();
        return DecodeResult::Undecodable;
    }
    if (sink.Size() == 0) {
        error = stopped.empty() ? "no MPEG audio frames" : stopped;
        return DecodeResult::Undecodable;
    }
    decoder.reset();
    std::vector<unsigned char>().swap(file);
    out = sink.Join();
    return DecodeResult::Decoded;
}

bool Mp3FramesLastLongerThan(const std::vector<unsigned char>& file, double seconds) {
    std::string error;
    Decoder decoder = OpenDecoder(44100, 2, error);  // frames are only read, never decoded
    if (!decoder) return false;
    Feeder feeder(decoder.get(), file);
    double lasting = 0;
    for (;;) {
        const int result = mpg123_framebyframe_next(decoder.get());
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
            mpg123_frameinfo info;
            if (mpg123_info(decoder.get(), &info) == MPG123_OK && info.rate > 0) {
                lasting += static_cast<double>(mpg123_spf(decoder.get())) / static_cast<double>(info.rate);
            }
            if (lasting > seconds) return true;
        } else if (result != MPG123_NEED_MORE || !feeder.FeedMore()) {
            return false;
        }
    }
}

}  // namespace kit::detail
