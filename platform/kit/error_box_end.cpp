// SDL shows the box from a forked child and waits for it. A signal can arrive
// before that child exists, so the handler and the child meet in shared
// memory: the handler sets the flag and then reads the child's pid, the child
// stores its pid and then reads the flag. Either the handler finds the pid
// and kills the child, or the child finds the flag and ends itself.
#include "platform/kit/error_box_end.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

namespace kit::detail {
namespace {

// Lives in a shared page: a forked child's ordinary memory is a copy that
// its parent never sees.
struct Shared {
    std::atomic<pid_t> child{0};
    std::atomic<bool> endRequested{false};
};
// Atomics that need a lock would not work across processes, nor in a handler.
static_assert(std::atomic<pid_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

Shared* shared = nullptr;
int wakeRead = -1;
int wakeWrite = -1;

// Made once, before the first box. Never freed: a handler may still run.
bool MakeShared() {
    void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        munmap(page, sizeof(Shared));
        return false;
    }
    wakeRead = ends[0];
    wakeWrite = ends[1];
    shared = new (page) Shared();
    return true;
}

// Async-signal-safe only. SDL's box child inherits this handler too. A signal
// there kills the child itself, and the flag it sets ends the program too.
void EndTheBox(int) {
    const int savedErrno = errno;
    if (!shared->endRequested.exchange(true)) {
        // Wakes a wait for the box's map that runs on another thread than this one.
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
    }
    // A pid stays here a moment after SDL has reaped its child. The kernel
    // hands out pids in turn, so it is nobody else's that soon.
    const pid_t child = shared->child.load();
    if (child > 0) kill(child, SIGKILL);
    errno = savedErrno;
}

// Whether the signal runs a function (SDL's handler), not SIG_DFL or SIG_IGN.
bool RunsAHandler(const struct sigaction& action) {
    if ((action.sa_flags & SA_SIGINFO) != 0) return true;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

}  // namespace

BoxEndOnSignal::BoxEndOnSignal() {
    static const bool ready = MakeShared();
    if (!ready) return;
    shared->child = 0;
    struct sigaction ours = {};
    ours.sa_handler = EndTheBox;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        struct sigaction current = {};
        if (sigaction(kSignals[i], nullptr, &current) != 0 || !RunsAHandler(current)) continue;
        taken_[i] = sigaction(kSignals[i], &ours, &previous_[i]) == 0;
    }
}

BoxEndOnSignal::~BoxEndOnSignal() {
    // Cleared first: a signal from here on only marks the end, which the
    // caller still sees.
    if (shared != nullptr) shared->child = 0;
    for (int i = 0; i < 2; ++i) {
        if (taken_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

bool BoxEndRequested() {
    return shared != nullptr && shared->endRequested.load();
}

int BoxEndWakeup() {
    return wakeRead;
}

void BoxChildStarted() {
    if (shared == nullptr) return;
    shared->child.store(getpid());
    if (shared->endRequested.load()) _exit(1);
}

}  // namespace kit::detail
