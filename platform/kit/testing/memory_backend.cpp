#include "platform/kit/testing/memory_backend.h"

#include <algorithm>
#include <iterator>

#include "platform/kit/sound.h"

namespace kit::detail {

MemoryBackend& MemoryBackend::Instance() {
    static MemoryBackend* backend = new MemoryBackend();  // never destroyed: see backend.h
    return *backend;
}

bool MemoryBackend::Open(const Settings&, std::string&) {
    std::fill(std::begin(keys), std::end(keys), uint8_t{0});
    active = true;
    closeRequested = false;
    queue.clear();
    soundLog.clear();
    errorBoxes.clear();
    open_ = true;
    return true;
}

void MemoryBackend::Close() {
    open_ = false;
}

bool MemoryBackend::HandleMessages(DeliverMessage deliver) {
    while (!queue.empty()) {
        const QueuedMessage queued = std::move(queue.front());
        queue.pop_front();
        // As the channel does: only a null payload arrives as a null pointer,
        // an empty one still points somewhere (an empty vector's data() may be null).
        static const uint8_t kEmpty = 0;
        const void* bytes = queued.nullPayload       ? nullptr
                            : queued.payload.empty() ? &kEmpty
                                                     : queued.payload.data();
        const CopyData data{queued.dwData, static_cast<uint32_t>(queued.payload.size()), bytes};
        if (!deliver(queued.message, queued.wParam, data)) break;
    }
    return closeRequested;
}

void MemoryBackend::ReadKeys(uint8_t out[256]) const {
    std::copy(std::begin(keys), std::end(keys), out);
}

void MemoryBackend::ShowErrorBox(const std::string&, const std::string& textUtf8) {
    errorBoxes.push_back(textUtf8);
}

// Sounds still decode, which needs an open mixer: SDL's silent driver, opened
// at the first load, so that tests that play nothing start no audio at all.
void MemoryBackend::PrepareAudio() {
    OpenAudio(AudioDriver::Silent);
}

void MemoryBackend::SoundChanged(SoundAction action, const std::string& path, PlayMode mode) {
    const test::SoundEvent::Kind kind = action == SoundAction::Play   ? test::SoundEvent::Play
                                        : action == SoundAction::Stop ? test::SoundEvent::Stop
                                                                      : test::SoundEvent::Delete;
    soundLog.push_back({kind, path, mode});
}

}  // namespace kit::detail
