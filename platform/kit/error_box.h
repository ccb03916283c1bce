// SDL's modal error box, mended where SDL 2's X11 box fails its users.
// Internal to the kit.
#pragma once

#include <string>

struct SDL_Window;

namespace kit::detail {

// Shows the box and waits until it is closed. The box is centred on the
// display, kept above owner (may be null) by the window manager, and goes
// when this process dies, even by SIGKILL. SIGTERM and SIGINT, when SDL
// catches them, end the box at once and leave SDL's quit request queued, as
// they would without a box. Main thread only.
void ShowSdlErrorBox(SDL_Window* owner, const std::string& titleUtf8, const std::string& textUtf8);

}  // namespace kit::detail
