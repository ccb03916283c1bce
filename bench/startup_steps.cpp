// The battle program's start-up, step by step with a clock between the steps,
// to see where the time to the first frame goes (the program itself carries
// no timing). Run in a folder holding res/, on a display.
//   bench_startup_steps
// Prints "steps.<name>_ms T" for each step, then closes its window.
#include <time.h>

#include <cstdio>

#include "battle/battle_system.h"
#include "battle/frame_loop.h"
#include "battle/window_hook.h"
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
    kit::SetRunWhenInactive(true);
    kit::SetMouseVisible(false);
    kit::SetWindowTitle("Olvarin steps");
    kit::SetWindowScale(2.0, -1.0);
    kit::SetScreenMode(320, 240, 32, 60);
    if (kit::Init() == -1) return 1;
    clock.Mark("init");
    kit::SetFontSize(11);
    kit::SetFontThickness(1);
    kit::SetFontSpacing(-1);
    kit::SetFontFace("ＭＳ ゴシック");
    clock.Mark("font");
    CBattleSystem* battle = CBattleSystem::GetInstance();
    clock.Mark("battle_system");
    battle->bgmHandles[0] = kit::LoadSound("./res/sounds_01/battle_001.mp3", 3);
    battle->bgmHandles[1] = kit::LoadSound("./res/sounds_01/battle_002.mp3", 3);
    battle->bgmHandles[2] = kit::LoadSound("./res/sounds_01/battle_003.mp3", 3);
    clock.Mark("music");
    kit::LoadSound("./res/sounds_02/001.mp3", 3);
    kit::LoadSound("./res/sounds_02/002.mp3", 3);
    kit::LoadSound("./res/sounds_02/003.mp3", 3);
    clock.Mark("effects");
    kit::SetWindowHook(WindowHook);
    RunFrame();
    clock.Mark("first_frame");
    RunFrame();
    clock.Mark("second_frame");
    kit::Shutdown();
    clock.Mark("shutdown");
    return 0;
}
