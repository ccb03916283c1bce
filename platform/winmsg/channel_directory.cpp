#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/winmsg/channel.h"
#include "platform/winmsg/winmsg.h"

namespace winmsg {
namespace {

// $HOME when it is an absolute path, else the home of the password entry.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// False with the fault in fault when dir cannot be made or is not safe.
// makeParent: the parent may be made too, one level, private.
bool IsSafe(const std::string& dir, bool makeParent, std::string& fault) {
    const uid_t uid = ::geteuid();
    int made = ::mkdir(dir.c_str(), 0700);
    if (made != 0 && errno == ENOENT && makeParent) {
        const std::string parent = ParentOf(dir);
        if (!parent.empty() && ::mkdir(parent.c_str(), 0700) == 0) made = ::mkdir(dir.c_str(), 0700);
    }
    if (made == 0) {
        // The umask may have taken bits away; 0700 is what the checks below want.
        ::chmod(dir.c_str(), 0700);
    } else if (errno != EEXIST) {
        fault = std::string("cannot be created (") + std::strerror(errno) + ")";
        return false;
    }

    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        fault = std::string("cannot be inspected (") + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        fault = "is a symbolic link, not a directory";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        fault = "is not a directory";
        return false;
    }
    if (st.st_uid != uid) {
        fault = "belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(uid);
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        fault = std::string("is open to other users (mode ") + mode + ")";
        return false;
    }
    return true;
}

}  // namespace

namespace detail {

std::string ResolveChannelDirectory(const std::vector<std::string>& candidates, std::string& refusals) {
    refusals.clear();
    for (const std::string& dir : candidates) {
        // Only the last, private fallback may lack its parent (a fresh home
        // without .cache); a missing runtime folder is not ours to make.
        const bool last = &dir == &candidates.back();
        std::string fault;
        if (IsSafe(dir, last, fault)) return dir;
        if (!refusals.empty()) refusals += "; ";
        refusals += "channel directory " + dir + ": " + fault;
    }
    if (candidates.empty()) refusals = "no channel directory to use";
    return {};
}

}  // namespace detail

std::vector<std::string> ChannelDirectoryCandidates() {
    std::vector<std::string> candidates;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') candidates.push_back(std::string(runtime) + "/kitwin");
    candidates.push_back("/tmp/kitwin-" + std::to_string(::geteuid()));
    const std::string home = HomeFolder();
    if (!home.empty()) candidates.push_back((home == "/" ? "" : home) + "/.cache/kitwin");
    return candidates;
}

std::string ChannelDirectory(const std::vector<std::string>& candidates) {
    std::string refusals;
    return detail::ResolveChannelDirectory(candidates, refusals);
}

}  // namespace winmsg
