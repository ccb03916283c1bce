// Sends the battle start message to a running battle program and times each
// send from the call to the answer.
//   bench_send_battle_start [--field ID] [--party ID] [--count N] [--gap-ms MS]
//                           [--dwdata N] [--title TITLE]
// The party comes from ./res/default.csv, as the default battle's does. A
// dwData other than 100 makes a message the receiver answers without acting
// on it: the channel's own latency. The gap between sends is not a multiple of
// a frame, so that the sends fall on every phase of the receiver's frame loop.
// Prints one line per send and then
//   sends N median_us M mean_us A min_us L max_us H
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/party_file.h"
#include "common/records.h"
#include "common/text_file.h"
#include "platform/winmsg/winmsg.h"

namespace {

struct Options {
    int field = 1;
    int party = 4;
    int count = 20;
    int gapMs = 97;
    uint64_t dwData = BATTLE_SETUP_DATA_ID;
    std::string title = "Olvarin";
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
        } else if (name == "--gap-ms") {
            options.gapMs = std::max(0, std::atoi(value));
        } else if (name == "--dwdata") {
            options.dwData = std::strtoull(value, nullptr, 10);
        } else if (name == "--title") {
            options.title = value;
        } else {
            return false;
        }
    }
    return true;
}

bool ReadDefaultParty(BATTLE_SETUP_ST& setup) {
    const char* path = "./res/default.csv";
    TextLineReader reader(path);
    if (!reader.IsOpen()) {
        std::fprintf(stderr, "bench_send_battle_start: cannot open %s\n", path);
        return false;
    }
    std::vector<char> line(32768);
    if (reader.ReadLine(line.data(), line.size())) {
        ReadPartyHeaderLine(line.data(), setup.partySize, setup.money);
        for (CHAR_INFO_ST& member : setup.charInfo) {
            if (!reader.ReadLine(line.data(), line.size())) break;
            ReadPartyMemberLine(line.data(), member);
        }
    }
    if (reader.Failed()) {
        std::fprintf(stderr, "bench_send_battle_start: error reading %s\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--field ID] [--party ID] [--count N] [--gap-ms MS] [--dwdata N] "
                     "[--title TITLE]\n",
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
    std::vector<double> micros;
    for (int i = 0; i < options.count; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.gapMs));
        const auto sent = std::chrono::steady_clock::now();
        winmsg::SendCopyData(*window, 0, options.dwData, sizeof setup, &setup);
        const auto answered = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(answered - sent).count());
        std::printf("send %d %.0f us\n", i + 1, micros.back());
    }
    // The answer is 0 whether or not the receiver acted; a receiver that died
    // on the message is what the caller must rule out.
    if (!winmsg::FindWindow(options.title)) {
        std::fprintf(stderr, "bench_send_battle_start: the window %s is gone after the sends\n",
                     options.title.c_str());
        return 1;
    }
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double m : micros) sum += m;
    std::printf("sends %zu median_us %.0f mean_us %.0f min_us %.0f max_us %.0f\n", sorted.size(),
                sorted[sorted.size() / 2], sum / static_cast<double>(sorted.size()), sorted.front(),
                sorted.back());
    return 0;
}
