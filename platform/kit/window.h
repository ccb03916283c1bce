// The real window on SDL2: the back screen shown scaled by nearest neighbour
// on the window surface, paced to the screen's refresh rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kit/frame_pacer.h"
#include "platform/kit/image.h"

struct SDL_Window;
struct SDL_Surface;

namespace kit::detail {

struct WindowParams {
    std::string titleUtf8;
    int screenWidth;
    int screenHeight;
    double scaleX;
    double scaleY;
    int refreshRate;
    bool mouseVisible;
    bool closeBoxOnly = false;  // caption, system menu and close box; no minimise or maximise box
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
    // Copies the back screen to the window, then waits for the frame's
    // deadline, watching watchFd (-1: none) meanwhile. False only when the
    // descriptor was watched for the whole wait and never became readable:
    // the caller need not ask it again before the next frame, a system call
    // saved per frame.
    bool PresentAndWait(const Image& screen, int watchFd);
    bool HasFocus() const;
    void ReadKeys(uint8_t keys[256]) const;
    SDL_Window* Native() const { return window_; }

private:
    Window() = default;
    void Present(const Image& screen);

    SDL_Window* window_ = nullptr;
    SDL_Surface* staging_ = nullptr;  // for window surfaces that are not 32-bit xRGB
    std::unique_ptr<FramePacer> pacer_;
    bool closeRequested_ = false;
};

}  // namespace kit::detail
