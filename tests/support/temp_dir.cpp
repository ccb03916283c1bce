#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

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

ScopedEnvFolder::ScopedEnvFolder(std::string var, std::string_view prefix, const fs::path& parent)
    : var_(std::move(var)), dir_(prefix, parent) {
    if (const char* value = std::getenv(var_.c_str())) previous_ = value;
    ::setenv(var_.c_str(), dir_.Path().c_str(), 1);
}

ScopedEnvFolder::~ScopedEnvFolder() {
    if (previous_) {
        ::setenv(var_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(var_.c_str());
    }
}

}  // namespace test_support
