#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/winmsg/channel.h"
#include "platform/winmsg/unique_fd.h"
#include "platform/winmsg/winmsg.h"
#include "platform/winmsg/wire.h"

namespace winmsg {

using detail::UniqueFd;

namespace {

constexpr auto kMessageGrace = std::chrono::milliseconds(200);
constexpr int kBacklog = 16;

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) {
        return false;
    }
    return cred.uid == ::geteuid();
}

// Reads one message from a freshly accepted peer, runs the handler on it and
// answers. Any fault closes the peer unanswered, which its sender reads as 0.
void ServePeer(int fd, const std::function<int64_t(const Message&)>& handler) {
    if (!PeerIsSameUser(fd)) return;
    const auto deadline = std::chrono::steady_clock::now() + kMessageGrace;

    unsigned char headerBytes[detail::kHeaderSize];
    if (!detail::ReadExactly(fd, headerBytes, sizeof headerBytes, deadline)) return;
    detail::Header header;
    if (!detail::DecodeHeader(headerBytes, header)) return;

    const bool nullData = (header.flags & detail::kFlagNullData) != 0;
    unsigned char empty = 0;
    std::vector<unsigned char> payload;
    if (!nullData) {
        if (header.size > kMaxPayload) return;
        payload.resize(header.size);
        if (!detail::ReadExactly(fd, payload.data(), payload.size(), deadline)) return;
    }

    const Message message{header.message, header.wParam, header.dwData, header.size,
                          nullData ? nullptr : (payload.empty() ? &empty : payload.data())};
    const auto answer = detail::EncodeAnswer(handler(message));
    // Eight bytes always fit a fresh socket's buffer; a sender that has gone
    // simply misses its answer.
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

struct Receiver::Impl {
    UniqueFd listener;
    std::string path;
    std::string error;
    pid_t owner = 0;
    dev_t device = 0;
    ino_t inode = 0;

    bool Register(const std::string& titleUtf8);
    bool Bind(const sockaddr_un& address);
};

bool Receiver::Impl::Bind(const sockaddr_un& address) {
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    if (::bind(listener.Get(), raw, sizeof address) == 0) return true;
    if (errno != EADDRINUSE) {
        error = SystemError("cannot create the window socket", path);
        return false;
    }
    // Our own name is taken: a process of an earlier boot or another pid
    // namespace with our pid. Take the name over only from a dead socket.
    struct stat st {};
    if (detail::ProbeSocket(path) != detail::Liveness::kStale || ::lstat(path.c_str(), &st) != 0 ||
        !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        error = "the window socket " + path + " is already in use";
        return false;
    }
    if (::unlink(path.c_str()) != 0 || ::bind(listener.Get(), raw, sizeof address) != 0) {
        error = SystemError("cannot replace the stale window socket", path);
        return false;
    }
    return true;
}

bool Receiver::Impl::Register(const std::string& titleUtf8) {
    const std::string dir = detail::ResolveChannelDirectory(error);
    if (dir.empty()) return false;
    owner = ::getpid();
    path = dir + "/" + detail::SocketName(detail::TitleKey(titleUtf8), owner);

    sockaddr_un address{};
    if (!detail::MakeAddress(path, address)) {
        error = "the window title is too long for a socket name: " + path;
        return false;
    }
    listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener) {
        error = SystemError("cannot create a socket for", path);
        return false;
    }
    if (!Bind(address)) {
        listener.Reset();
        return false;
    }
    struct stat st {};
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &st) != 0 ||
        ::listen(listener.Get(), kBacklog) != 0) {
        error = SystemError("cannot listen on the window socket", path);
        ::unlink(path.c_str());
        listener.Reset();
        return false;
    }
    device = st.st_dev;
    inode = st.st_ino;
    error.clear();
    return true;
}

Receiver::Receiver(const std::string& titleUtf8) : impl_(std::make_unique<Impl>()) {
    if (!impl_->Register(titleUtf8)) impl_->path.clear();
}

Receiver::~Receiver() {
    if (!impl_->listener) return;
    // Remove the name only when it is still ours: not in a forked child, and
    // not after someone else has taken the path over.
    struct stat st {};
    if (::getpid() == impl_->owner && ::lstat(impl_->path.c_str(), &st) == 0 && st.st_dev == impl_->device &&
        st.st_ino == impl_->inode) {
        ::unlink(impl_->path.c_str());
    }
}

bool Receiver::IsRegistered() const {
    return static_cast<bool>(impl_->listener);
}

const std::string& Receiver::SocketPath() const {
    return impl_->path;
}

const std::string& Receiver::Error() const {
    return impl_->error;
}

int Receiver::Handle() const {
    return impl_->listener.Get();
}

void Receiver::Poll(const std::function<int64_t(const Message&)>& handler) {
    if (!impl_->listener) return;
    const int listenFd = impl_->listener.Get();
    for (int served = 0; served < kMaxPeersPerPoll;) {
        UniqueFd peer(::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!peer) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nobody waiting, or out of descriptors until next frame
        }
        ++served;
        ServePeer(peer.Get(), handler);
    }
}

}  // namespace winmsg
