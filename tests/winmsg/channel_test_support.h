// Helpers for the channel tests: a private runtime directory per test, sender
// processes, hand-built wire bytes and a serving loop that sleeps in poll().
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/winmsg/winmsg.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unix_socket.h"

namespace winmsg_test {

// Points XDG_RUNTIME_DIR at a fresh directory under /tmp (short enough for
// socket paths) for the lifetime of the object.
class ScopedRuntimeDir {
public:
    ScopedRuntimeDir() : dir_("XDG_RUNTIME_DIR", "winmsg-test", "/tmp") {}

    std::string Root() const { return dir_.Path().string(); }
    std::string Channel() const { return Root() + "/kitwin"; }

private:
    test_support::ScopedEnvFolder dir_;
};

// A forked process that runs body and reports its int64 result through a pipe.
// Every descriptor but the pipe is closed in the child, so it holds no copy of
// the parent's receiver. The destructor kills a child that is still running.
class Child {
public:
    explicit Child(const std::function<int64_t()>& body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int ResultFd() const { return readFd_; }
    // Waits for the child; empty when it died without a result.
    std::optional<int64_t> Result();
    // The same, waiting limit at most: a child that has not reported by then
    // is killed, and the result is empty.
    std::optional<int64_t> ResultWithin(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    int readFd_ = -1;
};

using Handler = std::function<int64_t(const winmsg::Message&)>;

// Polls the receiver whenever a peer waits or a message is still arriving,
// until the child has reported (or 10 s pass, which fails the test through the
// missing result). A message still arriving is looked at again every step:
// about every frame by default, as the battle program does.
void ServeUntilReported(winmsg::Receiver& receiver, const Child& child, const Handler& handler,
                        std::chrono::milliseconds step = std::chrono::milliseconds(16));

// The wire bytes of one message, built by hand from the documented layout.
std::vector<unsigned char> MessageBytes(uint32_t message, uint64_t wParam, uint64_t dwData, uint32_t flags,
                                        uint32_t size, const std::vector<unsigned char>& payload);
std::vector<unsigned char> Pattern(size_t size);
int64_t LittleEndianInt64(const unsigned char* bytes);

using test_support::ConnectTo;
using test_support::SendAll;
// Reads until the peer closes; the bytes received.
std::vector<unsigned char> ReadToEnd(int fd);

}  // namespace winmsg_test
