// Framed windows that show up to four lines of text.
#pragma once

#include "battle/windows/frame_window.h"

class CMsgWindow : public CFrameWindow {
public:
    CMsgWindow() = default;

    // Frame, then each non-empty line at (x + 10, y + 8 + 15i) in white.
    void Draw() override;
    bool IsMenu() override { return false; }

    // Keeps at most 480 bytes of str and puts into every line the longest
    // beginning of it (at least one byte) whose width plus 20 pixels fits
    // width, measured in the font in force now. A cut never keeps half a
    // double-byte character: its lone lead byte goes too.
    void SetText(const char* str);

    char lines[4][481] = {};
    char text[481] = {};
};
