/*
 * Builds local stream-socket endpoints for tests. AddressOf fills a sockaddr_un that the
 * connecting helpers and BoundAt all use, and BoundAt underlies both a stale socket file and a
 * listener. SendAll pushes a byte vector through a descriptor in as many sends as it takes.
 * SilentPeers keeps count connections open from one background thread and replaces each one the
 * listener drops, until Stop() sets the flag and joins the thread.
 */
#include "tests/support/unix_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace test_support {
namespace {

// False, with errno, when path does not fit a socket address.
bool AddressOf(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating NUL needs a byte of its own, and the zeroing above supplies it. On Linux,
    // where sun_path has 108 bytes, a 107-byte path fits and a 108-byte one fails.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// A socket bound at path; empty, with errno, when that fails.
UniqueFd BoundAt(const std::string& path) {
    sockaddr_un address;
    if (!AddressOf(path, address)) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd || ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    return fd;
}

}  // namespace

int ConnectTo(const std::string& path) {
    sockaddr_un address;
    if (!AddressOf(path, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectWithoutWaiting(const std::string& path) {
    sockaddr_un address;
    if (!AddressOf(path, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, so connect's error (EAGAIN for a full backlog) is saved
        // first and restored after.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool MakeStaleSocket(const std::string& path) {
    // Closing a socket that never listened leaves its file, refusing connects.
    return static_cast<bool>(BoundAt(path));
}

UniqueFd ListenOn(const std::string& path) {
    UniqueFd fd = BoundAt(path);
    if (!fd || ::listen(fd.Get(), 4) != 0) return {};
    return fd;
}

bool SendAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a peer that hung up must fail the send, not kill the test.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A send that returns 0 with bytes still left also counts as failure, so the loop cannot
        // spin without progress.
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

SilentPeers::SilentPeers(const std::string& path, int count) {
    thread_ = std::thread([this, path, count] {
        std::vector<int> fds;
        for (int i = 0; i < count; ++i) fds.push_back(ConnectTo(path));
        while (!stop_) {
            // A connect refused (a full backlog) is tried again, so the count holds.
            for (int& fd : fds) {
                if (fd < 0) fd = ConnectTo(path);
            }
            std::vector<pollfd> watched;
            for (int fd : fds) watched.push_back({fd, POLLIN, 0});
            // poll ignores negative descriptors and leaves their revents at 0, so a peer whose
            // connect was refused just waits for the next round. The 20 ms timeout also bounds how
            // long Stop() waits for the loop to notice the flag.
            if (::poll(watched.data(), watched.size(), 20) <= 0) continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                // Any event counts as a hang-up: readable bytes, end of stream from a closed
                // server side, or an error. The peer is closed, connected again, and dropped_
                // rises by one.
                if (watched[i].revents == 0) continue;
                ::close(fds[i]);
                fds[i] = ConnectTo(path);
                ++dropped_;
            }
        }
        for (int fd : fds) ::close(fd);
    });
}

SilentPeers::~SilentPeers() {
    Stop();
}

void SilentPeers::Stop() {
    stop_ = true;
    // joinable() turns false after the first join, so a second call, as the destructor makes after
    // Stop(), only sets the flag.
    if (thread_.joinable()) thread_.join();
}

}  // namespace test_support
