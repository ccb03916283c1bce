// The battle logic's own cost, on the kit's test mode (no window, no pacing):
// battle set-up with the real res/ in the working folder, and update + draw
// per frame in a ten-enemy battle played by a scripted player.
//   bench_logic_frames [--frames N] [--starts N] [--party ID] [--idle]
// Prints "name value" lines: set-up times (wall, ms), then the main thread's
// CPU time per frame of battle (us) and its share of a 1/60 s frame (%), and
// how many frames the first battle lasted. --idle: no keys at all, as when
// nobody plays.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_system.h"
#include "battle/default_setup.h"
#include "battle/frame_loop.h"
#include "battle/key_codes.h"
#include "battle/program_startup.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"

namespace {

constexpr double kFrameMicros = 1e6 / 60.0;

double ThreadCpuMicros() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// <chrono> cannot be used here: its micro sign has no cp932 form.
double WallMillis() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A player who keeps fighting: X every sixth frame (fight, first target,
// decide), and now and then the second menu opened and closed, a target
// choice backed out of with Z.
// frame -1: no key.
void ScriptedKeys(int frame, uint8_t keys[256]) {
    std::memset(keys, 0, 256);
    if (frame < 0) return;
    if (frame % 6 == 0) keys[kKeyX] = 1;
    if (frame % 240 == 3) keys[kKeyRight] = 1;
    if (frame % 240 == 9) keys[kKeyLeft] = 1;
    if (frame % 360 == 15) keys[kKeyZ] = 1;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 36000;
    int starts = 30;
    int party = 4;
    bool idle = false;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--idle") == 0) idle = true;
        if (valued && std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[++i]));
        if (valued && std::strcmp(argv[i], "--starts") == 0) starts = std::max(1, std::atoi(argv[++i]));
        if (valued && std::strcmp(argv[i], "--party") == 0) party = std::atoi(argv[++i]);
    }

    kit::test::EnableTestMode();
    const StartupOutcome startup = StartUpBattleProgram({});
    if (!startup.kitStarted) {
        std::fprintf(stderr, "bench_logic_frames: the kit did not start\n");
        return 1;
    }
    if (!startup.fontFound) {
        std::fprintf(stderr, "bench_logic_frames: no Japanese font face\n");
        return 1;
    }
    CBattleSystem* battle = CBattleSystem::GetInstance();

    BATTLE_SETUP_ST setup;
    std::memset(&setup, 0, sizeof setup);
    LoadDefaultSetup(&setup);
    setup.fieldInfo.id = 1;
    setup.enemyPartyInfo.id = party;

    // Set-up: three tables read, the field, sprites, enemy pictures, window
    // chips, cursor and mark loaded, all windows built.
    std::vector<double> buildMillis;
    for (int i = 0; i < starts; ++i) {
        const double before = WallMillis();
        battle->StartBattle(&setup);
        buildMillis.push_back(WallMillis() - before);
    }
    if (battle->enemyCount != 10) {
        std::fprintf(stderr, "bench_logic_frames: enemy party %d has %d enemies, not 10\n", party,
                     battle->enemyCount);
    }

    std::vector<double> frameMicros;
    frameMicros.reserve(static_cast<size_t>(frames));
    int restarts = 0;
    int endedFrames = 0;
    int firstBattleFrames = -1;
    uint8_t keys[256];
    for (int frame = 0; frame < frames; ++frame) {
        if (battle->state == BATTLE_STATE_WIN || battle->state == BATTLE_STATE_LOSE) {
            if (firstBattleFrames < 0) firstBattleFrames = frame;
            // A second of victory or defeat, then the next battle.
            if (++endedFrames > 60) {
                battle->StartBattle(&setup);
                ++restarts;
                endedFrames = 0;
            }
        }
        ScriptedKeys(idle ? -1 : frame, keys);
        kit::test::SetKeys(keys);
        const bool inBattle = battle->state == BATTLE_STATE_BATTLE;
        const double before = ThreadCpuMicros();
        if (!RunFrame()) break;
        const double used = ThreadCpuMicros() - before;
        if (inBattle) frameMicros.push_back(used);
    }
    double sum = 0;
    for (double m : frameMicros) sum += m;
    const double mean = frameMicros.empty() ? 0 : sum / static_cast<double>(frameMicros.size());

    std::printf("logic.enemies %d\n", battle->enemyCount);
    std::printf("logic.build_first_ms %.2f\n", buildMillis.front());
    std::printf("logic.build_median_ms %.2f\n", Percentile(buildMillis, 0.5));
    std::printf("logic.frames %zu\n", frameMicros.size());
    std::printf("logic.restarts %d\n", restarts);
    std::printf("logic.first_battle_frames %d\n", firstBattleFrames);
    std::printf("logic.frame_mean_us %.1f\n", mean);
    std::printf("logic.frame_p99_us %.1f\n", Percentile(frameMicros, 0.99));
    std::printf("logic.frame_max_us %.1f\n", Percentile(frameMicros, 1.0));
    std::printf("logic.frame_share_pct %.2f\n", 100.0 * mean / kFrameMicros);
    kit::Shutdown();
    return 0;
}
