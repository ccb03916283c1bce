// Looks at and acts on one X window for the window tests:
//   x11_probe size ID          prints the client area's width and height
//   x11_probe pixel ID X Y     prints the pixel's colour as RRGGBB
//   x11_probe close ID         asks the window to close, as its close box does
//   x11_probe cover ID         maps a green window of the same size over it,
//                              waits until that window is shown, then
//                              destroys it again (the window is uncovered)
//   x11_probe colours ID       prints how many pixels of the client area
//                              have each colour, as "RRGGBB COUNT" lines
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// 1 when the cover could not be made or shown.
int Cover(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
    int x = 0, y = 0;
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    XSetWindowAttributes cover{};
    cover.background_pixel = 0x00FF00;
    cover.override_redirect = True;  // placed exactly, whatever the window manager
    cover.event_mask = ExposureMask;
    const Window over =
        XCreateWindow(display, root, x, y, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &cover);
    XMapRaised(display, over);
    XEvent event;
    XWindowEvent(display, over, ExposureMask, &event);  // mapped and painted green
    XSync(display, False);
    usleep(100 * 1000);  // a few of the window's frames while covered
    XDestroyWindow(display, over);
    XSync(display, False);
    return 0;
}

int Colours(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    std::map<unsigned long, long> counts;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) ++counts[XGetPixel(image, x, y) & 0xFFFFFFul];
    }
    XDestroyImage(image);
    for (const auto& [colour, count] : counts) std::printf("%06lX %ld\n", colour, count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s size|pixel|close|cover|colours WINDOW [X Y]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_probe: cannot open display\n");
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    int status = 0;
    if (std::strcmp(argv[1], "size") == 0) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) == 0) {
            status = 1;
        } else {
            std::printf("%d %d\n", attributes.width, attributes.height);
        }
    } else if (std::strcmp(argv[1], "pixel") == 0 && argc == 5) {
        XImage* image =
            XGetImage(display, window, std::atoi(argv[3]), std::atoi(argv[4]), 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            status = 1;
        } else {
            std::printf("%06lX\n", XGetPixel(image, 0, 0) & 0xFFFFFFul);
            XDestroyImage(image);
        }
    } else if (std::strcmp(argv[1], "close") == 0) {
        // The window manager's close: WM_PROTOCOLS / WM_DELETE_WINDOW.
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        status = XSendEvent(display, window, False, NoEventMask, &event) != 0 ? 0 : 1;
        XSync(display, False);
    } else if (std::strcmp(argv[1], "cover") == 0) {
        status = Cover(display, window);
    } else if (std::strcmp(argv[1], "colours") == 0) {
        status = Colours(display, window);
    } else {
        std::fprintf(stderr, "x11_probe: unknown request %s\n", argv[1]);
        status = 2;
    }
    XCloseDisplay(display);
    return status;
}
