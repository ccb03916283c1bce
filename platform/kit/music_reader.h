// The samples of one music play, decoded from its file in order, pass after
// pass when it loops. It reads the file by offset, so nothing of the file is
// held but what the decoder buffers. The decoder is the one effects use, set
// up the same way, so a file sounds the same as music and as an effect. Every
// call may wait on the file: the streaming thread runs it (music_stream.h),
// never the mixer's thread.
#pragma once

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

class MusicReader {
public:
    // A play of file from its start, in format; looping or once. Nothing is
    // read until the first Read().
    MusicReader(std::shared_ptr<const RegularFile> file, std::string path, const SampleFormat& format,
                bool loop);
    ~MusicReader();
    MusicReader(const MusicReader&) = delete;
    MusicReader& operator=(const MusicReader&) = delete;

    // Writes the next bytes of the play into out and returns how many it
    // wrote; bytes is a whole number of sample frames, and so is what comes.
    // Fewer than bytes only where the play ends; 0 once it is over. A looping
    // play goes on from the start, unless a pass from the start gave nothing.
    // Where decoding stops at junk, or the file ends short of the size it had
    // when it was loaded, the pass ends there. One line on standard error
    // names the file and the second, once per play. So does a decoder that
    // cannot be opened, and the play is over.
    size_t Read(uint8_t* out, size_t bytes);

private:
    bool Open();
    // The samples of the pass under way, up to bytes; 0 once it is over.
    size_t ReadPass(uint8_t* out, size_t bytes);
    // False once the play is over.
    bool EndPass();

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
    bool opened_ = false;
    bool over_ = false;
    bool decoderDone_ = false;  // the decoder has nothing more in this pass
    std::string stopped_;       // why the decoder gave up in mid-file
    size_t passBytes_ = 0;      // bytes given in this pass
    bool saidCut_ = false;
};

}  // namespace kit::detail
