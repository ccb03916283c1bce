#include "platform/kit/window.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/kit/keymap.h"
#include "platform/kit/window_frame.h"

namespace kit::detail {
namespace {

bool IsXrgb32(const SDL_PixelFormat* format) {
    return format->BytesPerPixel == 4 && format->Rmask == 0xFF0000u && format->Gmask == 0xFF00u &&
           format->Bmask == 0xFFu;
}

// Exactly doubled: each pixel twice across, each row twice down. The same
// pixels as the general copy below, at a fraction of its cost per frame: runs
// of four source pixels, which the compiler turns into vector code.
void DoubleRow(uint32_t* __restrict out, const uint32_t* __restrict src, size_t width) {
    size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        for (size_t k = 0; k < 4; ++k) {
            out[2 * (x + k)] = src[x + k];
            out[2 * (x + k) + 1] = src[x + k];
        }
    }
    for (; x < width; ++x) out[2 * x] = out[2 * x + 1] = src[x];
}

bool ExactlyDoubled(const Image& screen, int outW, int outH) {
    return outW == 2 * screen.width && outH == 2 * screen.height;
}

// The first output row that shows source row y, when height source rows
// fill outH output rows (the inverse of the row choice in ScaleRows).
int FirstOutputRow(int y, int height, int outH) {
    return static_cast<int>((int64_t{y} * outH + height - 1) / height);
}

// Nearest-neighbour copy of source rows [y0, y1) of screen into the 32-bit
// xRGB buffer of outW x outH that shows the whole screen. columns: the source
// column of each output column; not read when exactly doubled.
void ScaleRows(const Image& screen, int y0, int y1, uint8_t* out, int pitch, int outW, int outH,
               const std::vector<int>& columns) {
    if (ExactlyDoubled(screen, outW, outH)) {
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(2 * y) * pitch);
            DoubleRow(row, &screen.pixels[static_cast<size_t>(y) * screen.width],
                      static_cast<size_t>(screen.width));
            std::memcpy(out + static_cast<size_t>(2 * y + 1) * pitch, row,
                        sizeof(uint32_t) * 2 * screen.width);
        }
        return;
    }
    const int first = FirstOutputRow(y0, screen.height, outH), end = FirstOutputRow(y1, screen.height, outH);
    for (int y = first; y < end; ++y) {
        const uint32_t* src =
            &screen.pixels[static_cast<size_t>(int64_t{y} * screen.height / outH) * screen.width];
        auto* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < outW; ++x) dst[x] = src[columns[x]];
    }
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowParams& params, std::string& error) {
    // The plain window surface: SDL would otherwise route it through (software)
    // OpenGL on a virtual X server at many times the CPU cost.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("starting SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to its windowless drivers; the program
    // must then fail to start, unless someone asked for such a driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((requested == nullptr || *requested == '\0') && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset or unusable)";
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    const int width = std::max(1, static_cast<int>(std::lround(params.screenWidth * params.scaleX)));
    const int height = std::max(1, static_cast<int>(std::lround(params.screenHeight * params.scaleY)));
    // Hidden until the frame has been asked for; the size is fixed.
    window->window_ = SDL_CreateWindow(params.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
    if (window->window_ == nullptr) {
        error = std::string("opening the window: ") + SDL_GetError();
        return nullptr;  // the destructor stops SDL video again
    }
    if (params.closeBoxOnly) AskForCloseBoxOnlyFrame(window->window_);
    SDL_ShowWindow(window->window_);
    SDL_ShowCursor(params.mouseVisible ? SDL_ENABLE : SDL_DISABLE);
    window->presentEveryRow_ = params.presentEveryRow;
    window->pacer_ = std::make_unique<FramePacer>(SDL_GetPerformanceFrequency(),
                                                  params.refreshRate > 0 ? params.refreshRate : 60);
    return window;
}

Window::~Window() {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) closeRequested_ = true;
        if (event.type != SDL_WINDOWEVENT) continue;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        // What the window showed may be gone (uncovered without a copy kept
        // by the server) or the surface remade.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            wholeDue_ = true;
    }
    return closeRequested_;
}

bool Window::SurfaceIsNew(const SDL_Surface* surface) {
    const bool same = surface == surface_ && surface->pixels == surfacePixels_ &&
                      surface->w == surfaceWidth_ && surface->h == surfaceHeight_ &&
                      surface->pitch == surfacePitch_;
    surface_ = surface;
    surfacePixels_ = surface->pixels;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    surfacePitch_ = surface->pitch;
    return !same;
}

void Window::Present(const Image& screen) {
    lastPresent_ = {};
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (SurfaceIsNew(surface)) wholeDue_ = true;
    SDL_Surface* target = surface;
    if (!IsXrgb32(surface->format)) {
        if (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h) {
            if (staging_ != nullptr) SDL_FreeSurface(staging_);
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (staging_ == nullptr) return;
            wholeDue_ = true;
        }
        target = staging_;
    }
    const size_t pixels = screen.pixels.size();
    if (shown_.size() != pixels || shownWidth_ != screen.width || shownHeight_ != screen.height) {
        shown_.assign(pixels, 0u);
        shownWidth_ = screen.width;
        shownHeight_ = screen.height;
        wholeDue_ = true;
    }
    if (!ExactlyDoubled(screen, target->w, target->h) &&
        (columns_.size() != static_cast<size_t>(target->w) || columnsScreenWidth_ != screen.width)) {
        columns_.resize(static_cast<size_t>(target->w));
        for (int x = 0; x < target->w; ++x)
            columns_[x] = static_cast<int>(int64_t{x} * screen.width / target->w);
        columnsScreenWidth_ = screen.width;
    }
    const bool whole = wholeDue_ || presentEveryRow_;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    auto* out = static_cast<uint8_t*>(target->pixels);
    const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(screen.width);
    // Runs of rows that differ from what the window shows, each copied and
    // presented as one rectangle.
    rects_.clear();
    int rows = 0;
    for (int y = 0; y < screen.height;) {
        const uint32_t* row = &screen.pixels[static_cast<size_t>(y) * screen.width];
        if (!whole && std::memcmp(row, &shown_[static_cast<size_t>(y) * screen.width], rowBytes) == 0) {
            ++y;
            continue;
        }
        const int start = y;
        for (++y; y < screen.height; ++y) {
            const size_t at = static_cast<size_t>(y) * screen.width;
            if (!whole && std::memcmp(&screen.pixels[at], &shown_[at], rowBytes) == 0) break;
        }
        if (!presentEveryRow_) {  // shown_ is read only to find changed rows
            const size_t from = static_cast<size_t>(start) * screen.width;
            std::memcpy(&shown_[from], &screen.pixels[from], rowBytes * static_cast<size_t>(y - start));
        }
        ScaleRows(screen, start, y, out, target->pitch, target->w, target->h, columns_);
        const int top = FirstOutputRow(start, screen.height, target->h);
        const int bottom = FirstOutputRow(y, screen.height, target->h);
        if (bottom > top) rects_.push_back(SDL_Rect{0, top, target->w, bottom - top});
        rows += y - start;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (rects_.empty()) return;  // nothing changed: the window already shows this picture
    if (target != surface) {
        for (const SDL_Rect& rect : rects_) {
            SDL_Rect to = rect;
            SDL_BlitSurface(target, &rect, surface, &to);
        }
    }
    const int updated =
        whole ? SDL_UpdateWindowSurface(window_)
              : SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    // A failed update is tried again whole: the window may show neither picture.
    wholeDue_ = updated != 0;
    lastPresent_ = {whole, rows, static_cast<int>(rects_.size())};
}

bool Window::PresentAndWait(const Image& screen, int watchFd) {
    Present(screen);
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
    const uint64_t wake = pacer_->NextWake(now);
    if (wake <= now) return true;
    auto remaining = [&](uint64_t at) {
        const uint64_t ticks = wake - at;
        timespec span{};
        span.tv_sec = static_cast<time_t>(ticks / frequency);
        span.tv_nsec = static_cast<long>((ticks % frequency) * 1000000000u / frequency);
        return span;
    };
    if (watchFd >= 0) {
        for (;;) {
            pollfd watched{watchFd, POLLIN, 0};
            const timespec span = remaining(now);
            const int ready = ::ppoll(&watched, 1, &span, nullptr);
            if (ready == 0) return false;  // the whole wait, nothing arrived
            if (ready > 0 || errno != EINTR) break;
            now = SDL_GetPerformanceCounter();
            if (now >= wake) return true;
        }
    }
    // Not watched, or something arrived: the rest of the wait without it.
    while ((now = SDL_GetPerformanceCounter()) < wake) {
        const timespec span = remaining(now);
        if (::nanosleep(&span, nullptr) == 0) break;
    }
    return true;
}

bool Window::HasFocus() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::ReadKeys(uint8_t keys[256]) const {
    std::fill(keys, keys + 256, uint8_t{0});
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < count; ++scancode) {
        if (state[scancode] == 0) continue;
        if (int key = KeyNumberForScancode(scancode); key != 0) keys[key] = 1;
    }
}

}  // namespace kit::detail
