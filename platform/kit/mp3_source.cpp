#include "platform/kit/mp3_source.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace kit::detail {
namespace {

// Plain atomics: a reader still waiting when the process ends touches
// nothing that exit tears down.
std::atomic<int> readsHeld{0};
std::atomic<int> readsWaiting{0};

std::string ShorterThanLoaded(const RegularFile& file) {
    return "the file is shorter than the " + std::to_string(file.Size()) + " bytes it had when it was loaded";
}

// Offsets stay under the 32 MiB file cap, so the width of off_t does not matter.
mpg123_ssize_t ReadSource(void* handle, void* buffer, size_t bytes) {
    Mp3Source& source = *static_cast<Mp3Source*>(handle);
    const size_t part = source.at < source.size ? std::min(bytes, source.size - source.at) : 0;
    if (part == 0) return 0;
    if (source.file != nullptr) {
        if (source.streaming) WaitWhileMusicReadsHeld();
        const ssize_t got = source.file->ReadAt(buffer, part, source.at);
        if (got < 0) {
            source.fault = std::generic_category().message(errno);
            return -1;
        }
        if (got == 0) source.fault = ShorterThanLoaded(*source.file);
        source.at += static_cast<size_t>(got);
        return got;
    }
    std::memcpy(buffer, source.data + source.at, part);
    source.at += part;
    return static_cast<mpg123_ssize_t>(part);
}

off_t SeekSource(void* handle, off_t offset, int whence) {
    Mp3Source& source = *static_cast<Mp3Source*>(handle);
    const off_t base = static_cast<off_t>(whence == SEEK_SET   ? 0
                                          : whence == SEEK_CUR ? source.at
                                                               : source.size);
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || offset < -base ||
        offset > std::numeric_limits<off_t>::max() - base) {
        errno = EINVAL;
        return -1;
    }
    source.at = static_cast<size_t>(base + offset);
    return base + offset;
}

}  // namespace

void WaitWhileMusicReadsHeld() {
    if (readsHeld.load() == 0) return;
    ++readsWaiting;
    while (readsHeld.load() != 0) readsHeld.wait(1);
    --readsWaiting;
}

void HoldMusicReads(bool hold) {
    readsHeld.store(hold ? 1 : 0);
    if (!hold) readsHeld.notify_all();
}

int HeldMusicReads() {
    return readsWaiting.load();
}

void DecoderDelete::operator()(mpg123_handle* handle) const {
    mpg123_delete(handle);
}

// Gapless decoding stays on. It cuts the samples that the encoder added
// before and after the sound, which the first frame's Info header counts. So
// a sound starts at once, lasts as long as what was encoded, and a looping
// track comes round without a gap.
// The header's frame count does not end the decoding. libmpg123 takes frames
// past it as joined on and passes them whole (MPG123_NO_FRANKENSTEIN would
// stop there). So a file of pieces joined end to end decodes to its last
// frame.
// libmpg123 resamples to the rate asked for, to within a few samples of the
// exact length, and mixes down or doubles the file's channels.
Mp3Decoder OpenMp3Decoder(int rate, int channels, Mp3Source& source, std::string& error) {
    static const int initialised = mpg123_init();  // needed once by older releases
    if (initialised != MPG123_OK) {
        error = mpg123_plain_strerror(initialised);
        return nullptr;
    }
    int code = MPG123_OK;
    Mp3Decoder decoder(mpg123_new(nullptr, &code));
    if (!decoder) {
        error = mpg123_plain_strerror(code);
        return nullptr;
    }
    // A parsed ID3v2 tag of tens of MiB would be held (and converted) beside
    // the file and its samples.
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
        mpg123_replace_reader_handle(decoder.get(), ReadSource, SeekSource, nullptr) != MPG123_OK) {
        error = mpg123_strerror(decoder.get());
        return nullptr;
    }
    if (!RestartMp3Decoder(decoder.get(), source, error)) return nullptr;
    return decoder;
}

// libmpg123 reads the file's last bytes as it opens. When that read comes
// back short, it goes on from where the read stopped rather than from the
// start, so a file cut since its load would give nothing. So the decoder is
// shown the file only as far as it goes now.
bool RestartMp3Decoder(mpg123_handle* decoder, Mp3Source& source, std::string& error) {
    mpg123_close(decoder);
    source.at = 0;
    if (source.file != nullptr) {
        const uint64_t now = source.file->SizeNow();
        if (now < source.file->Size()) source.fault = ShorterThanLoaded(*source.file);
        source.size = static_cast<size_t>(now);
    }
    if (mpg123_open_handle(decoder, &source) != MPG123_OK) {
        error = mpg123_strerror(decoder);
        return false;
    }
    return true;
}

}  // namespace kit::detail
