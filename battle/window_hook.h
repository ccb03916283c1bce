// The receiving end of the battle start message.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

// Sees every message of the main window inside the kit's message processing.
// A copy-data message with dwData BATTLE_SETUP_DATA_ID starts a battle: a null
// payload the default battle, 904 bytes or more the record in their first 904
// bytes; a shorter payload is ignored. Always returns 0.
int64_t WindowHook(kit::WindowHandle window, uint32_t message, uint64_t wParam, intptr_t lParam);
