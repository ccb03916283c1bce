#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace test_support {

TempDir::TempDir(std::string_view prefix, const fs::path& parent) {
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make the folder " + pattern + ": " + std::strerror(errno));
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

TempWorkDir::TempWorkDir(std::string_view prefix) : previous_(fs::current_path()), dir_(prefix) {
    fs::current_path(dir_.Path());
}

TempWorkDir::~TempWorkDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

}  // namespace test_support
