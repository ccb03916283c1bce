// Shared by the receiving and the sending end: where the sockets live and how
// to tell a live socket from one left behind by a process that died.
#pragma once

#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace winmsg::detail {

// The channel directory, created 0700 when missing; empty with the reason in
// error when it cannot be made or is not safe to use.
std::string ResolveChannelDirectory(std::string& error);

// False when the path does not fit a socket address.
bool MakeAddress(const std::string& path, sockaddr_un& address);

enum class Liveness { kLive, kStale, kUnreachable };
// Connects without blocking and hangs up at once. A refused connection means
// nobody listens: the socket is stale.
Liveness ProbeSocket(const std::string& path);

using Deadline = std::optional<std::chrono::steady_clock::time_point>;
// Reads exactly size bytes. False when the peer closes or fails first, or the
// deadline (none: wait as long as it takes) passes. Works on blocking and
// non-blocking sockets alike.
bool ReadExactly(int fd, void* buffer, size_t size, Deadline deadline);
// Writes all bytes to a blocking socket; a vanished peer is a failure, never
// a SIGPIPE.
bool WriteAll(int fd, const void* buffer, size_t size);

}  // namespace winmsg::detail
