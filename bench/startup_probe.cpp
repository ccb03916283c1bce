// Times a program's start-up from outside, on the X display of DISPLAY:
//   bench_startup_probe --title TITLE [--timeout S] [--look X Y W H RRGGBB] -- PROGRAM [ARGS...]
// Starts PROGRAM and measures, from just before its exec, when a top-level
// window titled TITLE is mapped and, with --look, when a pixel of colour
// RRGGBB first shows in that rectangle of the window (the first presented
// frame). Prints "pid N", "window ID", "mapped_ms T" and "shown_ms T" as each
// is known, then stays the program's parent until it ends (the caller closes
// it) and exits with its status. When the program ends or the timeout passes
// before the window shows, the probe kills it and exits 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The --look request: a rectangle in window coordinates and a colour read as RRGGBB; wanted stays
// false without the option, and the probe then reports only the mapped window.
struct Look {
    bool wanted = false;
    int x = 0, y = 0, width = 0, height = 0;
    unsigned long colour = 0;
};

// Set only by NoteXError; ShowsColour clears it before its grab and reads it after XSync, so a
// failed grab counts as a miss instead of ending the process as Xlib's default error handler
// would.
bool g_xError = false;

// Installed once in main for the whole connection: it records the error and lets Xlib carry on.
int NoteXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// Monotonic milliseconds, so clock adjustments during a run cannot bend the intervals; only
// differences from start are printed.
double NowMillis() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Reads _NET_WM_NAME as UTF8_STRING (up to 1024 32-bit units, so 4096 bytes) and falls back to
// XFetchName only when that gives an empty title; main compares the result byte for byte with
// --title.
std::string WindowTitle(Display* display, Window window) {
    std::string title;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) != 0 && name != nullptr) title = name;
        if (name != nullptr) XFree(name);
    }
    return title;
}

bool ShowsColour(Display* display, Window window, const Look& look) {
    g_xError = false;
    XImage* image = XGetImage(display, window, look.x, look.y, static_cast<unsigned>(look.width),
                              static_cast<unsigned>(look.height), AllPlanes, ZPixmap);
    // The sync makes any error from the grab arrive before g_xError is read; a rectangle outside
    // the window or a window not yet viewable then reads as not shown.
    XSync(display, False);
    if (image == nullptr || g_xError) {
        if (image != nullptr) XDestroyImage(image);
        return false;
    }
    bool found = false;
    // Stops at the first match; each pixel's low 24 bits are compared, so pixel values are taken
    // as 0xRRGGBB. Example: a 4 by 4 rectangle is at most 16 reads.
    for (int y = 0; y < look.height && !found; ++y) {
        for (int x = 0; x < look.width && !found; ++x)
            found = (XGetPixel(image, x, y) & 0xFFFFFFul) == look.colour;
    }
    XDestroyImage(image);
    return found;
}

// Non-blocking: true only once waitpid has reaped the child, after which it must not be waited for
// again.
bool ChildEnded(pid_t child) {
    int status = 0;
    return waitpid(child, &status, WNOHANG) == child;
}

// Timeout path: SIGKILL, then a blocking wait so no zombie is left, and 1 as the probe's status.
int Abandon(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
}

// The child's exit status becomes the probe's; death by signal N gives 128 + N, e.g. SIGTERM (15)
// gives 143, and a failed wait gives 1.
int AwaitChild(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return 1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// 2 marks a usage or set-up error, apart from 1 for a failed measurement.
int Usage(const char* self) {
    std::fprintf(
        stderr, "usage: %s --title TITLE [--timeout S] [--look X Y W H RRGGBB] -- PROGRAM [ARGS...]\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string title;
    // Seconds on the command line, fractions allowed: 2.5 becomes 2500 ms. One budget covers both
    // waits, since both measure from start.
    double timeoutMillis = 20000;
    Look look;
    int programIndex = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            programIndex = i + 1;
            break;
        }
        // An option short of its arguments falls through to Usage, as does any unknown word.
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutMillis = std::atof(argv[++i]) * 1000.0;
        } else if (std::strcmp(argv[i], "--look") == 0 && i + 5 < argc) {
            look.wanted = true;
            look.x = std::atoi(argv[++i]);
            look.y = std::atoi(argv[++i]);
            look.width = std::atoi(argv[++i]);
            look.height = std::atoi(argv[++i]);
            look.colour = std::strtoul(argv[++i], nullptr, 16);
        } else {
            return Usage(argv[0]);
        }
    }
    // A trailing "--" with nothing after it leaves programIndex equal to argc.
    if (title.empty() || programIndex < 0 || programIndex >= argc) return Usage(argv[0]);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_startup_probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(NoteXError);
    const Window root = DefaultRootWindow(display);
    // Subscribed before the fork so no MapNotify of the program's window can come before the probe
    // listens.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    // Read before fork, so every printed time includes fork and exec.
    const double start = NowMillis();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_startup_probe: fork");
        return 2;
    }
    if (child == 0) {
        // The child drops the inherited X socket so the two processes never share one connection.
        close(ConnectionNumber(display));
        execvp(argv[programIndex], &argv[programIndex]);
        std::perror("bench_startup_probe: exec");
        _exit(127);
    }
    std::printf("pid %d\n", static_cast<int>(child));
    std::fflush(stdout);

    Window window = 0;
    // Each pass drains all queued events, checks for an ended child and the timeout, then waits at
    // most 5 ms on the socket, which bounds how late either is noticed.
    while (window == 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Only maps of the root's direct children count, and the title is read when the event
            // is taken from the queue.
            if (event.type == MapNotify && event.xmap.event == root &&
                WindowTitle(display, event.xmap.window) == title) {
                window = event.xmap.window;
                break;
            }
        }
        if (window != 0) break;
        if (ChildEnded(child)) {
            std::fprintf(stderr, "bench_startup_probe: %s ended before its window was mapped\n",
                         argv[programIndex]);
            return 1;
        }
        if (NowMillis() - start > timeoutMillis) {
            std::fprintf(stderr, "bench_startup_probe: no window titled %s\n", title.c_str());
            return Abandon(child);
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 5);
    }
    std::printf("window 0x%lx\nmapped_ms %.1f\n", window, NowMillis() - start);
    std::fflush(stdout);

    while (look.wanted && !ShowsColour(display, window, look)) {
        if (ChildEnded(child)) {
            std::fprintf(stderr, "bench_startup_probe: %s ended before its first frame showed\n",
                         argv[programIndex]);
            return 1;
        }
        if (NowMillis() - start > timeoutMillis) {
            std::fprintf(stderr, "bench_startup_probe: colour %06lX never showed\n", look.colour);
            return Abandon(child);
        }
        usleep(1000);
    }
    if (look.wanted) std::printf("shown_ms %.1f\n", NowMillis() - start);
    std::fflush(stdout);
    // The connection is closed before the wait, so the probe holds no X resources while the
    // program runs on and the caller ends it.
    XCloseDisplay(display);
    return AwaitChild(child);
}
