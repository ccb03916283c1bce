// The ways a music file is cut under the kit after its load, shared by the
// tests of the reader and of the whole sound: reads then give less than the
// size checked at the load.
#pragma once

#include <ostream>

namespace kit_test {

struct CutCase {
    const char* name;
    double keep;  // the part of the file left
};

inline void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

inline constexpr CutCase kCuts[] = {
    {"EmptiedToNothing", 0.0},
    {"CutToHalf", 0.5},
};

}  // namespace kit_test
