// The battle program as it is (same start-up, same frame loop, real window),
// except that the kit presents every row of every frame, changed or not: what
// the program would cost without presenting only the changed rows. For the
// frame cost comparison in scripts/bench.sh. The kit's settings carry the
// switch (set through the test face); only this benchmark sets it.
//   bench_full_present
#include <ctime>

#include "battle/frame_loop.h"
#include "battle/program_startup.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"

int main() {
    kit::test::PresentEveryRow(true);
    const StartupOptions options{.randomSeed = static_cast<uint32_t>(std::time(nullptr))};
    if (!StartUpBattleProgram(options).kitStarted) return -1;

    while (RunFrame()) {
    }

    kit::Shutdown();
    return 0;
}
