#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/winmsg/channel.h"
#include "platform/winmsg/unique_fd.h"
#include "platform/winmsg/winmsg.h"
#include "platform/winmsg/wire.h"

namespace winmsg {

using detail::UniqueFd;

namespace {

std::vector<std::string> SocketNamesOf(const std::string& dir, const std::string& key) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
    if (!listing) return names;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (detail::IsSocketNameOf(entry->d_name, key)) names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    return names;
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
    for (const std::string& name : SocketNamesOf(dir, detail::TitleKey(titleUtf8))) {
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        switch (detail::ProbeSocket(path)) {
            case detail::Liveness::kLive:
                return Window{path};
            case detail::Liveness::kStale:
                RemoveStale(path, st);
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
    const detail::SocketAddress address(window.socketPath);
    if (!address.Valid()) return 0;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return 0;
    int rc;
    do {
        rc = ::connect(fd.Get(), address.Get(), address.Size());
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return 0;

    detail::Header header;
    header.message = kCopyData;
    header.wParam = wParam;
    header.dwData = dwData;
    header.flags = lpData == nullptr ? detail::kFlagNullData : 0;
    header.size = cbData;
    const auto headerBytes = detail::EncodeHeader(header);
    if (!detail::WriteAll(fd.Get(), headerBytes.data(), headerBytes.size())) return 0;
    if (lpData != nullptr && !detail::WriteAll(fd.Get(), lpData, cbData)) return 0;

    unsigned char answer[detail::kAnswerSize];
    if (!detail::ReadExactly(fd.Get(), answer, sizeof answer, std::nullopt)) return 0;
    return detail::DecodeAnswer(answer);
}

}  // namespace winmsg
