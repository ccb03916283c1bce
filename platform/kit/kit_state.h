// The kit's one state, shared by its source files. The state object is never
// destroyed, so calls that arrive during process exit (owners releasing their
// handles after Shutdown) always find it.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "platform/kit/backend.h"
#include "platform/kit/draw_cache.h"
#include "platform/kit/image.h"
#include "platform/kit/kit.h"
#include "platform/kit/raster.h"

namespace kit::detail {

struct Settings {
    std::string titleUtf8;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int screenWidth = 320;
    int screenHeight = 240;
    int refreshRate = 60;
    bool mouseVisible = true;
    bool closeBoxOnly = false;
    std::string defaultFaceUtf8;  // empty: none named
    // Every present copies the whole picture, changed or not: set by a
    // benchmark through the test face, to compare with.
    bool presentEveryRow = false;
};

struct State {
    State();
    ~State();

    Settings settings;
    // Chosen before Init: the real window unless a harness chose its stand-in.
    Backend* backend = &SdlBackend();
    bool initialized = false;
    bool closed = false;
    WindowHook hook = nullptr;

    ImageTable images;
    DrawCache drawCache;
    Image backScreen;
    int drawTarget = kBackScreen;
    Brightness brightness;

    std::mt19937 random;
};

State& Kit();

// The image drawing goes to: the selected made image, else the back screen.
// Only for writing: a made image's version moves on with each call.
Image& DrawTarget();

}  // namespace kit::detail
