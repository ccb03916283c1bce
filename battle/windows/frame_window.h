// The framed window every window of the battle screen is built on: a rectangle
// with a squeezed blue gradient and a frame of 16 x 16 chips.
#pragma once

#include <cstdint>

class CFrameWindow {
public:
    CFrameWindow() = default;
    // Deletes each of the nine images whose handle is not 0.
    virtual ~CFrameWindow();
    CFrameWindow(const CFrameWindow&) = delete;
    CFrameWindow& operator=(const CFrameWindow&) = delete;

    // Gives the window its rectangle and builds its chips and background,
    // releasing those of an earlier call. Ends the program when the chip image
    // cannot be loaded; otherwise true. Leaves the back screen as draw target.
    bool Create(int32_t left, int32_t top, int32_t w, int32_t h);

    // Background and frame; nothing while hidden. Subclasses test visible
    // themselves, call this, then draw their contents.
    virtual void Draw();
    virtual bool IsMenu() = 0;

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 320;
    int32_t height = 240;
    // [0] top-left, [1] top-right, [2] bottom-left, [3] bottom-right corner,
    // [4] top, [5] bottom, [6] left, [7] right edge. 0 = none.
    int32_t chips[8] = {};
    int32_t background = 0;  // 320 x 240 gradient, 0 = none
    int32_t visible = 1;

private:
    void ReleaseImages();
};
