// The kit with a real window, for the window test:
//   kit_window_smoke TITLE        opens the window (caption and close box
//                                 only), shows a known picture for
//                                 60 frames and reports how long they took,
//                                 then runs until the window is closed
//   kit_window_smoke --send TITLE sends one copy-data message to that window
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kit/kit.h"
#include "platform/winmsg/winmsg.h"

namespace {

int64_t PrintMessage(kit::WindowHandle, uint32_t message, uint64_t wParam, intptr_t lParam) {
    const auto* data = reinterpret_cast<const kit::CopyData*>(lParam);
    const std::string text(static_cast<const char*>(data->lpData), data->cbData);
    std::printf("message %X wParam %llu dwData %llu data %s\n", message,
                static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(data->dwData),
                text.c_str());
    std::fflush(stdout);
    return 0;
}

// Left half red, right half blue, one white pixel at (10, 10).
void DrawPicture() {
    kit::DrawLine(0, 120, 160, 120, kit::MakeColor(255, 0, 0), 240);
    kit::DrawLine(160, 120, 320, 120, kit::MakeColor(0, 0, 255), 240);
    kit::DrawLine(10, 10, 11, 10, kit::MakeColor(255, 255, 255), 1);
}

int Send(const char* title) {
    const auto window = winmsg::FindWindow(title);
    if (!window) {
        std::fprintf(stderr, "no window titled %s\n", title);
        return 1;
    }
    const char payload[] = "hello";
    const int64_t result = winmsg::SendCopyData(*window, 42, 100, 5, payload);
    std::printf("sent, result %lld\n", static_cast<long long>(result));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--send") == 0) return Send(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TITLE | --send TITLE\n", argv[0]);
        return 2;
    }
    kit::SetWindowTitle(argv[1]);
    kit::SetWindowScale(2.0, -1.0);
    kit::SetScreenMode(320, 240, 32, 60);
    kit::SetMouseVisible(false);
    kit::SetCloseBoxOnly(true);
    if (kit::Init() != 0) return 3;
    kit::SetWindowHook(PrintMessage);

    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 60; ++frame) {
        if (kit::ProcessMessages() != 0) return 4;
        DrawPicture();
        kit::Flip();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("60 frames in %.3f s\n", seconds);
    std::fflush(stdout);

    // Until the close box; 20 s at most.
    for (int frame = 0; frame < 1200; ++frame) {
        if (kit::ProcessMessages() != 0) {
            kit::Shutdown();
            std::printf("closed\n");
            return seconds >= 0.5 && seconds <= 3.0 ? 0 : 5;
        }
        DrawPicture();
        kit::Flip();
    }
    kit::Shutdown();
    return 6;
}
