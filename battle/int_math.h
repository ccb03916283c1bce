// Position arithmetic on values that come unchecked from tables and records:
// computed in 64 bits and held to the int32 range instead of overflowing.
#pragma once

#include <cstdint>

inline int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline int32_t AddClamped(int32_t a, int64_t b) {
    return ClampToInt32(static_cast<int64_t>(a) + b);
}

// Hit points after a blow of amount (negative heals): never below 0.
inline int32_t HitPointsAfter(int32_t hp, int32_t amount) {
    int32_t result = ClampToInt32(static_cast<int64_t>(hp) - amount);
    return result < 0 ? 0 : result;
}

// Characters of the decimal text of value, at most 8 (the cells of a damage number).
inline int32_t NumberCellCount(int32_t value) {
    int64_t v = value;
    int32_t n = v < 0 ? 1 : 0;
    if (v < 0) v = -v;
    do {
        ++n;
        v /= 10;
    } while (v != 0);
    return n > 8 ? 8 : n;
}
