/*
 * Animates one damage number. Start splits the decimal text into at most eight cells, and Update
 * lifts every cell along a half sine for 30 updates and then rests it. Draw shows the cells only
 * while the number is active.
 */
#include "battle/number_animation.h"

#include <cmath>
#include <cstdio>

#include "battle/int_math.h"
#include "platform/kit/kit.h"

namespace {

constexpr int32_t kCellCount = 8;
constexpr int32_t kCellWidth = 8;
constexpr int32_t kHopFrames = 30;
constexpr int32_t kLifeFrames = 50;
constexpr int32_t kHopHeight = 20;
constexpr double kPi = 3.14159265;  // the hop's shape depends on this exact value
// '-' comes before '0', so a minus sign is stored as this negative cell, and Draw turns it back
// into '-'.
constexpr int32_t kMinusCell = '-' - '0';

}  // namespace

void CNumberAnimation::Start(int32_t startX, int32_t startY, int32_t textColor, int32_t value) {
    x = startX;
    baseY = startY;
    color = textColor;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    digitCount = 0;
    // Text longer than eight characters keeps only its first eight cells.
    for (int32_t i = 0; i < kCellCount && text[i] != '\0'; ++i) {
        digits[i] = text[i] - '0';
        digitX[i] = AddClamped(startX, static_cast<int64_t>(kCellWidth) * i);
        digitY[i] = baseY;
        ++digitCount;
    }
    frame = 0;
    active = 1;
}

void CNumberAnimation::Update() {
    // After 50 updates the number goes inactive and Draw skips it.
    if (frame >= kLifeFrames) {
        active = 0;
        return;
    }
    for (int32_t i = 0; i < digitCount; ++i) {
        if (frame < kHopFrames) {
            // Frame 15 gives sin(pi / 2) * 20 = 20 pixels up; frames near 0 and 30 stay near the
            // base.
            int32_t rise = static_cast<int32_t>(std::fabs(std::sin(frame * kPi / kHopFrames) * kHopHeight));
            digitY[i] = AddClamped(baseY, -rise);
        } else {
            digitY[i] = baseY;
        }
    }
    ++frame;
}

void CNumberAnimation::Draw() {
    if (active != 1) return;
    for (int32_t i = 0; i < digitCount; ++i) {
        char cell[2] = {digits[i] == kMinusCell ? '-' : static_cast<char>('0' + digits[i]), '\0'};
        kit::DrawText(digitX[i], digitY[i], cell, color);
    }
}
