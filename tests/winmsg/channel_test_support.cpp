/*
 * Runs sender bodies in forked processes and serves the parent's receiver until they report. Child
 * forks with a close-on-exec pipe; the child keeps only the write end and the standard streams,
 * writes body's int64 result and exits. The parent reads that result, or with ResultWithin kills a
 * child that is late. ServeUntilReported polls the receiver alongside the child's pipe. The rest
 * builds and reads little-endian wire bytes.
 */
#include "tests/winmsg/channel_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace winmsg_test {

Child::Child(const std::function<int64_t()>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int out = fds[1];
        // Closes every descriptor from 3 up except out; when out is 3, only the second call, for
        // those above it, has work to do.
        if (out > 3) ::close_range(3, out - 1, 0);
        ::close_range(out + 1, ~0u, 0);
        const int64_t result = body();
        (void)!::write(out, &result, sizeof result);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent closed its write end, so read() sees end of file once the child exits. A child
    // that dies without writing then gives an empty result instead of blocking the read.
    readFd_ = fds[0];
}

Child::~Child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (readFd_ >= 0) ::close(readFd_);
}

std::optional<int64_t> Child::Result() {
    int64_t result = 0;
    ssize_t n;
    do {
        n = ::read(readFd_, &result, sizeof result);
    } while (n < 0 && errno == EINTR);
    if (pid_ > 0) {
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // A short read, whether 0 at end of file or an error, means no result.
    if (n != sizeof result) return std::nullopt;
    return result;
}

std::optional<int64_t> Child::ResultWithin(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The remaining time is rounded up, so 0.4 ms left still waits 1 ms; after EINTR it is
        // computed anew.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd waiting{readFd_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        // The pipe is readable or hung up, so Result() reads either the value or end of file.
        if (ready > 0) return Result();
        if (ready == 0) break;
        if (errno != EINTR) break;
    }
    // Time ran out or poll failed: the child is killed and reaped, and pid_ is cleared so the
    // destructor does not wait again.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return std::nullopt;
}

void ServeUntilReported(winmsg::Receiver& receiver, const Child& child, const Handler& handler,
                        std::chrono::milliseconds step) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        const bool pending = receiver.PendingPeers() > 0;
        pollfd fds[2] = {{receiver.Handle(), POLLIN, 0}, {child.ResultFd(), POLLIN, 0}};
        // With a message still arriving, the receiver is polled every step. Otherwise only its
        // handle or the child's pipe wakes the loop, or at the latest 1 s passes so the 10 s end
        // is checked again.
        if (::poll(fds, 2, pending ? static_cast<int>(step.count()) : 1000) < 0 && errno != EINTR) return;
        // Any event on the child's pipe, whether its result or its exit, ends the serving.
        if (fds[1].revents != 0) return;
        if (fds[0].revents != 0 || pending) receiver.Poll(handler);
    }
}

namespace {

template <typename T>
void AppendLittle(std::vector<unsigned char>& out, T value) {
    // Byte i is value >> (8 * i), least significant first, so 0x01020304 becomes 04 03 02 01.
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> MessageBytes(uint32_t message, uint64_t wParam, uint64_t dwData, uint32_t flags,
                                        uint32_t size, const std::vector<unsigned char>& payload) {
    // The header is 4 magic bytes, then fields of 4 + 8 + 8 + 4 + 4 bytes, 32 bytes in all before
    // the payload. size is written as given, so it may disagree with payload.size().
    std::vector<unsigned char> bytes = {'W', 'M', 'S', 'G'};
    AppendLittle(bytes, message);
    AppendLittle(bytes, wParam);
    AppendLittle(bytes, dwData);
    AppendLittle(bytes, flags);
    AppendLittle(bytes, size);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<unsigned char> Pattern(size_t size) {
    std::vector<unsigned char> bytes(size);
    // Bytes i and i + 256 always differ, since 7 * 256 is a multiple of 256 while i / 251 grows by
    // 1 or 2 over that span. The sequence starts 0, 7, 14.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

int64_t LittleEndianInt64(const unsigned char* bytes) {
    uint64_t value = 0;
    // Going from byte 7 down, bytes[0] ends in the lowest 8 bits.
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

std::vector<unsigned char> ReadToEnd(int fd) {
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // 0 is the peer's close. An error also ends the read, returning what arrived so far.
        if (n <= 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

}  // namespace winmsg_test
