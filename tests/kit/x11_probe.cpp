// Looks at and acts on one X window for the window tests:
//   x11_probe size ID          prints the client area's width and height
//   x11_probe pixel ID X Y     prints the pixel's colour as RRGGBB
//   x11_probe close ID         asks the window to close, as its close box does
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s size|pixel|close WINDOW [X Y]\n", argv[0]);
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
    } else {
        std::fprintf(stderr, "x11_probe: unknown request %s\n", argv[1]);
        status = 2;
    }
    XCloseDisplay(display);
    return status;
}
