// The battle program's own start-up with a clock read after each of its steps,
// to see where the time to the first frame goes (the program itself reads no
// clock). Run in a folder holding res/, on a display.
//   bench_startup_steps
// Prints "steps.<name>_ms T" for each step, then closes its window.
#include <time.h>

#include <cstdio>
#include <ctime>

#include "battle/frame_loop.h"
#include "battle/program_startup.h"
#include "platform/kit/kit.h"

namespace {

double NowMillis() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class StepClock {
public:
    void Mark(const char* step) {
        const double now = NowMillis();
        std::printf("steps.%s_ms %.1f\n", step, now - last_);
        last_ = now;
    }

private:
    double last_ = NowMillis();
};

}  // namespace

int main() {
    StepClock clock;
    StartupOptions options{.randomSeed = static_cast<uint32_t>(std::time(nullptr))};
    options.afterStep = [&clock](const char* step) { clock.Mark(step); };
    if (!StartUpBattleProgram(options).kitStarted) return 1;
    RunFrame();
    clock.Mark("first_frame");
    RunFrame();
    clock.Mark("second_frame");
    kit::Shutdown();
    clock.Mark("shutdown");
    return 0;
}
