// One accepted peer whose message is still arriving. The receiver keeps it
// across polls and reads whatever has come since, never waiting for more.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/unique_fd.h"
#include "platform/winmsg/winmsg.h"
#include "platform/winmsg/wire.h"

namespace winmsg::detail {

using platform::UniqueFd;

class PendingPeer {
public:
    using Clock = std::chrono::steady_clock;

    enum class Progress {
        kWaiting,  // more bytes are due; nothing wrong yet
        kWhole,    // the message is complete: see AsMessage()
        kFailed,   // hung up, read error, bad magic or oversized: close unanswered
    };

    // serial orders peers by accept; deadline is when an unfinished message
    // is given up.
    PendingPeer(uint64_t serial, UniqueFd fd, Clock::time_point deadline);

    // Takes what has arrived without blocking, up to the end of the message
    // and never beyond it; an oversized payload is refused before any of it
    // is read.
    Progress ReadAvailable();

    // Valid once ReadAvailable() gave kWhole, for as long as the peer lives.
    Message AsMessage() const;

    uint64_t Serial() const { return serial_; }
    Clock::time_point Deadline() const { return deadline_; }
    int Fd() const { return fd_.Get(); }

private:
    bool NullData() const { return (header_.flags & kFlagNullData) != 0; }

    uint64_t serial_;
    UniqueFd fd_;
    Clock::time_point deadline_;
    std::array<unsigned char, kHeaderSize> headerBytes_{};
    size_t headerGot_ = 0;
    Header header_;
    // Grows with the bytes that came, not with what the header claims, so a
    // peer that announces a megabyte and sends nothing costs nothing.
    std::vector<unsigned char> payload_;
    size_t payloadGot_ = 0;
};

}  // namespace winmsg::detail
