// The kit's one state, shared by its source files. The state object is never
// destroyed, so calls that arrive during process exit (owners releasing their
// handles after Shutdown) always find it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/kit/draw_cache.h"
#include "platform/kit/image.h"
#include "platform/kit/kit.h"
#include "platform/kit/raster.h"

namespace winmsg {
class Receiver;
}

namespace kit::detail {

class Window;

struct Settings {
    std::string titleUtf8;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int screenWidth = 320;
    int screenHeight = 240;
    int refreshRate = 60;
    bool mouseVisible = true;
    bool closeBoxOnly = false;
};

struct QueuedMessage {
    uint32_t message;
    uint64_t wParam;
    uint64_t dwData;
    std::vector<uint8_t> payload;
    bool nullPayload;
};

struct TestState {
    bool enabled = false;
    uint8_t keys[256] = {};
    bool active = true;
    bool closeRequested = false;
    std::deque<QueuedMessage> queue;
    std::vector<test::SoundEvent> soundLog;
    std::vector<std::string> errorBoxes;
};

struct State {
    State();
    ~State();

    Settings settings;
    TestState test;
    bool initialized = false;
    bool closed = false;
    bool dispatching = false;  // inside the window hook
    WindowHook hook = nullptr;

    ImageTable images;
    DrawCache drawCache;
    Image backScreen;
    int drawTarget = kBackScreen;
    Brightness brightness;

    std::mt19937 random;

    std::unique_ptr<Window> window;
    std::unique_ptr<winmsg::Receiver> receiver;
    // Whether a peer may be waiting on the receiver: the flip's wait watches
    // it, so frames in which nobody came skip the look.
    bool channelMayBeReady = true;
    // A receiver whose window was shut down from inside its own hook; freed
    // once its Poll has returned, or at process exit.
    std::unique_ptr<winmsg::Receiver> retiredReceiver;
};

State& Kit();

// The image drawing goes to: the selected made image, else the back screen.
// Only for writing: a made image's version moves on with each call.
Image& DrawTarget();

}  // namespace kit::detail
