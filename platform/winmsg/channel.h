// Shared by the receiving and the sending end: where the sockets live and how
// to tell a live socket from one left behind by a process that died.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace winmsg::detail {

using platform::UniqueFd;

// The first safe folder of candidates, each created 0700 when missing (the
// last one's parent too, one level, private: a home without .cache yet); a
// folder is safe when it is a directory (not a link) of this user, closed to
// group and others. refusals names every folder passed over and why
// ("channel directory D: fault", joined by "; "); empty when the first was
// taken. Empty result when none is safe. The receiver and the finder both
// resolve through here, so with the same candidates they always meet.
std::string ResolveChannelDirectory(const std::vector<std::string>& candidates, std::string& refusals);

// A socket address for a path of any length: one that does not fit sun_path
// is reached through a descriptor of its folder (/proc/self/fd/N/name), held
// for as long as this object lives, so bind or connect before it goes.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& path);

    // False when even the short form does not fit (an overlong file name) or
    // the folder cannot be opened.
    bool Valid() const { return valid_; }
    // Why it is not valid.
    const std::string& Fault() const { return fault_; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t Size() const { return sizeof address_; }

private:
    sockaddr_un address_{};
    UniqueFd folder_;
    bool valid_ = false;
    std::string fault_;
};

enum class Liveness { kLive, kStale, kUnreachable };
// Connects without blocking and hangs up at once. A refused connection means
// nobody listens: the socket is stale.
Liveness ProbeSocket(const std::string& path);

using Deadline = std::optional<std::chrono::steady_clock::time_point>;
// Connects a blocking socket, waiting for room in a full backlog until the
// deadline at most. False when the connect fails or the deadline passes.
bool ConnectBefore(int fd, const SocketAddress& address, std::chrono::steady_clock::time_point deadline);
// Reads exactly size bytes. False when the peer closes or fails first, or the
// deadline (none: wait as long as it takes) passes. Works on blocking and
// non-blocking sockets alike.
bool ReadExactly(int fd, void* buffer, size_t size, Deadline deadline);
// Writes all bytes, on blocking and non-blocking sockets alike. False when the
// peer goes away (never a SIGPIPE) or the deadline (none: wait as long as the
// peer takes to read) passes first.
bool WriteAll(int fd, const void* buffer, size_t size, Deadline deadline);

}  // namespace winmsg::detail
