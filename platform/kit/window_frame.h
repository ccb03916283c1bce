// What the window manager is asked to put around the window. Internal to the
// kit.
#pragma once

struct SDL_Window;

namespace kit::detail {

// Asks for a frame with caption, system menu and close box only: no
// minimise or maximise box and no sizing border. Done through the Motif hints
// on X11; on other video drivers the window keeps SDL's frame. Must be called
// before the window is shown, as some window managers read the hints only
// when a window is mapped. False when the hints could not be set.
bool AskForCloseBoxOnlyFrame(SDL_Window* window);

}  // namespace kit::detail
