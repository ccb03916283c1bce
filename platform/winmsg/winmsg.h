// A per-user channel between top-level windows of our programs: a window that
// can receive registers a Unix socket under its title; another process finds it
// by title and sends it a copy-data message synchronously.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace winmsg {

constexpr uint32_t kCopyData = 0x4A;
constexpr uint32_t kMaxPayload = 1u << 20;  // larger messages are refused unread

// One message as the receiver sees it. data is null when the sender sent a
// null payload; otherwise it points at size bytes valid during the handler.
struct Message {
    uint32_t message;
    uint64_t wParam;
    uint64_t dwData;
    uint32_t size;
    const void* data;
};

// The socket directory: $XDG_RUNTIME_DIR/kitwin, else /tmp/kitwin-<uid>.
// Created 0700 when missing; empty when it is unsafe (not ours, or open to
// group or others).
std::string ChannelDirectory();

// The receiving end of one window. Registration happens in the constructor;
// the socket is removed by the destructor.
class Receiver {
public:
    explicit Receiver(const std::string& titleUtf8);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    bool IsRegistered() const;
    const std::string& SocketPath() const;

    // Accepts waiting peers and hands every whole message to handler, then
    // answers the peer with handler's result. Never blocks for longer than the
    // 200 ms a partial message is given to arrive.
    void Poll(const std::function<int64_t(const Message&)>& handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A found window: the socket path of a live receiver.
struct Window {
    std::string socketPath;
};

// The first live window whose whole title equals titleUtf8, ASCII case ignored.
std::optional<Window> FindWindow(const std::string& titleUtf8);

// Sends one message and waits for the answer. lpData may be null (cbData is
// then sent as given, with no bytes). Returns the receiver's result, or 0 when
// the receiver went away first.
int64_t SendCopyData(const Window& window, uint64_t wParam, uint64_t dwData, uint32_t cbData,
                     const void* lpData);

}  // namespace winmsg
