// Program-wide values of the battle program and its two error reporters.
#pragma once

#include <cstdint>

extern const int32_t COLOR_WHITE;   // 255, 255, 255
extern const int32_t COLOR_YELLOW;  // 255, 255, 96
extern const int32_t COLOR_GRAY;    // 210, 210, 210

// Effect sounds loaded once at start-up; -1 when the load failed.
extern int32_t g_decideSound;
extern int32_t g_cancelSound;
extern int32_t g_cursorSound;

// Shows the "ERROR" box with the formatted text (at most 127 bytes), shuts the
// kit down and ends the process with -1, also when SIGTERM or SIGINT ended the
// box.
[[noreturn]] void ErrorExit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same box; the caller goes on. Returns -1. A SIGTERM or SIGINT that
// ends the box also closes the window: the frame loop then ends with 0.
int ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces ErrorExit's box, shut-down and exit with a call of handler with the
// formatted text, for harnesses that must survive a fatal error: the handler
// throws, and the kit stays initialised. A handler that returns gets the
// default behaviour after all. Null restores the default.
using FatalErrorHandler = void (*)(const char* text);
void SetFatalErrorHandler(FatalErrorHandler handler);
