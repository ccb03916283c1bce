/*
 * Draws one active-time gauge: the fill lines for value, then the frame image over them.
 */
#include "battle/windows/atb_gauge.h"

#include "battle/program.h"
#include "platform/kit/kit.h"

CAtbGauge::~CAtbGauge() {
    if (image != 0) kit::DeleteImage(image);
}

void CAtbGauge::Draw() {
    if (value >= 100) {
        kit::DrawLine(x + 6, y + 3, x + 62, y + 3, COLOR_YELLOW, 1);
    } else {
        // A value of 60 gives a fill 30 pixels long.
        int w = static_cast<int>(value * 50 / 100.0);
        if (w < 0) w = 0;
        kit::DrawLine(x + 6, y + 4, x + 6 + w, y + 4, COLOR_GRAY, 3);
        kit::DrawLine(x + 6, y + 3, x + 6 + w, y + 3, COLOR_WHITE, 1);
    }
    kit::DrawImage(x, y, image, true);
}
