// One pass of the battle program's frame loop.
#pragma once

// Window messages (the window hook runs here), the battle system's update, the
// display manager's draw, the flip. Returns false, having done nothing past
// the messages, once the window has been closed.
bool RunFrame();
