// Keyboard scancodes (SDL numbering) to the key numbers of the key table
// (DirectInput numbering).
#pragma once

namespace kit::detail {

// 0 for a scancode that has no key number.
int KeyNumberForScancode(int scancode);

}  // namespace kit::detail
