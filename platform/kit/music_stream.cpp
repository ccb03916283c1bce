#include "platform/kit/music_stream.h"

#include <mpg123.h>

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
    stream->decoder_ = OpenMp3Decoder(format.rate, DecoderChannels(format), stream->source_, error);
    if (!stream->decoder_) return nullptr;
    if (NeedsConverter(format)) {
        stream->converter_ = SampleConverter::Open(format, error);
        if (!stream->converter_) return nullptr;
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
    size_t got = 0;
    while (got < bytes) {
        if (converter_) {
            const size_t request = converter_->Ready(bytes - got);
            if (request > 0) {
                if (!converter_->Take(out + got, request)) {
                    stopped_ = converter_->Error();
                    decoderDone_ = true;
                    break;
                }
                got += request;
                continue;
            }
        }
        if (decoderDone_) break;
        uint8_t* into = converter_ ? decoded_.data() : out + got;
        const size_t room = converter_ ? decoded_.size() : bytes - got;
        size_t decoded = 0;
        const int result = mpg123_read(decoder_.get(), into, room, &decoded);
        if (converter_ && decoded > 0 && !converter_->Put(into, decoded)) {
            stopped_ = converter_->Error();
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
        if (converter_) converter_->Flush();
    }
    return got;
}

void MusicStream::EndPass() {
    if (!stopped_.empty() && !saidCut_) {
        ReportCut(path_, passBytes_, format_, stopped_);
        saidCut_ = true;
    }
    std::string error;
    // A pass from the start that gave nothing would give nothing again.
    if (!loop_ || passBytes_ == 0 || !RestartMp3Decoder(decoder_.get(), source_, error)) {
        sounding_.store(false, std::memory_order_relaxed);
        return;
    }
    if (converter_) converter_->Clear();
    decoderDone_ = false;
    stopped_.clear();
    passBytes_ = 0;
}

}  // namespace kit::detail
