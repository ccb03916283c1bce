// SDL 2's X11 box is shown from a forked child, and given an owner it adds
// the owner's position twice, so that it may stand off the screen. Here SDL
// gets no owner and centres the box on the display; the transient mark that
// an owner would have given is set by us, and the child is tied to our life.
// SIGTERM and SIGINT end the box too (error_box_end.h).
#include "platform/kit/error_box.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>

#include "platform/kit/error_box_end.h"

namespace kit::detail {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The window that an event shows mapped on the root window (no window
// manager) or taken into a frame (under one); None for other events.
Window Shown(const XEvent& event) {
    if (event.type == MapNotify) return event.xmap.window;
    if (event.type == ReparentNotify) return event.xreparent.window;
    return None;
}

// Marks the box as transient for the owner once SDL's child maps it: without
// the mark a window manager lets a click on the owner, which does not answer
// while the box is up, bury the box beneath it. Made before the fork, so that
// the box's map is not missed.
class TransientMark {
public:
    TransientMark(SDL_Window* owner, const std::string& titleUtf8) : title_(titleUtf8) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (owner == nullptr || !SDL_GetWindowWMInfo(owner, &info) || info.subsystem != SDL_SYSWM_X11) return;
        display_ = XOpenDisplay(DisplayString(info.info.x11.display));
        if (display_ == nullptr) return;
        owner_ = info.info.x11.window;
        name_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~TransientMark() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    TransientMark(const TransientMark&) = delete;
    TransientMark& operator=(const TransientMark&) = delete;

    // Waits for the box up to two seconds (a box that failed to show is
    // waited for that long), then marks it. An end requested by a signal
    // stops the wait at once: that box is being killed.
    void MarkBox() {
        if (display_ == nullptr) return;
        // Windows that go before we read them raise errors that must not end us.
        const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The signal may be handled on another thread, so its wake-up is
        // polled too: an interrupted poll alone would not be enough.
        pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {BoxEndWakeup(), POLLIN, 0}};
        Window box = None;
        while (box == None && !BoxEndRequested() && std::chrono::steady_clock::now() < deadline) {
            if (XPending(display_) == 0) {
                // Rounded up and never negative: a negative timeout would wait
                // for ever on a box that never shows.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) break;
                poll(waits, 2, static_cast<int>(left.count()));
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            const Window shown = Shown(event);
            if (shown != None && IsBox(shown)) box = shown;
        }
        if (box != None) {
            XSetTransientForHint(display_, box, owner_);
            XSync(display_, False);
        }
        XSetErrorHandler(previous);
    }

private:
    bool IsBox(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display_, window, name_, 0, 1024, False, utf8_, &type, &format, &count, &after,
                               &value) != Success) {
            return false;
        }
        const bool box = value != nullptr && format == 8 && title_ == reinterpret_cast<const char*>(value);
        if (value != nullptr) XFree(value);
        return box;
    }

    std::string title_;
    Display* display_ = nullptr;
    Window owner_ = None;
    Atom name_ = None;
    Atom utf8_ = None;
};
#else
struct TransientMark {
    TransientMark(SDL_Window*, const std::string&) {}
    void MarkBox() {}
};
#endif

// Set only while a box is up; the handlers act only on forks of the thread
// that shows it.
std::atomic<bool> boxUp{false};
pthread_t boxThread;
pid_t boxParent = 0;
TransientMark* boxMark = nullptr;

bool ForksTheBox() {
    return boxUp.load() && pthread_equal(pthread_self(), boxThread) != 0;
}

// In the child right after the fork: system calls only. A box whose program
// has died could never be answered.
void EndWithParent() {
    if (!ForksTheBox()) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Armed too late if the parent died in between: the child was handed on.
    if (getppid() != boxParent) _exit(1);
    BoxChildStarted();
}

// In us right after the fork, while SDL's child makes the box.
void MarkTheBox() {
    if (!ForksTheBox() || boxMark == nullptr) return;
    boxMark->MarkBox();
    boxMark = nullptr;  // one wait per box, whatever SDL forks after
}

}  // namespace

void ShowSdlErrorBox(SDL_Window* owner, const std::string& titleUtf8, const std::string& textUtf8) {
    static const bool handlersSet = pthread_atfork(nullptr, MarkTheBox, EndWithParent) == 0;
    (void)handlersSet;
    {
        const BoxEndOnSignal endOnSignal;
        TransientMark mark(owner, titleUtf8);
        boxMark = &mark;
        boxParent = getpid();
        // The death signal follows the thread that forked, not the process: the
        // box is shown from the main thread, which ends only with the process.
        boxThread = pthread_self();
        boxUp = true;
        // SDL may try another way after a failed box, forking again: while an
        // end is requested, each such child ends at once.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8.c_str(), textUtf8.c_str(), nullptr);
        boxUp = false;
        boxMark = nullptr;
    }
    // Hands on the quit request that the signal carried, now that SDL's
    // handler is back: the window then closes as on its close box.
    if (BoxEndRequested()) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

}  // namespace kit::detail
