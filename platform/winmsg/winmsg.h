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
// Larger payloads are refused unread. A null payload carries no bytes, so its
// cbData is only a number and is passed on whatever it is.
constexpr uint32_t kMaxPayload = 1u << 20;
constexpr int kMaxPeersPerPoll = 8;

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
    // Why registration failed, naming the directory or socket at fault; empty
    // when registered.
    const std::string& Error() const;
    // The listening descriptor, for callers that want to sleep in poll() until
    // a peer arrives; -1 when not registered. Owned by the receiver.
    int Handle() const;

    // Accepts waiting peers and hands every whole message to handler, then
    // answers the peer with handler's result. A message that is not whole
    // 200 ms after its peer was accepted is dropped, so each waiting peer can
    // stall the caller at most that long; at most kMaxPeersPerPoll peers are
    // served per call, the rest wait for the next. Peers of other users and
    // malformed or oversized messages are closed unanswered. The handler may
    // call Poll again (a modal loop inside it).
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

// Sends one message and waits for the answer, as long as the receiver takes.
// lpData may be null (cbData is then sent as given, with no bytes). Returns the
// receiver's result, or 0 when the window cannot be reached, the receiver went
// away or refused the message first, or a payload exceeds kMaxPayload (then
// nothing is sent).
int64_t SendCopyData(const Window& window, uint64_t wParam, uint64_t dwData, uint32_t cbData,
                     const void* lpData);

}  // namespace winmsg
