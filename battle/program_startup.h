// The battle program's start-up, the one road by which the program and every
// harness of it (tests, fuzz targets, benchmarks) come to their first frame.
#pragma once

#include <cstdint>
#include <functional>

// What may differ between one start-up and another.
struct StartupOptions {
    // The kit's random numbers start from this. The program passes the
    // calendar time; a harness keeps the fixed default, so that its runs
    // repeat (a fuzz finding replays, a test draws as it was written against).
    uint32_t randomSeed = 5489;
    // Called after each step with the step's name ("init", "font",
    // "battle_system", "music", "effects", "hook"), for a caller that times
    // them. Empty: nothing is called.
    std::function<void(const char* step)> afterStep = nullptr;
};

struct StartupOutcome {
    // False when the kit could not start: nothing after it was made, and the
    // program ends with -1.
    bool kitStarted = false;
    // False when no face with Japanese glyphs was found: the program goes on,
    // its text drawn in whatever the kit falls back to.
    bool fontFound = false;
};

// In this order: the kit's settings, kit::Init, the default font, the battle
// system singleton, the six sounds (a sound that does not load stays -1 and is
// never heard), the window hook. The frame loop comes next. For the kit's test
// mode, choose it before this call.
StartupOutcome StartUpBattleProgram(const StartupOptions& options);
