// The keyboard state: the last key snapshot and how long each key is held.
#pragma once

#include <cstdint>

class CManipulator {
public:
    CManipulator() = default;
    virtual ~CManipulator() = default;

    uint8_t keys[256] = {};        // DirectInput key numbers; non-zero = down
    int32_t holdFrames[256] = {};  // consecutive snapshots with the key down; 1 = just pressed
};
