// The battle's field: its id and background picture.
#pragma once

#include <cstdint>

class CField {
public:
    CField() = default;
    // Frees only the object: the picture of the last battle is released by the
    // kit's shut-down, earlier ones by the next battle set-up.
    virtual ~CField() = default;

    int32_t fieldId = 0;
    int32_t image = -1;
};
