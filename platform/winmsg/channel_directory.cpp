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
namespace detail {

std::string ResolveChannelDirectory(std::string& error) {
    const uid_t uid = geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = (runtime != nullptr && runtime[0] != '\0') ? std::string(runtime) + "/kitwin"
                                                                       : "/tmp/kitwin-" + std::to_string(uid);

    if (::mkdir(dir.c_str(), 0700) == 0) {
        // The umask may have taken bits away; 0700 is what the checks below want.
        ::chmod(dir.c_str(), 0700);
    } else if (errno != EEXIST) {
        error = "cannot create the window channel directory " + dir + ": " + std::strerror(errno);
        return {};
    }

    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        error = "cannot inspect the window channel directory " + dir + ": " + std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "the window channel directory " + dir + " is not a directory (or is a symbolic link)";
        return {};
    }
    if (st.st_uid != uid) {
        error = "the window channel directory " + dir + " belongs to user " + std::to_string(st.st_uid) +
                ", not to user " + std::to_string(uid);
        return {};
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "the window channel directory " + dir + " is open to other users (mode " + mode + ")";
        return {};
    }
    error.clear();
    return dir;
}

}  // namespace detail

std::string ChannelDirectory() {
    std::string error;
    return detail::ResolveChannelDirectory(error);
}

}  // namespace winmsg
