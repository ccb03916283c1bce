#include "platform/kit/music_reader.h"

#include <mpg123.h>

#include <cstdio>
#include <utility>

namespace kit::detail {
namespace {

// What the decoder hands the converter at a time: a few frames of MP3.
constexpr size_t kDecodedBytes = 16384;

}  // namespace

MusicReader::MusicReader(std::shared_ptr<const RegularFile> file, std::string path,
                         const SampleFormat& format, bool loop)
    : file_(std::move(file)), format_(format), path_(std::move(path)), loop_(loop) {
    source_ = Mp3Source::File(*file_);
    source_.streaming = true;
}

MusicReader::~MusicReader() = default;

// libmpg123 reads the end of the file as it opens it, and that read may wait
// on the file system. So the decoder opens at the first Read, on the
// streaming thread, never where the play starts.
bool MusicReader::Open() {
    opened_ = true;
    std::string error;
    decoder_ = OpenMp3Decoder(format_.rate, DecoderChannels(format_), source_, error);
    if (decoder_ && NeedsConverter(format_)) {
        converter_ = SampleConverter::Open(format_, error);
        if (!converter_) decoder_.reset();
        decoded_.resize(kDecodedBytes);
    }
    if (!decoder_) {
        std::fprintf(stderr, "kit: cannot play sound %s: %s\n", path_.c_str(), error.c_str());
        over_ = true;
    }
    return decoder_ != nullptr;
}

size_t MusicReader::Read(uint8_t* out, size_t bytes) {
    if (!opened_ && !Open()) return 0;
    size_t done = 0;
    while (done < bytes && !over_) {
        const size_t got = ReadPass(out + done, bytes - done);
        if (got == 0) {
            over_ = !EndPass();
            continue;
        }
        done += got;
        passBytes_ += got;
    }
    return done;
}

size_t MusicReader::ReadPass(uint8_t* out, size_t bytes) {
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
        // follows the junk is not played, as a decoded effect keeps nothing
        // past it.
        if (result != MPG123_DONE && result != MPG123_OK) stopped_ = mpg123_strerror(decoder_.get());
        decoderDone_ = true;
        if (converter_) converter_->Flush();
    }
    return got;
}

bool MusicReader::EndPass() {
    // A file that gave less than its size is the cause of whatever the
    // decoder then made of it.
    const std::string& why = source_.fault.empty() ? stopped_ : source_.fault;
    if (!why.empty() && !saidCut_) {
        ReportCut(path_, passBytes_, format_, why);
        saidCut_ = true;
    }
    std::string error;
    // A pass from the start that gave nothing would give nothing again.
    if (!loop_ || passBytes_ == 0 || !RestartMp3Decoder(decoder_.get(), source_, error)) return false;
    if (converter_) converter_->Clear();
    decoderDone_ = false;
    stopped_.clear();
    passBytes_ = 0;
    return true;
}

}  // namespace kit::detail
