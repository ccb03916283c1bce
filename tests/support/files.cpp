/*
 * Test file helpers: reading a whole file, listing a folder's names in order, and writing a silent
 * MP3 of a given number of frames.
 */
#include "tests/support/files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace test_support {

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator yields entries in no set order.
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteSilentMp3(const std::filesystem::path& path, int frames) {
    // Side information and main data all zero decode to silence.
    std::string frame(417, '\0');
    // The frame length follows from 1152 / 8 * 128000 / 44100 = 417.96, cut down to 417 with no
    // padding.
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x90';
    frame[3] = '\xC0';
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < frames; ++i) out << frame;
    // Zero or negative frames leave an empty file and still return true.
    return out.good();
}

}  // namespace test_support
