#include "platform/kit/mp3_decode.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/kit/mp3_source.h"
#include "platform/kit/sample_converter.h"

namespace kit::detail {
namespace {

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

// From the decoder's samples to the mixer's, through a SampleConverter
// where the mixer's format needs one; the rate is already the mixer's, so
// every frame comes out. Either way the samples go straight into the buffer.
class ToMixerFormat {
public:
    ToMixerFormat(const SampleFormat& to, SampleBuffer& samples) : samples_(samples) {
        if (NeedsConverter(to)) converter_ = SampleConverter::Open(to, error_);
    }

    // Why SDL cannot convert, or empty.
    const std::string& Error() const { return converter_ ? converter_->Error() : error_; }

    // False when over the bound or, with Error() set, when SDL fails.
    bool Put(const uint8_t* data, size_t size) {
        if (!converter_) return error_.empty() && samples_.Put(data, size);
        return converter_->Put(data, size) && Drain();
    }

    bool Finish() {
        if (!converter_) return error_.empty();
        return converter_->Flush() && Drain();
    }

private:
    bool Drain() {
        const size_t request = converter_->Ready(SIZE_MAX);
        if (request == 0) return true;
        uint8_t* at = samples_.Room(request);
        if (at == nullptr || !converter_->Take(at, request)) return false;
        samples_.Added(request);
        return true;
    }

    SampleBuffer& samples_;
    std::unique_ptr<SampleConverter> converter_;
    std::string error_;  // why no converter could be made
};

}  // namespace

size_t SampleFormat::FrameBytes() const {
    return static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
}

size_t SampleFormat::BytesFor(int seconds) const {
    return static_cast<size_t>(seconds) * static_cast<size_t>(rate) * FrameBytes();
}

void ReportCut(const std::string& path, size_t bytes, const SampleFormat& format, const std::string& why) {
    const double seconds = static_cast<double>(bytes / format.FrameBytes()) / format.rate;
    std::fprintf(stderr, "kit: sound %s is cut at %.1f s, where its decoding stopped: %s\n", path.c_str(),
                 seconds, why.c_str());
}

DecodeResult DecodeMp3(std::vector<unsigned char>& file, const SampleFormat& format, size_t maxBytes,
                       DecodedSamples& out, std::string& error) {
    Mp3Source source = Mp3Source::Memory(file.data(), file.size());
    Mp3Decoder decoder = OpenMp3Decoder(format.rate, DecoderChannels(format), source, error);
    if (!decoder) return DecodeResult::Undecodable;
    SampleBuffer samples(maxBytes);
    if (!samples.Allocated()) {
        error = "no memory for " + std::to_string(maxBytes) + " bytes of samples";
        return DecodeResult::Undecodable;
    }
    ToMixerFormat converter(format, samples);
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

bool Mp3Decodes(const RegularFile& file, const SampleFormat& format, std::string& error) {
    Mp3Source source = Mp3Source::File(file);
    Mp3Decoder decoder = OpenMp3Decoder(format.rate, DecoderChannels(format), source, error);
    if (!decoder) return false;
    unsigned char samples[4608];  // one frame of 16-bit stereo
    for (;;) {
        size_t decoded = 0;
        const int result = mpg123_read(decoder.get(), samples, sizeof samples, &decoded);
        if (decoded > 0) return true;
        // A first frame that the encoder's delay takes whole gives nothing.
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) continue;
        error = !source.fault.empty()   ? source.fault
                : result == MPG123_DONE ? "no MPEG audio frames"
                                        : mpg123_strerror(decoder.get());
        return false;
    }
}

}  // namespace kit::detail
