// A per-user channel between top-level windows of our programs: a window that
// can receive registers a Unix socket under its title; another process finds it
// by title and sends it a copy-data message synchronously.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winmsg {

constexpr uint32_t kCopyData = 0x4A;
// Larger payloads are refused unread. A null payload carries no bytes, so its
// cbData is only a number and is passed on whatever it is.
constexpr uint32_t kMaxPayload = 1u << 20;
// Peers accepted by one Poll call at most; the rest wait in the backlog.
constexpr int kMaxPeersPerPoll = 8;
// Accepted peers whose message is still arriving, kept across Poll calls.
constexpr int kMaxPendingPeers = 16;
// The longest one SendCopyData waits, all of it together: for room in the
// receiver's backlog, for the receiver to take the message, and for its
// answer. A receiver that is stopped, hangs or sits in a modal box must not
// hold the sender (an editor's user interface) longer than this. In
// milliseconds: <chrono> does not compile in the cp932 sources that include
// this header.
constexpr int kSendDeadlineMs = 2000;

// One message as the receiver sees it. data is null when the sender sent a
// null payload; otherwise it points at size bytes valid during the handler.
struct Message {
    uint32_t message;
    uint64_t wParam;
    uint64_t dwData;
    uint32_t size;
    const void* data;
};

// Where the sockets may live, most preferred first: $XDG_RUNTIME_DIR/kitwin
// when XDG_RUNTIME_DIR is set, /tmp/kitwin-<uid>, then <home>/.cache/kitwin,
// which no other user can have made first.
std::vector<std::string> ChannelDirectoryCandidates();

// The first of candidates that is safe: a directory, not a link, of this user
// and closed to group and others; created 0700 when missing. Empty when none
// is. Receivers register and FindWindow looks here, in this one folder.
std::string ChannelDirectory(const std::vector<std::string>& candidates = ChannelDirectoryCandidates());

// The receiving end of one window. Registration happens in the constructor;
// the socket is removed by the destructor.
class Receiver {
public:
    explicit Receiver(const std::string& titleUtf8,
                      const std::vector<std::string>& candidates = ChannelDirectoryCandidates());
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    bool IsRegistered() const;
    const std::string& SocketPath() const;
    // Why registration failed, naming the directory or socket at fault; empty
    // when registered.
    const std::string& Error() const;
    // Why preferred channel directories were passed over, naming each and its
    // fault, also when a later one was used; empty when the first was used.
    const std::string& Refusals() const;
    // The listening descriptor, for callers that want to sleep in poll() until
    // a peer arrives; -1 when not registered. Owned by the receiver.
    int Handle() const;

    // Never blocks. Accepts up to kMaxPeersPerPoll waiting peers, reads
    // whatever has arrived from every peer accepted so far, and for each
    // message that is now whole calls handler, inside this call, then answers
    // that peer with handler's result (one int64). A message still not whole
    // 200 ms after its peer was accepted is dropped, its peer closed
    // unanswered (the sender gets 0), at the first call after that time; the
    // caller must therefore call again while PendingPeers() is not 0. At most
    // kMaxPendingPeers peers are kept between calls: when a newcomer finds the
    // table full, the oldest pending peer is closed unanswered, so a flood of
    // silent peers holds neither memory nor descriptors without bound, nor
    // keeps a live sender out. Peers of other users are closed unread;
    // malformed messages and payloads over kMaxPayload unanswered, the latter
    // unread.
    // The handler may call Poll again (a modal loop inside it); each peer is
    // still served once, in order of accept. It may also destroy the receiver:
    // Poll then returns as soon as the handler does, and the peers still
    // pending are closed unanswered.
    void Poll(const std::function<int64_t(const Message&)>& handler);
    // Accepted peers whose message is not whole yet.
    int PendingPeers() const;

private:
    struct Impl;
    // Shared with a running Poll, which outlives a destruction in its handler.
    std::shared_ptr<Impl> impl_;
};

// A found window: the socket path of a live receiver.
struct Window {
    std::string socketPath;
};

// The live window whose whole title equals titleUtf8, ASCII case ignored;
// of several, the one registered last (the newest socket). Looks only in
// ChannelDirectory(candidates), where a receiver with the same candidates is.
std::optional<Window> FindWindow(const std::string& titleUtf8,
                                 const std::vector<std::string>& candidates = ChannelDirectoryCandidates());

// Sends one message and waits for the answer, kSendDeadlineMs at most from
// the call. lpData may be null (cbData is then sent as given, with no bytes).
// Returns the receiver's result, or 0 when the window cannot be reached, the
// receiver went away or refused the message first, the deadline passed, or a
// payload exceeds kMaxPayload (then nothing is sent). A message given up on
// after it was sent whole may still be handled by a receiver that comes back
// later; its answer then finds the connection closed.
int64_t SendCopyData(const Window& window, uint64_t wParam, uint64_t dwData, uint32_t cbData,
                     const void* lpData);

}  // namespace winmsg
