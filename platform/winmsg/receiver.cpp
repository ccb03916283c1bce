#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/unique_fd.h"
#include "platform/winmsg/channel.h"
#include "platform/winmsg/pending_peer.h"
#include "platform/winmsg/winmsg.h"
#include "platform/winmsg/wire.h"

namespace winmsg {

using platform::UniqueFd;

namespace {

using detail::PendingPeer;
using Clock = PendingPeer::Clock;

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

// Hands a whole message to the handler and answers. A sender that has gone,
// or given up waiting, simply misses its answer: the send fails with EPIPE,
// never a SIGPIPE. Eight bytes always fit a fresh socket's buffer.
void Serve(const PendingPeer& peer, const std::function<int64_t(const Message&)>& handler) {
    const auto answer = detail::EncodeAnswer(handler(peer.AsMessage()));
    (void)::send(peer.Fd(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Takes a socket file's name over only from a dead socket of our own user:
// a process of an earlier boot or another pid namespace that had our pid.
bool TakeOverStale(const std::string& name, std::string& error) {
    struct stat st {};
    if (detail::ProbeSocket(name) != detail::Liveness::kStale || ::lstat(name.c_str(), &st) != 0 ||
        !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        error = "the window socket " + name + " is already in use";
        return false;
    }
    return true;
}

}  // namespace

struct Receiver::Impl {
    UniqueFd listener;
    std::string path;
    std::string error;
    std::string refusals;
    pid_t owner = 0;
    dev_t device = 0;
    ino_t inode = 0;
    // Accepted peers whose message is not whole yet, oldest first.
    std::vector<PendingPeer> pending;
    uint64_t nextSerial = 0;

    bool Register(const std::string& titleUtf8, const std::vector<std::string>& candidates);
    bool Bind(const std::string& hidden);
    bool Publish(const std::string& hidden);
    void AcceptWaiting();
    void Close();
};

void Receiver::Impl::AcceptWaiting() {
    for (int accepted = 0; accepted < kMaxPeersPerPoll;) {
        UniqueFd peer(::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!peer) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nobody waiting, or out of descriptors until the next call
        }
        ++accepted;
        if (!PeerIsSameUser(peer.Get())) continue;  // closed unread
        // Full: the oldest gives way, so silent peers cannot keep newcomers out.
        if (pending.size() >= static_cast<size_t>(kMaxPendingPeers)) pending.erase(pending.begin());
        pending.emplace_back(nextSerial++, std::move(peer), Clock::now() + kMessageGrace);
    }
}

void Receiver::Impl::Close() {
    pending.clear();
    if (!listener) return;
    // Remove the name only when it is still ours: not in a forked child, and
    // not after someone else has taken the path over.
    struct stat st {};
    if (::getpid() == owner && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode) {
        ::unlink(path.c_str());
    }
    listener.Reset();
}

bool Receiver::Impl::Bind(const std::string& hidden) {
    const detail::SocketAddress address(hidden);
    if (!address.Valid()) {
        error = address.Fault() + ": " + path;
        return false;
    }
    if (::bind(listener.Get(), address.Get(), address.Size()) == 0) return true;
    if (errno != EADDRINUSE) {
        error = SystemError("cannot create the window socket", path);
        return false;
    }
    if (!TakeOverStale(hidden, error)) return false;
    if (::unlink(hidden.c_str()) != 0 || ::bind(listener.Get(), address.Get(), address.Size()) != 0) {
        error = SystemError("cannot replace the stale window socket", hidden);
        return false;
    }
    return true;
}

bool Receiver::Impl::Register(const std::string& titleUtf8, const std::vector<std::string>& candidates) {
    const std::string dir = detail::ResolveChannelDirectory(candidates, refusals);
    if (dir.empty()) {
        error = refusals;
        return false;
    }
    owner = ::getpid();
    const std::string key = detail::TitleKey(titleUtf8);
    path = dir + "/" + detail::SocketName(key, owner);
    // Bound and made to listen under a name no sender looks for, then renamed
    // into place: a sender that finds the name can connect, and never mistakes
    // a window still starting for a dead one and removes its socket.
    const std::string hidden = dir + "/" + detail::HiddenSocketName(key, owner);

    listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener) {
        error = SystemError("cannot create a socket for", path);
        return false;
    }
    if (!Bind(hidden)) {
        listener.Reset();
        return false;
    }
    if (!Publish(hidden)) {
        ::unlink(hidden.c_str());
        listener.Reset();
        return false;
    }
    error.clear();
    return true;
}

// Listens under the hidden name, then gives the socket its own name.
bool Receiver::Impl::Publish(const std::string& hidden) {
    if (::chmod(hidden.c_str(), 0600) != 0 || ::listen(listener.Get(), kBacklog) != 0) {
        error = SystemError("cannot listen on the window socket", path);
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !TakeOverStale(path, error)) return false;
    if (::rename(hidden.c_str(), path.c_str()) != 0 || ::lstat(path.c_str(), &st) != 0) {
        error = SystemError("cannot name the window socket", path);
        return false;
    }
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

Receiver::Receiver(const std::string& titleUtf8, const std::vector<std::string>& candidates)
    : impl_(std::make_shared<Impl>()) {
    if (!impl_->Register(titleUtf8, candidates)) impl_->path.clear();
}

Receiver::~Receiver() {
    // A Poll that is running the handler keeps impl_ alive and sees it closed.
    impl_->Close();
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

const std::string& Receiver::Refusals() const {
    return impl_->refusals;
}

int Receiver::Handle() const {
    return impl_->listener.Get();
}

int Receiver::PendingPeers() const {
    return static_cast<int>(impl_->pending.size());
}

void Receiver::Poll(const std::function<int64_t(const Message&)>& handler) {
    // Held by this call: the handler may destroy the receiver.
    const std::shared_ptr<Impl> impl = impl_;
    if (!impl->listener) return;
    impl->AcceptWaiting();
    // The peers of this call, in order of accept, looked up afresh after every
    // handler call: a Poll inside the handler may have served, dropped or
    // added peers meanwhile.
    const uint64_t end = impl->nextSerial;
    std::vector<PendingPeer>& pending = impl->pending;
    for (uint64_t next = 0;;) {
        auto it = std::find_if(pending.begin(), pending.end(),
                               [next](const PendingPeer& peer) { return peer.Serial() >= next; });
        if (it == pending.end() || it->Serial() >= end) return;
        next = it->Serial() + 1;
        // Read before the deadline is checked: a message that is whole when
        // looked at is served, even when the call came late.
        const PendingPeer::Progress progress = it->ReadAvailable();
        if (progress == PendingPeer::Progress::kWaiting) {
            if (Clock::now() >= it->Deadline()) pending.erase(it);  // closed unanswered
            continue;
        }
        // Out of the table before the handler runs, so that a Poll inside it
        // cannot see this peer again.
        const PendingPeer peer = std::move(*it);
        pending.erase(it);
        if (progress == PendingPeer::Progress::kFailed) continue;
        Serve(peer, handler);
        if (!impl->listener) return;  // the receiver was closed inside the handler
    }
}

}  // namespace winmsg
