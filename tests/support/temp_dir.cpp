/*
 * Makes uniquely named temporary folders and removes them when their owner goes or when the
 * process that made them calls exit. Each TempDir records its path and the maker's pid in a
 * process-wide list guarded by a mutex. The first recording installs an exit handler that removes
 * only the folders the current pid made, so a forked child's exit spares its parent's folders.
 * TempWorkDir and ScopedEnvFolder restore the working directory or the variable in their
 * destructors, which run before their TempDir member is destroyed.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace test_support {
namespace {

struct LiveFolder {
    fs::path path;
    pid_t maker;  // a forked child inherits the list, not the folders
};

struct LiveFolders {
    std::mutex mutex;
    std::vector<LiveFolder> folders;
};

// Never destroyed: exit handlers and static destructors run in either order.
LiveFolders& Live() {
    static auto* live = new LiveFolders();
    return *live;
}

void RemoveLiveFoldersAtExit() {
    LiveFolders& live = Live();
    std::lock_guard lock(live.mutex);
    for (const LiveFolder& folder : live.folders) {
        std::error_code ignored;
        if (folder.maker == ::getpid()) fs::remove_all(folder.path, ignored);
    }
    live.folders.clear();
}

void Track(const fs::path& path) {
    // The static local is set up once, on the first Track, so the handler is installed only once.
    static const bool registered = std::atexit(RemoveLiveFoldersAtExit) == 0;
    (void)registered;
    LiveFolders& live = Live();
    std::lock_guard lock(live.mutex);
    live.folders.push_back({path, ::getpid()});
}

void Untrack(const fs::path& path) {
    LiveFolders& live = Live();
    std::lock_guard lock(live.mutex);
    std::erase_if(live.folders, [&](const LiveFolder& folder) { return folder.path == path; });
}

}  // namespace

TempDir::TempDir(std::string_view prefix, const fs::path& parent) {
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make the folder " + pattern + ": " + std::strerror(errno));
    }
    path_ = pattern;
    Track(path_);
}

TempDir::~TempDir() {
    Untrack(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// previous_ is declared before dir_, so the old working directory is read before the folder is
// made.
TempWorkDir::TempWorkDir(std::string_view prefix) : previous_(fs::current_path()), dir_(prefix) {
    fs::current_path(dir_.Path());
}

TempWorkDir::~TempWorkDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

ScopedEnvFolder::ScopedEnvFolder(std::string var, std::string_view prefix, const fs::path& parent)
    : var_(std::move(var)), dir_(prefix, parent) {
    // Copied before setenv, which may change what getenv's pointer shows.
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
