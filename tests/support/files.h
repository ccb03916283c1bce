#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The whole file as it is on disk; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// The names in folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// Writes frames of silent MPEG-1 Layer III (128 kbit/s, 44.1 kHz, mono, 417
// bytes a frame, each lasting 1152 / 44100 s). False when it cannot be written.
bool WriteSilentMp3(const std::filesystem::path& path, int frames);

}  // namespace test_support
