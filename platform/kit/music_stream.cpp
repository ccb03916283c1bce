#include "platform/kit/music_stream.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace kit::detail {
namespace {

// The ring holds 65,536 sample frames, about 1.5 s at 44.1 kHz: eight of the
// silent driver's passes of 8,192 frames, and 32 of a device's.
constexpr size_t kRingFrames = 65536;
// What the reader decodes between two looks at whether it is to stop: about
// 90 ms of 16-bit stereo at 44.1 kHz.
constexpr size_t kStepBytes = 16384;

// A plain atomic: a reader still running when the process ends touches
// nothing that exit tears down.
std::atomic<int> liveReaders{0};

}  // namespace

MusicStream::MusicStream(std::shared_ptr<const RegularFile> file, const std::string& path,
                         const SampleFormat& format, bool loop)
    : reader_(std::move(file), path, format, loop),
      ring_(kRingFrames * format.FrameBytes()),
      frameBytes_(format.FrameBytes()) {
    sem_init(&wake_, 0, 0);
}

MusicStream::~MusicStream() {
    sem_destroy(&wake_);
}

// One thread for each play: a reader stuck in a read holds only its own play,
// so the next play's reader starts at once beside it.
std::shared_ptr<MusicStream> MusicStream::Start(std::shared_ptr<const RegularFile> file,
                                                const std::string& path, const SampleFormat& format,
                                                bool loop, std::string& error) {
    std::shared_ptr<MusicStream> stream(new MusicStream(std::move(file), path, format, loop));
    ++liveReaders;
    try {
        std::thread(Run, stream).detach();
    } catch (const std::system_error& failure) {
        --liveReaders;
        error = std::string("no thread to read it: ") + failure.what();
        return nullptr;
    }
    return stream;
}

void MusicStream::Run(std::shared_ptr<MusicStream> self) {
    pthread_setname_np(pthread_self(), "kit music");
    MusicStream& stream = *self;
    while (!stream.stop_.load(std::memory_order_acquire)) {
        // The ring's capacity and both its counters are whole frames, so its
        // free run is too.
        const std::span<uint8_t> free = stream.ring_.Free();
        const size_t step = std::min(free.size(), kStepBytes / stream.frameBytes_ * stream.frameBytes_);
        if (step == 0) {
            while (sem_wait(&stream.wake_) != 0 && errno == EINTR) {
            }
            continue;
        }
        const size_t got = stream.reader_.Read(free.data(), step);
        stream.ring_.Commit(got);
        if (got < step) break;  // the play is over
    }
    stream.readerDone_.store(true, std::memory_order_release);
    // The last owner frees the play: its decoder and its hold on the file.
    self.reset();
    --liveReaders;
}

size_t MusicStream::Fill(uint8_t* out, size_t bytes) {
    bytes -= bytes % frameBytes_;
    // Done first: whatever the reader wrote before it said so is then ready.
    const bool done = readerDone_.load(std::memory_order_acquire);
    const size_t ready = ring_.Ready();
    size_t copied = std::min(ready, bytes);
    if (!started_ && !done && ready < std::min(bytes, ring_.Capacity())) copied = 0;
    if (copied > 0) {
        ring_.Take(out, copied);
        started_ = true;
    }
    if (done && copied == ready) sounding_.store(false, std::memory_order_relaxed);
    sem_post(&wake_);
    return copied;
}

void MusicStream::Stop() {
    stop_.store(true, std::memory_order_release);
    sem_post(&wake_);
}

int MusicStream::LiveReaders() {
    return liveReaders.load();
}

}  // namespace kit::detail
