// What loading one sound as an effect costs in memory and time, on the kit's
// test mode (SDL's silent driver): a process of its own, so that its peak
// resident memory (VmHWM) is this load's alone.
//   bench_effect_load_peak FILE [NAME]
// Opens the mixer with a small sound of the project's (run in a folder
// holding res/), then loads FILE as an effect. Prints "NAME.figure value"
// lines (NAME: effect_load unless given): the peak resident memory before and
// after the load (KiB), the load's wall time (ms) and whether it was refused.
#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"

namespace {

long PeakKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

double WallMillis() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FILE [NAME]\n", argv[0]);
        return 2;
    }
    const char* name = argc == 3 ? argv[2] : "effect_load";
    kit::test::EnableTestMode();
    if (kit::Init() != 0) return 1;
    if (kit::LoadSound("./res/sounds_02/003.mp3", 3, kit::SoundUse::Effect) < 0) {
        std::fprintf(stderr, "%s: the mixer did not open with ./res/sounds_02/003.mp3\n", argv[0]);
        return 1;
    }
    const long before = PeakKib();
    const double start = WallMillis();
    const int handle = kit::LoadSound(argv[1], 3, kit::SoundUse::Effect);
    const double millis = WallMillis() - start;
    const long after = PeakKib();
    std::printf("%s.peak_before_kib %ld\n", name, before);
    std::printf("%s.peak_after_kib %ld\n", name, after);
    std::printf("%s.ms %.1f\n", name, millis);
    std::printf("%s.refused %d\n", name, handle < 0 ? 1 : 0);
    kit::Shutdown();
    return 0;
}
