// libmpg123 decoders as the kit sets them up, reading MP3 bytes from memory
// or from a file by offset. Internal to the kit's sound code.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/kit/file_read.h"

struct mpg123_handle_struct;

namespace kit::detail {

struct DecoderDelete {
    void operator()(mpg123_handle_struct* handle) const;
};
using Mp3Decoder = std::unique_ptr<mpg123_handle_struct, DecoderDelete>;

// Where a decoder reads from: bytes in memory, or a file read by offset, never
// past the size it was checked at. The decoder may seek in it. So it passes
// over an ID3v2 tag, at the start or in mid-file, by a seek. Fed the bytes
// instead, it would hold a copy of the whole tag until the tag's end came.
// The source must outlive the decoder reading it.
struct Mp3Source {
    const unsigned char* data = nullptr;
    const RegularFile* file = nullptr;
    size_t size = 0;
    size_t at = 0;  // may lie past the end, as a file's offset may
    // Set for the streaming thread's reads only: they wait while the test
    // face holds music reads.
    bool streaming = false;
    // Why a read of the file gave less than the size checked at its open: a
    // read error, or a file cut or emptied since. Empty while none did.
    std::string fault;

    static Mp3Source Memory(const unsigned char* data, size_t size) {
        Mp3Source source;
        source.data = data;
        source.size = size;
        return source;
    }
    static Mp3Source File(const RegularFile& file) {
        Mp3Source source;
        source.file = &file;
        source.size = static_cast<size_t>(file.Size());
        return source;
    }
};

// A seam for tests (the kit's test face): from HoldMusicReads(true) until
// HoldMusicReads(false), every read of a streaming source waits before it
// reads, as a read waits on a file system that has stopped answering. So
// does every close of a music file that calls WaitWhileMusicReadsHeld().
// Stopping the play does not end the wait, as it ends no real read.
void HoldMusicReads(bool hold);
void WaitWhileMusicReadsHeld();
// Reads and closes waiting in that hold now.
int HeldMusicReads();

// A decoder of source into 16-bit samples at rate, mono (channels 1) or
// stereo (any other). It keeps that one format when the file changes rate
// between frames. It is quiet: its reasons come back as results, never as
// lines of its own on standard error, which would name no file. An ID3v2 tag
// is skipped unread. Null with error set on failure.
Mp3Decoder OpenMp3Decoder(int rate, int channels, Mp3Source& source, std::string& error);

// Reads source again from its start, as a freshly opened decoder does;
// false with error set on failure.
bool RestartMp3Decoder(mpg123_handle_struct* decoder, Mp3Source& source, std::string& error);

}  // namespace kit::detail
