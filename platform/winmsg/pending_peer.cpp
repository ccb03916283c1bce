#include "platform/winmsg/pending_peer.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace winmsg::detail {
namespace {

using Progress = PendingPeer::Progress;

// Larger payloads are taken in steps of this much, the buffer growing as
// bytes actually arrive.
constexpr size_t kReadStep = 64 * 1024;

// Reads into buffer[got..size) what the socket holds now.
Progress ReadSome(int fd, unsigned char* buffer, size_t size, size_t& got) {
    while (got < size) {
        const ssize_t n = ::recv(fd, buffer + got, size - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n == 0) {
            return Progress::kFailed;  // hung up before the message was whole
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return Progress::kWaiting;
        } else if (errno != EINTR) {
            return Progress::kFailed;
        }
    }
    return Progress::kWhole;
}

}  // namespace

PendingPeer::PendingPeer(uint64_t serial, UniqueFd fd, Clock::time_point deadline)
    : serial_(serial), fd_(std::move(fd)), deadline_(deadline) {}

Progress PendingPeer::ReadAvailable() {
    if (headerGot_ < kHeaderSize) {
        const Progress header = ReadSome(fd_.Get(), headerBytes_.data(), kHeaderSize, headerGot_);
        if (header != Progress::kWhole) return header;
        if (!DecodeHeader(headerBytes_.data(), header_)) return Progress::kFailed;
        if (!NullData() && header_.size > kMaxPayload) return Progress::kFailed;
    }
    if (NullData()) return Progress::kWhole;
    while (payloadGot_ < header_.size) {
        const size_t step = std::min<size_t>(header_.size - payloadGot_, kReadStep);
        if (payload_.size() < payloadGot_ + step) payload_.resize(payloadGot_ + step);
        const Progress payload = ReadSome(fd_.Get(), payload_.data(), payloadGot_ + step, payloadGot_);
        if (payload != Progress::kWhole) return payload;
    }
    return Progress::kWhole;
}

Message PendingPeer::AsMessage() const {
    // Only a null payload is a null pointer; an empty one still points somewhere.
    static const unsigned char kEmpty = 0;
    const void* data = NullData() ? nullptr : header_.size == 0 ? &kEmpty : payload_.data();
    return Message{header_.message, header_.wParam, header_.dwData, header_.size, data};
}

}  // namespace winmsg::detail
