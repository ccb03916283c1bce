// A polite end (SIGTERM, SIGINT) of a program whose error box is up.
// Internal to the kit.
#pragma once

#include <csignal>

namespace kit::detail {

// While alive, SIGTERM and SIGINT end SDL's box child and mark an end as
// requested. Without it SDL's own handler would only queue a quit request,
// which nobody reads while the box waits for its OK. Only a signal that runs a
// handler is taken over: an ignored one stays ignored, and a default one
// already ends us and the box with us. The previous handlers come back at
// destruction. Main thread only, one at a time.
class BoxEndOnSignal {
public:
    BoxEndOnSignal();
    ~BoxEndOnSignal();
    BoxEndOnSignal(const BoxEndOnSignal&) = delete;
    BoxEndOnSignal& operator=(const BoxEndOnSignal&) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT};
    struct sigaction previous_[2] = {};
    bool taken_[2] = {};
};

// Whether an end was requested while a box was up. It stays set for the rest
// of the process: the program is ending, so any later box ends at once too.
bool BoxEndRequested();

// A descriptor that turns readable once an end is requested, for a wait to
// poll; -1 when boxes cannot be ended by a signal here.
int BoxEndWakeup();

// In SDL's box child right after the fork, system calls only: makes this
// child the one that an end kills, and ends it at once if an end was already
// requested.
void BoxChildStarted();

}  // namespace kit::detail
