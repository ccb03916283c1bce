// One music play as the mixer hears it: read and decoded ahead on a thread
// of its own into a bounded ring, which the mixer's callback only copies
// from. The callback never reads the file and never waits for the reader:
// when the reader falls behind (a file system that stops answering), the
// music falls silent and the mixer goes on.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kit/file_read.h"
#include "platform/kit/mp3_decode.h"
#include "platform/kit/music_reader.h"
#include "platform/kit/sample_ring.h"

namespace kit::detail {

class MusicStream {
public:
    // Starts a play of file from its start, in format, looping or once, on a
    // reader thread of its own. Null with error set when no thread starts.
    // The thread shares the stream: it lives on, stopped, past the last
    // other owner, until the read it is in returns.
    static std::shared_ptr<MusicStream> Start(std::shared_ptr<const RegularFile> file,
                                              const std::string& path, const SampleFormat& format, bool loop,
                                              std::string& error);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Copies the next samples that the reader has ready into out, up to
    // bytes, and returns how many it copied: a whole number of sample frames.
    // It leaves the rest of out as it was (the mixer hands over silence).
    // Until the play's first samples sound, it copies nothing unless all of
    // bytes is ready, or the play is shorter: a slow start is silence, not a
    // stutter. Never blocks. Called from one thread at a time: the mixer's,
    // while attached to it.
    size_t Fill(uint8_t* out, size_t bytes);
    // Tells the reader to stop and returns at once: a reader in a read stops
    // once the read returns.
    void Stop();
    // False once the play has ended and everything read has been copied
    // out; true while the reader is behind. From any thread.
    bool Sounding() const { return sounding_.load(std::memory_order_relaxed); }

    // Reader threads not yet ended, of any play: also of plays stopped, and
    // of past sessions.
    static int LiveReaders();

private:
    MusicStream(std::shared_ptr<const RegularFile> file, const std::string& path, const SampleFormat& format,
                bool loop);
    static void Run(std::shared_ptr<MusicStream> self);

    MusicReader reader_;  // the reader thread's alone
    SampleRing ring_;
    size_t frameBytes_;
    // The reader sleeps on it while the ring is full; Fill and Stop post it,
    // which never blocks.
    sem_t wake_;
    std::atomic<bool> stop_{false};
    // Set by the reader after its last samples are in the ring.
    std::atomic<bool> readerDone_{false};
    bool started_ = false;  // the mixer's alone
    std::atomic<bool> sounding_{true};
};

}  // namespace kit::detail
