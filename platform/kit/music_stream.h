// Long music decoded as it plays, on the mixer's thread, into the buffer the
// mixer hands over. It reads its file by offset, so nothing of the file is
// held but what the decoder buffers. The decoder is the one decoded sounds
// use, set up the same way: what plays short plays long too.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/file_read.h"
#include "platform/kit/mp3_decode.h"
#include "platform/kit/mp3_source.h"
#include "platform/kit/sample_converter.h"

namespace kit::detail {

class MusicStream {
public:
    // A play from the file's start, in format; looping or once. Null with
    // error set when no decoder opens on the file.
    static std::unique_ptr<MusicStream> Open(std::shared_ptr<const RegularFile> file, const std::string& path,
                                             const SampleFormat& format, bool loop, std::string& error);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Writes the next bytes of the play into out, a whole number of sample
    // frames, and returns how many it wrote. Once a play that does not loop
    // has ended it writes fewer, and leaves the rest of out as it was (the
    // mixer hands over silence). A looping play goes on from the start,
    // unless a pass from the start gave nothing.
    // Where decoding stops at junk, the pass ends there. One line on standard
    // error names the file and the second, once per play.
    // Called from one thread at a time: the mixer's, while attached to it.
    size_t Fill(uint8_t* out, size_t bytes);
    // False once the play has ended. From any thread.
    bool Sounding() const { return sounding_.load(std::memory_order_relaxed); }

private:
    MusicStream() = default;
    // The samples of the pass under way, up to bytes; 0 once it is over.
    size_t Read(uint8_t* out, size_t bytes);
    void EndPass();

    std::shared_ptr<const RegularFile> file_;
    Mp3Source source_;
    Mp3Decoder decoder_;
    // For a mixer format libmpg123 does not give: another sample type, more
    // than two channels. Null otherwise: the decoder writes straight into out.
    std::unique_ptr<SampleConverter> converter_;
    std::vector<uint8_t> decoded_;  // the decoder's samples on their way to the converter
    SampleFormat format_;
    std::string path_;
    bool loop_ = false;
    bool decoderDone_ = false;  // the decoder has nothing more in this pass
    std::string stopped_;       // why the decoder gave up in mid-file
    size_t passBytes_ = 0;      // bytes given in this pass
    bool saidCut_ = false;
    std::atomic<bool> sounding_{true};
};

}  // namespace kit::detail
