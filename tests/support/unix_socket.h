// Local stream sockets for tests: the client side, to play a peer byte by
// byte, and bare socket files standing for other processes' windows.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"

namespace test_support {

using UniqueFd = platform::UniqueFd;

// Connects to path; -1 when that fails. Otherwise the descriptor, which the
// caller closes.
int ConnectTo(const std::string& path);
// Connects without waiting for room in the listener's backlog: -1, with errno
// (EAGAIN when the backlog is full), when that fails.
int ConnectWithoutWaiting(const std::string& path);
// False once the peer stops taking bytes.
bool SendAll(int fd, const std::vector<unsigned char>& bytes);

// A socket file at path that nobody listens on, as a process that crashed
// leaves it (or one that has bound and not listened yet). False, with errno,
// when it cannot be made.
bool MakeStaleSocket(const std::string& path);
// A socket listening at path, as another live window; empty, with errno, when
// it cannot be made.
UniqueFd ListenOn(const std::string& path);

// Peers that connect to path and say nothing, each connecting again as soon as
// it is hung up on, on a thread of their own from construction to Stop().
class SilentPeers {
public:
    SilentPeers(const std::string& path, int count);
    ~SilentPeers();  // stops them if Stop() was not called
    SilentPeers(const SilentPeers&) = delete;
    SilentPeers& operator=(const SilentPeers&) = delete;

    // Closes them all and waits for the thread.
    void Stop();
    // How often one of them was hung up on.
    int Dropped() const { return dropped_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0};
    std::thread thread_;
};

}  // namespace test_support
