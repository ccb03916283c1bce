// Sends the battle start message to a running battle program and times it,
// from the call to the answer, as the editor sees it.
//   bench_send_battle_start [--field ID] [--party ID] [--count N] [--title TITLE]
// The party comes from ./res/default.csv, as the default battle's does.
// The receiver reads messages once per pass of its frame loop, so a send waits
// for the next pass, then for the handling. Each of the N rounds sends an
// ignored message (dwData 0) and then the battle start message, each after a
// random gap, so that the sends fall on every phase of the loop: the two waits
// average out alike, and the difference of the two means is the handling of
// the battle start (set-up of the whole battle), with its standard error.
// Prints "name value" lines.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/party_file.h"
#include "common/records.h"
#include "common/shared_values.h"
#include "common/text_file.h"
#include "platform/winmsg/winmsg.h"

namespace {

struct Options {
    int field = 1;
    int party = 4;
    int count = 20;
    std::string title = kBattleWindowTitle;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (name == "--field") {
            options.field = std::atoi(value);
        } else if (name == "--party") {
            options.party = std::atoi(value);
        } else if (name == "--count") {
            options.count = std::max(1, std::atoi(value));
        } else if (name == "--title") {
            options.title = value;
        } else {
            return false;
        }
    }
    return true;
}

bool ReadDefaultParty(BATTLE_SETUP_ST& setup) {
    std::vector<char> line(kBattleLineBytes);
    if (!ReadPartyFile(kDefaultSetupPath, line, setup)) {
        std::fprintf(stderr, "bench_send_battle_start: cannot read %s\n", kDefaultSetupPath);
        return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration span) {
    return std::chrono::duration<double, std::micro>(span).count();
}

struct Summary {
    double mean = 0;
    double variance = 0;  // of the mean
};

Summary Summarise(const char* name, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    const double n = static_cast<double>(micros.size());
    double sum = 0, squares = 0;
    for (double m : micros) sum += m;
    const double mean = sum / n;
    for (double m : micros) squares += (m - mean) * (m - mean);
    std::printf("%s.median_us %.0f\n%s.mean_us %.0f\n%s.min_us %.0f\n%s.max_us %.0f\n", name,
                micros[micros.size() / 2], name, mean, name, micros.front(), name, micros.back());
    return {mean, n > 1 ? squares / (n - 1) / n : 0};
}

double Send(const winmsg::Window& window, uint64_t dwData, const BATTLE_SETUP_ST& setup) {
    const auto sent = Clock::now();
    winmsg::SendCopyData(window, 0, dwData, sizeof setup, &setup);
    return Micros(Clock::now() - sent);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--field ID] [--party ID] [--count N] [--dwdata N] [--title TITLE]\n",
                     argv[0]);
        return 2;
    }
    BATTLE_SETUP_ST setup;
    std::memset(&setup, 0, sizeof setup);
    if (!ReadDefaultParty(setup)) return 1;
    setup.fieldInfo.id = options.field;
    setup.enemyPartyInfo.id = options.party;

    const auto window = winmsg::FindWindow(options.title);
    if (!window) {
        std::fprintf(stderr, "bench_send_battle_start: no window titled %s\n", options.title.c_str());
        return 1;
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> gapMicros(40000, 80000);
    auto pause = [&] { std::this_thread::sleep_for(std::chrono::microseconds(gapMicros(random))); };

    std::vector<double> ignored, starts;
    for (int i = 0; i < options.count; ++i) {
        pause();
        ignored.push_back(Send(*window, 0, setup));
        pause();
        starts.push_back(Send(*window, BATTLE_SETUP_DATA_ID, setup));
    }
    // The answer is 0 whether or not the receiver acted; a receiver that died
    // on the message is what must be ruled out.
    if (!winmsg::FindWindow(options.title)) {
        std::fprintf(stderr, "bench_send_battle_start: the window %s went away during the sends\n",
                     options.title.c_str());
        return 1;
    }
    std::printf("count %d\n", options.count);
    const Summary wait = Summarise("ignored", ignored);
    const Summary start = Summarise("start", starts);
    std::printf("handling_mean_us %.0f\nhandling_stderr_us %.0f\n", start.mean - wait.mean,
                std::sqrt(start.variance + wait.variance));
    return 0;
}
