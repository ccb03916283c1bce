// The yardstick that the battle program's frame cost is compared with: a window
// that only presents a 320 x 240 buffer doubled, by the same path as the kit
// (window surface without framebuffer acceleration, our own nearest-neighbour
// 2x copy, sleeps to fixed 1/60 s deadlines), and nothing else. It is written
// on SDL alone, on purpose: a yardstick built on the kit would move with every
// change made to the kit it measures. It presents the whole frame each time.
// It opens the system's default audio as the kit does (SDL_mixer with the
// kit's parameters, SDL's silent driver where no device opens) and plays
// nothing, so that start-up and frame cost compare the kit's own work.
//   bench_bare_present [TITLE]
// Runs until the window is closed (or SIGTERM, which SDL turns into a quit),
// then prints "frames N seconds S fps F" on standard output.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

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

// The kit's doubling: runs of four source pixels, which the compiler turns
// into vector code, then each row copied once more below itself.
static_assert(kWidth % 4 == 0);
void DoubleRow(uint32_t* __restrict out, const uint32_t* __restrict src) {
    for (int x = 0; x < kWidth; x += 4) {
        for (int k = 0; k < 4; ++k) {
            out[2 * (x + k)] = src[x + k];
            out[2 * (x + k) + 1] = src[x + k];
        }
    }
}

void CopyDoubled(const std::vector<uint32_t>& screen, SDL_Surface* target) {
    auto* out = static_cast<uint8_t*>(target->pixels);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(2 * y) * target->pitch);
        DoubleRow(row, &screen[static_cast<size_t>(y) * kWidth]);
        std::memcpy(out + static_cast<size_t>(2 * y + 1) * target->pitch, row, sizeof(uint32_t) * 2 * kWidth);
    }
}

// As the kit: the driver SDL chooses, else its silent one, mixing in passes
// four times as long there. True when the mixer opened.
bool OpenAudioAsTheKit() {
    for (const char* driver : {static_cast<const char*>(nullptr), "dummy"}) {
        if (driver != nullptr) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (driver != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!started) continue;
        const char* opened = SDL_GetCurrentAudioDriver();
        const bool silent = opened != nullptr && std::strcmp(opened, "dummy") == 0;
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, silent ? 8192 : 2048) == 0) {
            Mix_Init(MIX_INIT_MP3);
            Mix_AllocateChannels(16);
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return false;
}

bool IsXrgb32(const SDL_PixelFormat* format) {
    return format->BytesPerPixel == 4 && format->Rmask == 0xFF0000u && format->Gmask == 0xFF00u &&
           format->Bmask == 0xFFu;
}

}  // namespace

int main(int argc, char** argv) {
    const char* title = argc > 1 ? argv[1] : "bench-bare";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bare_present: starting SDL video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 2 * kWidth,
                                          2 * kHeight, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "bench_bare_present: opening the window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    if (!OpenAudioAsTheKit()) std::fprintf(stderr, "bench_bare_present: no audio: %s\n", SDL_GetError());

    std::vector<uint32_t> screen(static_cast<size_t>(kWidth) * kHeight, 0x203040);
    SDL_Surface* staging = nullptr;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t start = SDL_GetPerformanceCounter();
    uint64_t origin = start;
    uint64_t due = 0;  // frames since origin
    int frames = 0;
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                quit = true;
            }
        }
        if (quit) break;

        Animate(screen, frames);
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) {
            std::fprintf(stderr, "bench_bare_present: no window surface: %s\n", SDL_GetError());
            break;
        }
        SDL_Surface* target = surface;
        if (!IsXrgb32(surface->format)) {
            if (staging == nullptr) {
                staging =
                    SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
                if (staging == nullptr) break;
            }
            target = staging;
        }
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        CopyDoubled(screen, target);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window);
        ++frames;

        // Fixed deadlines; more than 100 ms behind restarts the grid.
        const uint64_t now = SDL_GetPerformanceCounter();
        ++due;
        uint64_t deadline = origin + due / kRate * frequency + due % kRate * frequency / kRate;
        if (now > deadline && now - deadline > frequency / 10) {
            origin = now;
            due = 0;
            deadline = now;
        }
        if (deadline > now) {
            std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(deadline - now) /
                                                                      static_cast<double>(frequency)));
        }
    }
    const double seconds =
        static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
    std::printf("frames %d seconds %.3f fps %.2f\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    std::fflush(stdout);
    if (staging != nullptr) SDL_FreeSurface(staging);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
