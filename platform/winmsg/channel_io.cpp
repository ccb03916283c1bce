#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/unique_fd.h"
#include "platform/winmsg/channel.h"

namespace winmsg::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps until fd may be ready for events or the deadline (none: no limit)
// comes. False once the deadline has passed or poll() fails; true also after
// a timeout or a signal, so the caller tries again and sees which.
bool WaitUntilReady(int fd, short events, Deadline deadline) {
    int timeoutMs = -1;
    if (deadline) {
        // Rounded up, so that the last wait does not wake just short of the
        // deadline and spin through zero-length polls.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        if (left <= 0) return false;
        timeoutMs = static_cast<int>(std::min<long long>(left, INT_MAX));
    }
    pollfd waiting{fd, events, 0};
    return ::poll(&waiting, 1, timeoutMs) >= 0 || errno == EINTR;
}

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

bool ConnectBefore(int fd, const SocketAddress& address, Clock::time_point deadline) {
    // A Unix socket's connect cannot be polled for: with the backlog full a
    // non-blocking one fails with EAGAIN, and poll() then reports the
    // unconnected socket at once. A blocking connect waits in the kernel until
    // the listener makes room; the send timeout bounds that wait.
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        const timeval timeout{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) return false;
        if (::connect(fd, address.Get(), address.Size()) == 0) return true;
        if (errno != EINTR) return false;  // EAGAIN: still no room at the deadline
    }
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
        if (!WaitUntilReady(fd, POLLIN, deadline)) return false;
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size, Deadline deadline) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        if (!WaitUntilReady(fd, POLLOUT, deadline)) return false;
    }
    return true;
}

}  // namespace winmsg::detail
