#include "platform/kit/window_frame.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace kit::detail {
namespace {

// The Motif window manager hints, as window managers still read them.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorationBorder = 1L << 1;
constexpr long kDecorationTitle = 1L << 3;
constexpr long kDecorationMenu = 1L << 4;

}  // namespace

bool AskForCloseBoxOnlyFrame(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    if (hints == None) return false;
    // flags, functions, decorations, input mode, status; format 32 travels
    // as longs through Xlib.
    long values[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionClose,
                      kDecorationBorder | kDecorationTitle | kDecorationMenu, 0, 0};
    XChangeProperty(display, info.info.x11.window, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values), 5);
    XFlush(display);
    return true;
#else
    (void)window;
    return false;
#endif
}

}  // namespace kit::detail
