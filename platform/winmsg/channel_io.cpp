#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/winmsg/channel.h"
#include "platform/winmsg/unique_fd.h"

namespace winmsg::detail {

namespace {

bool Fill(sockaddr_un& address, const std::string& path) {
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

}  // namespace

SocketAddress::SocketAddress(const std::string& path) {
    address_.sun_family = AF_UNIX;
    if (Fill(address_, path)) {
        valid_ = true;
        return;
    }
    // A long home folder: the kernel resolves the descriptor's link to the
    // folder itself, so only the file name has to fit.
    fault_ = "the window title is too long for a socket name";
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) return;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    folder_ = UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) {
        fault_ = std::string("cannot open the socket's folder (") + std::strerror(errno) + ")";
        return;
    }
    valid_ = Fill(address_, "/proc/self/fd/" + std::to_string(folder_.Get()) + path.substr(slash));
    if (valid_) fault_.clear();
}

Liveness ProbeSocket(const std::string& path) {
    const SocketAddress address(path);
    if (!address.Valid()) return Liveness::kUnreachable;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return Liveness::kUnreachable;
    int rc;
    do {
        rc = ::connect(fd.Get(), address.Get(), address.Size());
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return Liveness::kLive;
    // A full backlog means a listener that is busy, not one that is gone.
    if (errno == EAGAIN || errno == EINPROGRESS) return Liveness::kLive;
    if (errno == ECONNREFUSED) return Liveness::kStale;
    return Liveness::kUnreachable;
}

bool ReadExactly(int fd, void* buffer, size_t size, Deadline deadline) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(fd, bytes + got, size - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;

        int timeoutMs = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            timeoutMs = static_cast<int>(left.count());
        }
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, timeoutMs) < 0 && errno != EINTR) return false;
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace winmsg::detail
