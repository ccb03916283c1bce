// Settings, start-up and shut-down, the per-frame message step and flip, and
// the small services around the window: keys, focus, random numbers, the
// error box.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kit/cp932.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/sound.h"
#include "platform/kit/text.h"
#include "platform/kit/window.h"
#include "platform/winmsg/winmsg.h"

namespace kit {
namespace detail {

State::State() {
    backScreen.width = settings.screenWidth;
    backScreen.height = settings.screenHeight;
    backScreen.kind = PixelKind::Screen;
    backScreen.pixels.assign(static_cast<size_t>(backScreen.width) * backScreen.height, 0u);
}

State::~State() = default;

State& Kit() {
    static State* state = new State();  // never destroyed: see kit_state.h
    return *state;
}

}  // namespace detail

namespace {

using detail::Kit;
using detail::State;

void FreeRetiredReceiver() {
    Kit().retiredReceiver.reset();
}

// Hands one message to the hook, as the main window's procedure would.
void Dispatch(uint32_t message, uint64_t wParam, const CopyData& data) {
    State& kit = Kit();
    if (kit.hook == nullptr) return;
    kit.dispatching = true;
    kit.hook(MainWindow(), message, wParam, reinterpret_cast<intptr_t>(&data));
    kit.dispatching = false;
}

void DeliverQueuedMessages() {
    State& kit = Kit();
    while (kit.initialized && !kit.test.queue.empty()) {
        detail::QueuedMessage queued = std::move(kit.test.queue.front());
        kit.test.queue.pop_front();
        // As the channel does: only a null payload arrives as a null pointer,
        // an empty one still points somewhere (an empty vector's data() may be null).
        static const uint8_t kEmpty = 0;
        const void* bytes = queued.nullPayload       ? nullptr
                            : queued.payload.empty() ? &kEmpty
                                                     : queued.payload.data();
        CopyData data{queued.dwData, static_cast<uint32_t>(queued.payload.size()), bytes};
        Dispatch(queued.message, queued.wParam, data);
    }
}

void PollChannel() {
    State& kit = Kit();
    if (!kit.receiver) return;
    kit.receiver->Poll([](const winmsg::Message& message) -> int64_t {
        if (!Kit().initialized || Kit().closed) return 0;
        CopyData data{message.dwData, message.size, message.data};
        Dispatch(message.message, message.wParam, data);
        return 0;
    });
    FreeRetiredReceiver();
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

void SetWindowTitle(const char* title) {
    Kit().settings.titleUtf8 = detail::Cp932ToUtf8(title != nullptr ? title : "");
    if (Kit().window) SDL_SetWindowTitle(Kit().window->Native(), Kit().settings.titleUtf8.c_str());
}

void SetWindowScale(double x, double y) {
    if (!(x > 0.0) || x > 16.0) return;
    Kit().settings.scaleX = x;
    Kit().settings.scaleY = y > 0.0 && y <= 16.0 ? y : x;
}

void SetScreenMode(int width, int height, int bitsPerPixel, int rate) {
    (void)bitsPerPixel;  // the back screen is always 32-bit
    if (width > 0 && height > 0 && width <= 4096 && height <= 4096) {
        Kit().settings.screenWidth = width;
        Kit().settings.screenHeight = height;
    }
    if (rate > 0 && rate <= 1000) Kit().settings.refreshRate = rate;
}

// The window is always a fixed-size window that keeps running while
// inactive; these choices need no switch.
void SetWindowed(bool) {}
void SetRunWhenInactive(bool) {}

void SetCloseBoxOnly(bool closeBoxOnly) {
    Kit().settings.closeBoxOnly = closeBoxOnly;
}

void SetMouseVisible(bool visible) {
    Kit().settings.mouseVisible = visible;
}

void SetRandomSeed(uint32_t seed) {
    Kit().random.seed(seed);
}

int Init() {
    State& kit = Kit();
    if (kit.initialized) return 0;
    kit.closed = false;
    kit.test.closeRequested = false;
    kit.test.queue.clear();
    std::fill(std::begin(kit.test.keys), std::end(kit.test.keys), uint8_t{0});
    kit.test.active = true;
    kit.test.soundLog.clear();
    kit.test.errorBoxes.clear();

    kit.backScreen.width = kit.settings.screenWidth;
    kit.backScreen.height = kit.settings.screenHeight;
    kit.backScreen.pixels.assign(static_cast<size_t>(kit.backScreen.width) * kit.backScreen.height, 0u);
    kit.drawTarget = kBackScreen;
    kit.brightness = {};

    if (!kit.test.enabled) {
        std::string error;
        detail::WindowParams params{
            kit.settings.titleUtf8, kit.settings.screenWidth, kit.settings.screenHeight, kit.settings.scaleX,
            kit.settings.scaleY,    kit.settings.refreshRate, kit.settings.mouseVisible};
        params.closeBoxOnly = kit.settings.closeBoxOnly;
        kit.channelMayBeReady = true;
        kit.window = detail::Window::Open(params, error);
        if (!kit.window) {
            std::fprintf(stderr, "kit: %s\n", error.c_str());
            return -1;
        }
        detail::OpenAudio(false);
        if (!kit.settings.titleUtf8.empty()) {
            kit.receiver = std::make_unique<winmsg::Receiver>(kit.settings.titleUtf8);
            if (!kit.receiver->IsRegistered()) {
                std::fprintf(stderr,
                             "kit: the window \"%s\" cannot receive messages (channel directory %s)\n",
                             kit.settings.titleUtf8.c_str(), winmsg::ChannelDirectory().c_str());
            }
        }
    }
    kit.initialized = true;
    return 0;
}

void Shutdown() {
    State& kit = Kit();
    if (!kit.initialized) return;
    detail::CloseAudio();
    kit.images.Clear();
    kit.drawCache.Clear();
    kit.drawTarget = kBackScreen;
    kit.brightness = {};
    if (kit.dispatching && kit.receiver) {
        // Shut down from inside the hook: the receiver is still in its Poll.
        static bool registered = false;
        if (!registered) registered = std::atexit(FreeRetiredReceiver) == 0;
        kit.retiredReceiver = std::move(kit.receiver);
    }
    kit.receiver.reset();
    kit.window.reset();
    kit.hook = nullptr;
    kit.initialized = false;
    detail::ResetFontSettings();
}

int ProcessMessages() {
    State& kit = Kit();
    if (!kit.initialized || kit.closed) return -1;
    if (kit.test.enabled) {
        DeliverQueuedMessages();
        if (kit.test.closeRequested) kit.closed = true;
    } else if (kit.window->HandleEvents()) {
        kit.closed = true;
        kit.receiver.reset();  // a closed window is found by no one
    } else if (kit.channelMayBeReady) {
        kit.channelMayBeReady = false;
        PollChannel();
        // Peers still sending are read again next frame, whatever the wait sees.
        if (kit.receiver && kit.receiver->PendingPeers() > 0) kit.channelMayBeReady = true;
    }
    return !kit.initialized || kit.closed ? -1 : 0;
}

void Flip() {
    State& kit = Kit();
    if (!kit.initialized || !kit.window) return;
    const int channel = kit.receiver ? kit.receiver->Handle() : -1;
    if (kit.window->PresentAndWait(kit.backScreen, channel)) kit.channelMayBeReady = true;
}

void SetWindowHook(WindowHook hook) {
    Kit().hook = hook;
}

WindowHandle MainWindow() {
    State& kit = Kit();
    if (!kit.initialized) return 0;
    if (kit.window) return reinterpret_cast<WindowHandle>(kit.window->Native());
    return 1;  // test mode: a window that exists only in memory
}

void GetKeyTable(uint8_t keys[256]) {
    State& kit = Kit();
    if (kit.initialized && kit.test.enabled) {
        std::copy(std::begin(kit.test.keys), std::end(kit.test.keys), keys);
    } else if (kit.initialized && kit.window) {
        kit.window->ReadKeys(keys);
    } else {
        std::fill(keys, keys + 256, uint8_t{0});
    }
}

bool IsWindowActive() {
    State& kit = Kit();
    if (!kit.initialized) return false;
    if (kit.test.enabled) return kit.test.active;
    return kit.window->HasFocus();
}

int Random(int max) {
    if (max <= 0) return 0;
    // Rejection keeps every value from 0 to max equally likely.
    const uint64_t range = static_cast<uint64_t>(max) + 1;
    const uint64_t limit = (uint64_t{1} << 32) / range * range;
    uint64_t value;
    do {
        value = Kit().random();
    } while (value >= limit);
    return static_cast<int>(value % range);
}

void ShowErrorBox(const char* title, const char* text) {
    State& kit = Kit();
    const std::string titleUtf8 = detail::Cp932ToUtf8(title != nullptr ? title : "");
    const std::string textUtf8 = detail::Cp932ToUtf8(text != nullptr ? text : "");
    std::fprintf(stderr, "%s: %s\n", OneLine(titleUtf8).c_str(), OneLine(textUtf8).c_str());
    std::fflush(stderr);
    if (kit.test.enabled) {
        kit.test.errorBoxes.push_back(textUtf8);
        return;
    }
    if (!HasDisplay()) return;
    SDL_Window* owner = kit.initialized && kit.window ? kit.window->Native() : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8.c_str(), textUtf8.c_str(), owner);
}

}  // namespace kit
