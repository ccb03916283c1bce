// The kit's in-memory backend: no window, no audio device, no channel. What
// the window would give (messages, close, keys, focus) is what the test set;
// what it would show (error boxes) and the sounds' plays, stops and deletes
// are recorded for the test to read.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/kit/backend.h"
#include "platform/kit/testing/kit_test.h"

namespace kit::detail {

struct QueuedMessage {
    uint32_t message;
    uint64_t wParam;
    uint64_t dwData;
    std::vector<uint8_t> payload;
    bool nullPayload;
};

class MemoryBackend final : public Backend {
public:
    // The one instance, never destroyed: what it recorded stays readable
    // after Shutdown.
    static MemoryBackend& Instance();

    // Open starts all of these afresh.
    uint8_t keys[256] = {};
    bool active = true;
    bool closeRequested = false;
    std::deque<QueuedMessage> queue;
    std::vector<test::SoundEvent> soundLog;
    std::vector<std::string> errorBoxes;

    bool Open(const Settings& settings, std::string& error) override;
    void Close() override;
    bool HandleMessages(DeliverMessage deliver) override;
    void PresentAndWait(const Image&) override {}  // the test steps the frames
    PresentRecord LastPresent() const override { return {}; }
    WindowHandle Handle() const override { return open_ ? 1 : 0; }
    void SetTitle(const std::string&) override {}
    void ReadKeys(uint8_t out[256]) const override;
    bool IsActive() const override { return active; }
    void ShowErrorBox(const std::string& titleUtf8, const std::string& textUtf8) override;
    void PrepareAudio() override;
    void SoundChanged(SoundAction action, const std::string& path, PlayMode mode) override;

private:
    MemoryBackend() = default;
    bool open_ = false;
};

}  // namespace kit::detail
