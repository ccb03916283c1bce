// The kit's real backend: the SDL2 window, the message channel that other
// programs find it by, and the audio device.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/kit/backend.h"
#include "platform/kit/error_box.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/sound.h"
#include "platform/kit/text.h"
#include "platform/kit/window.h"
#include "platform/winmsg/winmsg.h"

namespace kit::detail {
namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

class SdlWindowBackend final : public Backend {
public:
    bool Open(const Settings& settings, std::string& error) override {
        const WindowParams params{.titleUtf8 = settings.titleUtf8,
                                  .screenWidth = settings.screenWidth,
                                  .screenHeight = settings.screenHeight,
                                  .scaleX = settings.scaleX,
                                  .scaleY = settings.scaleY,
                                  .refreshRate = settings.refreshRate,
                                  .mouseVisible = settings.mouseVisible,
                                  .closeBoxOnly = settings.closeBoxOnly,
                                  .presentEveryRow = settings.presentEveryRow};
        channelMayBeReady_ = true;
        window_ = Window::Open(params, error);
        if (!window_) return false;
        OpenAudio(AudioDriver::DeviceElseSilent);
        if (!settings.titleUtf8.empty()) {
            receiver_ = std::make_unique<winmsg::Receiver>(settings.titleUtf8);
            // The reasons name each folder at fault ("channel directory D: ...").
            if (!receiver_->IsRegistered()) {
                std::fprintf(stderr, "kit: the window \"%s\" cannot receive messages (%s)\n",
                             settings.titleUtf8.c_str(), receiver_->Error().c_str());
            } else if (!receiver_->Refusals().empty()) {
                std::fprintf(stderr, "kit: the window \"%s\" receives messages at %s (passed over: %s)\n",
                             settings.titleUtf8.c_str(), receiver_->SocketPath().c_str(),
                             receiver_->Refusals().c_str());
            }
        }
        return true;
    }

    // Also from inside the hook, that is within the receiver's Poll: Poll
    // keeps its own state alive through that, and neither PollChannel nor
    // HandleMessages touches the receiver or the window once the hook has
    // returned.
    void Close() override {
        receiver_.reset();
        window_.reset();
    }

    bool HandleMessages(DeliverMessage deliver) override {
        if (window_->HandleEvents()) {
            receiver_.reset();  // a closed window is found by no one
            return true;
        }
        if (channelMayBeReady_) {
            channelMayBeReady_ = false;
            PollChannel(deliver);
            // Peers still sending are read again next frame, whatever the wait sees.
            if (receiver_ && receiver_->PendingPeers() > 0) channelMayBeReady_ = true;
        }
        return false;
    }

    void PresentAndWait(const Image& screen) override {
        const int channel = receiver_ ? receiver_->Handle() : -1;
        if (window_->PresentAndWait(screen, channel)) channelMayBeReady_ = true;
    }

    PresentRecord LastPresent() const override { return window_ ? window_->LastPresent() : PresentRecord{}; }

    WindowHandle Handle() const override {
        return window_ ? reinterpret_cast<WindowHandle>(window_->Native()) : 0;
    }

    void SetTitle(const std::string& titleUtf8) override {
        if (window_) SDL_SetWindowTitle(window_->Native(), titleUtf8.c_str());
    }

    void ReadKeys(uint8_t keys[256]) const override { window_->ReadKeys(keys); }

    bool IsActive() const override { return window_->HasFocus(); }

    void ShowErrorBox(const std::string& titleUtf8, const std::string& textUtf8) override {
        if (!HasDisplay()) return;
        ShowSdlErrorBox(window_ ? window_->Native() : nullptr, titleUtf8, textUtf8);
    }

    void PrepareAudio() override {}  // opened with the window

    void SoundChanged(SoundAction, const std::string&, PlayMode) override {}

    static SdlWindowBackend& Instance() {
        static SdlWindowBackend* backend = new SdlWindowBackend();  // never destroyed: see backend.h
        return *backend;
    }

private:
    void PollChannel(DeliverMessage deliver) {
        if (!receiver_) return;
        bool goOn = true;
        receiver_->Poll([&](const winmsg::Message& message) -> int64_t {
            const CopyData data{message.dwData, message.size, message.data};
            if (goOn) goOn = deliver(message.message, message.wParam, data);
            return 0;
        });
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<winmsg::Receiver> receiver_;
    // Whether a peer may be waiting on the receiver: the frame wait watches
    // it, so frames in which nobody came skip the look.
    bool channelMayBeReady_ = true;
};

}  // namespace

Backend& SdlBackend() {
    return SdlWindowBackend::Instance();
}

}  // namespace kit::detail
