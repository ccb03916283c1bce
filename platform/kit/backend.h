// What the kit shows its back screen in and takes its messages, keys and focus
// from: the real window on SDL2 with the message channel and the audio device,
// or a stand-in that a test harness chooses before Init. Everything that
// differs between the two is behind this seam; the rest of the kit is the same
// code either way. Internal to platform/kit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/image.h"
#include "platform/kit/kit.h"
#include "platform/kit/window.h"

namespace kit::detail {

struct Settings;

// Hands one message to the window hook. False once the hook has shut the kit
// down: nothing more is to be delivered in this message step.
using DeliverMessage = bool (*)(uint32_t message, uint64_t wParam, const CopyData& data);

enum class SoundAction { Play, Stop, Delete };

// One object for the whole run of the process, never destroyed: Init opens it
// and Shutdown closes it, as often as they are called.
class Backend {
public:
    virtual ~Backend() = default;

    // Opens the window (or what stands for it); false with error set.
    virtual bool Open(const Settings& settings, std::string& error) = 0;
    // Closes what Open opened; also from inside the hook, that is from inside
    // HandleMessages.
    virtual void Close() = 0;

    // The per-frame message step: delivers what has arrived, in order. True
    // once the window has been asked to close.
    virtual bool HandleMessages(DeliverMessage deliver) = 0;
    // Shows the back screen and waits for the next frame.
    virtual void PresentAndWait(const Image& screen) = 0;
    // What the last PresentAndWait put on the window; nothing when no
    // window shows the back screen.
    virtual PresentRecord LastPresent() const = 0;

    // The open window; 0 when none is open.
    virtual WindowHandle Handle() const = 0;
    virtual void SetTitle(const std::string& titleUtf8) = 0;
    // Only while open.
    virtual void ReadKeys(uint8_t keys[256]) const = 0;
    virtual bool IsActive() const = 0;
    // Also before Open and after Close: the box then has no owner.
    virtual void ShowErrorBox(const std::string& titleUtf8, const std::string& textUtf8) = 0;

    // Before each sound load, while open: afterwards the mixer is open, or
    // cannot be opened at all.
    virtual void PrepareAudio() = 0;
    // Each play, stop and delete of a loaded sound, before it takes effect.
    virtual void SoundChanged(SoundAction action, const std::string& path, PlayMode mode) = 0;
};

// The real window on SDL2: the process's backend unless a harness chose another.
Backend& SdlBackend();

}  // namespace kit::detail
