// Writes a music file for the end-to-end tests: the frames of the given MP3
// files, or MPEG Layer I frames, lasting at least the given seconds, in the
// given wrapping (None, TextBefore, ApeTagBefore, RiffWave).
//   e2e_make_music OUT WRAPPING SECONDS (--layer1 | MP3...)
// Exit status 0 when written, 2 on a usage or file error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/mp3_files.h"

namespace {

using test_support::Mp3Wrapping;

std::optional<Mp3Wrapping> WrappingNamed(const char* name) {
    for (Mp3Wrapping wrapping :
         {Mp3Wrapping::None, Mp3Wrapping::TextBefore, Mp3Wrapping::ApeTagBefore, Mp3Wrapping::RiffWave}) {
        if (std::strcmp(name, test_support::WrappingName(wrapping)) == 0) return wrapping;
    }
    return std::nullopt;
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s OUT None|TextBefore|ApeTagBefore|RiffWave SECONDS (--layer1 | MP3...)\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Usage(argv[0]);
    const char* out = argv[1];
    const std::optional<Mp3Wrapping> wrapping = WrappingNamed(argv[2]);
    char* end = nullptr;
    const double seconds = std::strtod(argv[3], &end);
    if (!wrapping || end == argv[3] || *end != '\0' || !(seconds > 0 && seconds < 600)) return Usage(argv[0]);

    std::string frames;
    if (std::strcmp(argv[4], "--layer1") == 0) {
        if (argc != 5) return Usage(argv[0]);
        frames = test_support::Layer1Frames(static_cast<int>(std::ceil(seconds * 48000 / 384)));
    } else {
        std::vector<std::string> pieces;
        for (int i = 4; i < argc; ++i) {
            pieces.push_back(test_support::ReadFileBytes(argv[i]));
            if (pieces.back().empty()) {
                std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
                return 2;
            }
        }
        frames = test_support::Mp3FramesLasting(pieces, seconds);
        if (frames.empty()) {
            std::fprintf(stderr, "%s: no MPEG audio frames in the files given\n", argv[0]);
            return 2;
        }
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << test_support::WrapMp3(frames, *wrapping);
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], out);
        return 2;
    }
    return 0;
}
