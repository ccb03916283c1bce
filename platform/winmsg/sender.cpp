#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/unique_fd.h"
#include "platform/winmsg/channel.h"
#include "platform/winmsg/winmsg.h"
#include "platform/winmsg/wire.h"

namespace winmsg {

using platform::UniqueFd;

namespace {

struct SocketFile {
    std::string path;
    struct stat st;
    unsigned long long pid;
};

// The sockets of the title, newest first: the window started last is the top
// one. A bind sets the file's modification time; on a tie (a coarse file
// system clock) the larger process id, then the name, keeps the order stable.
std::vector<SocketFile> SocketsOf(const std::string& dir, const std::string& key) {
    std::vector<SocketFile> sockets;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
    if (!listing) return sockets;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        // Hidden names (a window between bind and rename) are never probed nor
        // removed, even when they refuse: that is what a window in its gap
        // before listen looks like. So one left by a process that died in that
        // gap stays until a later process with the same pid takes it over.
        const std::optional<unsigned long long> pid = detail::SocketPidOf(name, key);
        if (!pid) continue;
        SocketFile candidate{dir + "/" + name, {}, *pid};
        if (::lstat(candidate.path.c_str(), &candidate.st) != 0 || !S_ISSOCK(candidate.st.st_mode)) continue;
        sockets.push_back(std::move(candidate));
    }
    const auto newer = [](const SocketFile& a, const SocketFile& b) {
        const timespec& ta = a.st.st_mtim;
        const timespec& tb = b.st.st_mtim;
        if (ta.tv_sec != tb.tv_sec) return ta.tv_sec > tb.tv_sec;
        if (ta.tv_nsec != tb.tv_nsec) return ta.tv_nsec > tb.tv_nsec;
        if (a.pid != b.pid) return a.pid > b.pid;
        return a.path < b.path;
    };
    std::sort(sockets.begin(), sockets.end(), newer);
    return sockets;
}

// Removes a socket nobody listens on, if it is ours and still the same file.
void RemoveStale(const std::string& path, const struct stat& seen) {
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino &&
        now.st_uid == ::geteuid()) {
        ::unlink(path.c_str());
    }
}

}  // namespace

std::optional<Window> FindWindow(const std::string& titleUtf8, const std::vector<std::string>& candidates) {
    const std::string dir = ChannelDirectory(candidates);
    if (dir.empty()) return std::nullopt;
    for (const SocketFile& file : SocketsOf(dir, detail::TitleKey(titleUtf8))) {
        switch (detail::ProbeSocket(file.path)) {
            case detail::Liveness::kLive:
                return Window{file.path};
            case detail::Liveness::kStale:
                RemoveStale(file.path, file.st);
                break;
            case detail::Liveness::kUnreachable:
                break;
        }
    }
    return std::nullopt;
}

int64_t SendCopyData(const Window& window, uint64_t wParam, uint64_t dwData, uint32_t cbData,
                     const void* lpData) {
    if (lpData != nullptr && cbData > kMaxPayload) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendDeadlineMs);
    const detail::SocketAddress address(window.socketPath);
    if (!address.Valid()) return 0;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd || !detail::ConnectBefore(fd.Get(), address, deadline)) return 0;

    detail::Header header;
    header.message = kCopyData;
    header.wParam = wParam;
    header.dwData = dwData;
    header.flags = lpData == nullptr ? detail::kFlagNullData : 0;
    header.size = cbData;
    const auto headerBytes = detail::EncodeHeader(header);
    if (!detail::WriteAll(fd.Get(), headerBytes.data(), headerBytes.size(), deadline)) return 0;
    if (lpData != nullptr && !detail::WriteAll(fd.Get(), lpData, cbData, deadline)) return 0;

    unsigned char answer[detail::kAnswerSize];
    if (!detail::ReadExactly(fd.Get(), answer, sizeof answer, deadline)) return 0;
    return detail::DecodeAnswer(answer);
}

}  // namespace winmsg
