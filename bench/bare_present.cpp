// The floor that the battle program's frame cost is compared with: the kit's
// own window (the window surface without framebuffer acceleration, the kit's
// nearest-neighbour 2x copy, its pacing to fixed 1/60 s deadlines) presenting
// a 320 x 240 screen, and nothing else: no drawing, no sound, no channel.
//   bench_bare_present [TITLE]
// Runs until the window is closed (or SIGTERM, which SDL turns into a quit),
// then prints "frames N seconds S fps F" on standard output.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/image.h"
#include "platform/kit/window.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 60;

// One moving column, so that every frame presents a picture that changed.
void Animate(std::vector<uint32_t>& screen, int frame) {
    const int column = frame % kWidth;
    const int previous = (column + kWidth - 1) % kWidth;
    for (int y = 0; y < kHeight; ++y) {
        screen[static_cast<size_t>(y) * kWidth + previous] = 0x203040;
        screen[static_cast<size_t>(y) * kWidth + column] = 0xFFFFFF;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using kit::detail::Window;
    const kit::detail::WindowParams params{.titleUtf8 = argc > 1 ? argv[1] : "bench-bare",
                                           .screenWidth = kWidth,
                                           .screenHeight = kHeight,
                                           .scaleX = 2.0,
                                           .scaleY = 2.0,
                                           .refreshRate = kRate,
                                           .mouseVisible = false};
    std::string error;
    std::unique_ptr<Window> window = Window::Open(params, error);
    if (!window) {
        std::fprintf(stderr, "bench_bare_present: %s\n", error.c_str());
        return 1;
    }
    kit::detail::Image screen;
    screen.width = kWidth;
    screen.height = kHeight;
    screen.kind = kit::detail::PixelKind::Screen;
    screen.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0x203040);

    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (!window->HandleEvents()) {
        Animate(screen.pixels, frames);
        window->PresentAndWait(screen, -1);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames %d seconds %.3f fps %.2f\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    std::fflush(stdout);
    return 0;
}
