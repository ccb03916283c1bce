// One active-time gauge of the party window: fill lines under a frame image.
#pragma once

#include <cstdint>

class CAtbGauge {
public:
    CAtbGauge() = default;
    virtual ~CAtbGauge();  // deletes image unless it is 0
    CAtbGauge(const CAtbGauge&) = delete;
    CAtbGauge& operator=(const CAtbGauge&) = delete;

    // 100 or more: the 56-pixel pale yellow line at y + 3. Otherwise a grey
    // 3-pixel line at y + 4 under a white 1-pixel line at y + 3, value / 2
    // pixels long from x + 6 (a value below 0 shows none). The frame image
    // goes on top.
    void Draw();

    int32_t x = 0;
    int32_t y = 0;
    int32_t value = 0;  // 0 to 100
    int32_t image = 0;  // owned; 0 = none
};
