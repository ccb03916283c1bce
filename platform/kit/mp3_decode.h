// MP3 files decoded from their bytes in memory (libmpg123) into the mixer's
// sample format, under a bound on the samples held, and checked from their
// file: what a file's header claims is never trusted, only the frames that
// are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/file_read.h"

namespace kit::detail {

// The samples the mixer plays: an SDL audio format, channels and sample
// frames a second, as the opened device has them.
struct SampleFormat {
    uint16_t format = 0;
    int channels = 0;
    int rate = 0;

    size_t FrameBytes() const;
    size_t BytesFor(int seconds) const;
};

struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

struct DecodedSamples {
    std::unique_ptr<uint8_t, FreeBytes> bytes;  // malloc'ed: shrunk to size by realloc
    size_t size = 0;                            // a whole number of frames
};

// Cut: the decoder gave up in mid-file (error says why); the samples before
// that point are held, as music would play them.
enum class DecodeResult { Decoded, Cut, OverBound, Undecodable };

// Says in one line on standard error that the sound at path is cut after
// bytes of samples in format, where its decoding stopped, and why.
void ReportCut(const std::string& path, size_t bytes, const SampleFormat& format, const std::string& why);

// Decodes every frame of the MP3 in file into format. OverBound as soon as
// the samples would pass maxBytes: nothing is kept. Undecodable (error says
// why) when no sample comes out. The samples are written into one
// allocation of maxBytes, of which only the pages written become resident,
// then shrunk in place to their size; on Decoded and Cut the file has been
// released (left empty) by then, so that a load holds at most the file, the
// samples and the decoder's own few hundred KiB. Otherwise file stays whole.
DecodeResult DecodeMp3(std::vector<unsigned char>& file, const SampleFormat& format, size_t maxBytes,
                       DecodedSamples& out, std::string& error);

// Whether the MP3 in file decodes to sound in format: true once its first
// samples come out, decoded as music plays them. So it reads the file by
// offset only as far as its first frames. False with error set otherwise.
bool Mp3Decodes(const RegularFile& file, const SampleFormat& format, std::string& error);

}  // namespace kit::detail
