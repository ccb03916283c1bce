// The one-line information window at the top of the screen ("勝利した",
// "敗北した"); it draws its first line in a larger font.
#pragma once

#include "battle/windows/msg_window.h"

class CInfoWindow : public CMsgWindow {
public:
    CInfoWindow() = default;

    // Frame, then line 0 at (x + 10, y + 5) in size 14. Restores the start-up
    // font (size 11, thickness 1, spacing -1) for everything drawn after it.
    void Draw() override;
};
