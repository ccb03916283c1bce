// The real window on SDL2: the back screen shown scaled by nearest neighbour
// on the window surface, paced to the screen's refresh rate. Only the rows
// that changed since the last present are copied and presented; the whole
// picture after an expose, a new window surface, and at the first frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/frame_pacer.h"
#include "platform/kit/image.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace kit::detail {

struct WindowParams {
    std::string titleUtf8;
    int screenWidth;
    int screenHeight;
    double scaleX;
    double scaleY;
    int refreshRate;
    bool mouseVisible;
    bool closeBoxOnly = false;     // caption, system menu and close box; no minimise or maximise box
    bool presentEveryRow = false;  // every present copies the whole picture (for comparison)
};

// What one present put on the window: source rows (of the back screen) and
// the rectangles they went out as.
struct PresentRecord {
    bool whole = false;
    int rows = 0;
    int rects = 0;
};

class Window {
public:
    // Starts SDL's video and opens the window; null and error set on failure.
    static std::unique_ptr<Window> Open(const WindowParams& params, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drains pending events; true once the window has been asked to close
    // (close box, or SDL's quit on SIGINT/SIGTERM).
    bool HandleEvents();
    // Puts the back screen's changed rows on the window, then waits for the frame's
    // deadline, watching watchFd (-1: none) meanwhile. False only when the
    // descriptor was watched for the whole wait and never became readable:
    // the caller need not ask it again before the next frame, a system call
    // saved per frame.
    bool PresentAndWait(const Image& screen, int watchFd);
    bool HasFocus() const;
    void ReadKeys(uint8_t keys[256]) const;
    SDL_Window* Native() const { return window_; }
    const PresentRecord& LastPresent() const { return lastPresent_; }

private:
    Window() = default;
    void Present(const Image& screen);
    // True when the surface is not the one presented to last time: its
    // pixels then hold nothing of ours.
    bool SurfaceIsNew(const SDL_Surface* surface);

    SDL_Window* window_ = nullptr;
    SDL_Surface* staging_ = nullptr;  // for window surfaces that are not 32-bit xRGB
    std::unique_ptr<FramePacer> pacer_;
    bool closeRequested_ = false;

    // The back screen as last presented, and whether the window must be
    // given the whole picture next (its contents lost or never drawn).
    std::vector<uint32_t> shown_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool wholeDue_ = true;
    bool presentEveryRow_ = false;  // fixed at Open; shown_ is then left as it is
    // The surface last presented to; a new one (SDL remakes it when the
    // window changes) starts blank.
    const SDL_Surface* surface_ = nullptr;
    const void* surfacePixels_ = nullptr;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    int surfacePitch_ = 0;
    std::vector<SDL_Rect> rects_;
    // The source column of each output column, for a scale other than 2;
    // built for the target's width and the screen's width.
    std::vector<int> columns_;
    int columnsScreenWidth_ = 0;
    PresentRecord lastPresent_;
};

}  // namespace kit::detail
