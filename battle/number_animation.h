// A damage number: the decimal text of an amount in 8-pixel cells that hops
// once, rests and vanishes after 50 updates.
#pragma once

#include <cstdint>

class CNumberAnimation {
public:
    CNumberAnimation() = default;
    virtual ~CNumberAnimation() = default;

    void Start(int32_t x, int32_t y, int32_t color, int32_t value);
    void Update();
    void Draw();

    int32_t active = 0;
    int32_t x = 0;
    int32_t baseY = 0;
    int32_t color = 0;
    int32_t digitCount = 0;
    int32_t digits[8] = {};
    int32_t digitX[8] = {};
    int32_t digitY[8] = {};
    int32_t frame = 0;
};
