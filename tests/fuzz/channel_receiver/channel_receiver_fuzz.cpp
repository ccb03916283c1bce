// The channel's receiving end with arbitrary bytes from a peer: a real
// Receiver in a private channel directory, a socket peer that writes the first
// half of the input, lets the receiver poll, writes the rest and hangs up its
// sending side. What the receiver hands on is checked against the documented
// layout (magic "WMSG", message, wParam, dwData, flags, cbData, then cbData
// bytes unless the null flag is set, at most 1 MiB), and each message goes on
// to the battle program's window hook as the kit passes it.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "battle/window_hook.h"
#include "platform/kit/kit.h"
#include "platform/winmsg/winmsg.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::unique_ptr<winmsg::Receiver> receiver;

template <typename T>
T Little(const uint8_t* bytes) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
}

struct Expected {
    bool delivered = false;
    uint32_t message = 0;
    uint64_t wParam = 0;
    uint64_t dwData = 0;
    uint32_t size = 0;
    bool nullData = false;
    const uint8_t* bytes = nullptr;
};

Expected WhatTheLayoutSays(const uint8_t* data, size_t size) {
    Expected e;
    if (size < 32 || std::memcmp(data, "WMSG", 4) != 0) return e;
    e.message = Little<uint32_t>(data + 4);
    e.wParam = Little<uint64_t>(data + 8);
    e.dwData = Little<uint64_t>(data + 16);
    e.nullData = (Little<uint32_t>(data + 24) & 1u) != 0;
    e.size = Little<uint32_t>(data + 28);
    e.bytes = data + 32;
    e.delivered = e.nullData || (e.size <= winmsg::kMaxPayload && size - 32 >= e.size);
    return e;
}

int Connect() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& path = receiver->SocketPath();
    if (path.size() >= sizeof address.sun_path) fuzz::Fail("socket path too long");
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fuzz::Fail("cannot connect to the receiver");
    }
    return fd;
}

bool SendAll(int fd, const uint8_t* bytes, size_t size) {
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterWorkDir();
    const std::string runtime = (std::filesystem::current_path() / "run").string();
    if (::mkdir(runtime.c_str(), 0700) != 0) fuzz::Fail("cannot make the channel's runtime folder");
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    receiver = std::make_unique<winmsg::Receiver>("Olvarin");
    if (!receiver->IsRegistered()) fuzz::Fail("the receiver did not register");
    fuzz::ThrowOnFatalError();
    fuzz::StartKit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;  // the peer writes each half whole before the receiver reads
    const int peer = Connect();
    const Expected expected = WhatTheLayoutSays(data, size);
    int handled = 0;
    const auto handler = [&](const winmsg::Message& m) -> int64_t {
        ++handled;
        if (!expected.delivered) fuzz::Fail("a message the layout rejects was handed on");
        if (m.message != expected.message || m.wParam != expected.wParam || m.dwData != expected.dwData ||
            m.size != expected.size || (m.data == nullptr) != expected.nullData) {
            fuzz::Fail("the message handed on differs from the bytes sent");
        }
        if (m.data != nullptr && std::memcmp(m.data, expected.bytes, m.size) != 0)
            fuzz::Fail("payload differs");
        const kit::CopyData copy{m.dwData, m.size, m.data};
        fuzz::Guarded(
            [&] { WindowHook(kit::MainWindow(), m.message, m.wParam, reinterpret_cast<intptr_t>(&copy)); });
        return 0;
    };

    // The first half, then a poll that must take what came and not wait for more.
    const size_t half = size / 2;
    if (!SendAll(peer, data, half)) fuzz::Fail("the peer could not write its bytes");
    receiver->Poll(handler);
    // Once the receiver has served or refused the peer, the rest has nowhere to go.
    const bool closedEarly = receiver->PendingPeers() == 0;
    if (!SendAll(peer, data + half, size - half) && !closedEarly)
        fuzz::Fail("the peer could not write the rest");
    ::shutdown(peer, SHUT_WR);
    receiver->Poll(handler);

    if (handled != (expected.delivered ? 1 : 0)) fuzz::Fail("a whole message was not handed on exactly once");
    if (receiver->PendingPeers() != 0) fuzz::Fail("a peer that hung up is still pending");

    uint8_t answer[16];
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::recv(peer, answer + got, sizeof answer - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (got == sizeof answer) break;
    }
    ::close(peer);
    if (got != (expected.delivered ? 8u : 0u)) fuzz::Fail("the answer does not match what was handled");
    return 0;
}
