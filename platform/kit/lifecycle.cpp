// Settings, start-up and shut-down, the per-frame message step and flip, and
// the small services around the window: keys, focus, random numbers, the
// error box. What differs between the real window and a test's stand-in is
// the backend's (backend.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/kit/backend.h"
#include "platform/kit/cp932.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_state.h"
#include "platform/kit/sound.h"
#include "platform/kit/text.h"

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

// Hands one message to the hook, as the main window's procedure would.
bool Deliver(uint32_t message, uint64_t wParam, const CopyData& data) {
    State& kit = Kit();
    if (!kit.initialized || kit.closed) return false;
    if (kit.hook != nullptr) kit.hook(MainWindow(), message, wParam, reinterpret_cast<intptr_t>(&data));
    return kit.initialized && !kit.closed;
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

void SetWindowTitle(const char* title) {
    Kit().settings.titleUtf8 = detail::Cp932ToUtf8(title != nullptr ? title : "");
    Kit().backend->SetTitle(Kit().settings.titleUtf8);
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
    kit.backScreen.width = kit.settings.screenWidth;
    kit.backScreen.height = kit.settings.screenHeight;
    kit.backScreen.pixels.assign(static_cast<size_t>(kit.backScreen.width) * kit.backScreen.height, 0u);
    kit.drawTarget = kBackScreen;
    kit.brightness = {};

    // fontconfig and the face take about as long as a window to open: both
    // at once. Waited for here on failure, by Shutdown always.
    detail::PrepareDefaultFace();
    std::string error;
    if (!kit.backend->Open(kit.settings, error)) {
        std::fprintf(stderr, "kit: %s\n", error.c_str());
        detail::FinishDefaultFace();
        return -1;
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
    kit.backend->Close();
    kit.hook = nullptr;
    kit.initialized = false;
    detail::ReleaseFont();
}

int ProcessMessages() {
    State& kit = Kit();
    if (!kit.initialized || kit.closed) return -1;
    if (kit.backend->HandleMessages(Deliver)) kit.closed = true;
    return !kit.initialized || kit.closed ? -1 : 0;
}

void Flip() {
    State& kit = Kit();
    if (!kit.initialized) return;
    kit.backend->PresentAndWait(kit.backScreen);
}

void SetWindowHook(WindowHook hook) {
    Kit().hook = hook;
}

WindowHandle MainWindow() {
    State& kit = Kit();
    return kit.initialized ? kit.backend->Handle() : 0;
}

void GetKeyTable(uint8_t keys[256]) {
    State& kit = Kit();
    if (kit.initialized) {
        kit.backend->ReadKeys(keys);
    } else {
        std::fill(keys, keys + 256, uint8_t{0});
    }
}

bool IsWindowActive() {
    State& kit = Kit();
    return kit.initialized && kit.backend->IsActive();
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
    const std::string titleUtf8 = detail::Cp932ToUtf8(title != nullptr ? title : "");
    const std::string textUtf8 = detail::Cp932ToUtf8(text != nullptr ? text : "");
    std::fprintf(stderr, "%s: %s\n", OneLine(titleUtf8).c_str(), OneLine(textUtf8).c_str());
    std::fflush(stderr);
    Kit().backend->ShowErrorBox(titleUtf8, textUtf8);
}

}  // namespace kit
