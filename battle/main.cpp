// The battle program: start-up, the frame loop and shut-down.
#include <ctime>

#include "battle/frame_loop.h"
#include "battle/program_startup.h"
#include "platform/kit/kit.h"

int main() {
    const StartupOptions options{.randomSeed = static_cast<uint32_t>(std::time(nullptr))};
    if (!StartUpBattleProgram(options).kitStarted) return -1;

    while (RunFrame()) {
    }

    kit::Shutdown();
    return 0;
}
