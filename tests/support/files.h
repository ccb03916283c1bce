#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// The whole file as it is on disk; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace test_support
