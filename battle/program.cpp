#include "battle/program.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/kit.h"

// Made during static initialisation, before the kit starts: the kit answers
// colour requests before Init with the codes of the screen it will open.
const int32_t COLOR_WHITE = kit::MakeColor(255, 255, 255);
const int32_t COLOR_YELLOW = kit::MakeColor(255, 255, 96);
const int32_t COLOR_GRAY = kit::MakeColor(210, 210, 210);

int32_t g_decideSound = -1;
int32_t g_cancelSound = -1;
int32_t g_cursorSound = -1;

namespace {

// 127 bytes of text and the terminator; a longer text is cut, a double-byte
// character possibly in half (the kit shows a cut byte as a replacement).
constexpr size_t kErrorTextSize = 128;

FatalErrorHandler fatalErrorHandler = nullptr;

void Format(char (&text)[kErrorTextSize], const char* format, va_list args) {
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
}

void ShowFormatted(const char* format, va_list args) {
    char text[kErrorTextSize] = {};
    Format(text, format, args);
    kit::ShowErrorBox("ERROR", text);
}

}  // namespace

void SetFatalErrorHandler(FatalErrorHandler handler) {
    fatalErrorHandler = handler;
}

void ErrorExit(const char* format, ...) {
    char text[kErrorTextSize] = {};
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    if (fatalErrorHandler != nullptr) fatalErrorHandler(text);
    kit::ShowErrorBox("ERROR", text);
    kit::Shutdown();
    // exit, not _exit: the battle system's destructor runs and meets a shut-down kit.
    std::exit(-1);
}

int ErrorBox(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ShowFormatted(format, args);
    va_end(args);
    return -1;
}
