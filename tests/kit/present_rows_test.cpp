// The real window (SDL's dummy video driver) presents only the rows of the
// back screen that changed since the last present, each run of adjacent rows
// as one rectangle, and the window surface always ends up showing the whole
// back screen scaled by nearest neighbour.
#include <SDL2/SDL.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Every pixel of the window surface against the back screen at the scale:
// output pixel (x, y) shows source pixel (x * 320 / outW, y * 240 / outH).
testing::AssertionResult WindowShowsBackScreen(double scale = 2.0) {
    auto* window = reinterpret_cast<SDL_Window*>(kit::MainWindow());
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) return testing::AssertionFailure() << "no window surface";
    const long outW = std::lround(kWidth * scale), outH = std::lround(kHeight * scale);
    if (surface->w != outW || surface->h != outH || surface->format->BytesPerPixel != 4)
        return testing::AssertionFailure() << "surface " << surface->w << " x " << surface->h;
    int misses = 0;
    std::string first;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * surface->pitch);
        const int sourceY = static_cast<int>(int64_t{y} * kHeight / surface->h);
        for (int x = 0; x < surface->w; ++x) {
            const uint32_t want = kit::test::Pixel(static_cast<int>(int64_t{x} * kWidth / surface->w), sourceY);
            if ((row[x] & 0xFFFFFFu) == want) continue;
            if (++misses == 1) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    if (misses == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << misses << " window pixels differ, the first at " << first;
}

void Mark(int x, int y, int color) {
    kit::DrawLine(x, y, x + 1, y, color, 1);
}

class PresentRowsTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        kit::SetScreenMode(kWidth, kHeight, 32, 60);
        kit::SetWindowScale(scale_, -1.0);
        ASSERT_EQ(kit::Init(), 0);
        // A picture with something in every row, then the first frame.
        kit::DrawLine(0, kHeight / 2, kWidth, kHeight / 2, kit::MakeColor(20, 40, 200), kHeight);
        kit::DrawLine(kWidth / 2, 0, kWidth / 2, kHeight, kit::MakeColor(200, 200, 0), 10);
        Step();
    }

    void TearDown() override {
        kit::Shutdown();
        kit::test::PresentEveryRow(false);
    }

    void Step() {
        ASSERT_EQ(kit::ProcessMessages(), 0);
        kit::Flip();
    }

    double scale_ = 2.0;
};

TEST_F(PresentRowsTest, FirstFramePresentsTheWholePicture) {
    kit::Shutdown();
    ASSERT_EQ(kit::Init(), 0);
    Mark(3, 4, 0xFFFFFF);
    Step();
    const kit::test::Present present = kit::test::LastPresent();
    EXPECT_TRUE(present.whole);
    EXPECT_EQ(present.rows, kHeight);
    EXPECT_EQ(present.rects, 1);
    EXPECT_TRUE(WindowShowsBackScreen());
}

TEST_F(PresentRowsTest, FrameInWhichNothingChangedCopiesNothing) {
    // The same picture drawn again, as the battle redraws every frame.
    kit::DrawLine(0, kHeight / 2, kWidth, kHeight / 2, kit::MakeColor(20, 40, 200), kHeight);
    kit::DrawLine(kWidth / 2, 0, kWidth / 2, kHeight, kit::MakeColor(200, 200, 0), 10);
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        const kit::test::Present present = kit::test::LastPresent();
        EXPECT_FALSE(present.whole);
        EXPECT_EQ(present.rows, 0);
        EXPECT_EQ(present.rects, 0);
    }
    EXPECT_TRUE(WindowShowsBackScreen());
}

struct ChangeCase {
    const char* name;
    std::vector<int> rows;  // one pixel changed in each
    int rects;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
    *out << change.name;
}

const ChangeCase kChanges[] = {
    {"OneRow", {100}, 1},
    {"FirstAndLastRow", {0, kHeight - 1}, 2},
    {"ThreeAdjacentRowsAsOneRectangle", {30, 31, 32}, 1},
    {"TwoRunsApart", {10, 11, 50}, 2},
    {"EveryRow",
     [] {
         std::vector<int> all;
         for (int y = 0; y < kHeight; ++y) all.push_back(y);
         return all;
     }(),
     1},
};

// Exactly doubled (its own copy), and the general nearest-neighbour copy, where
// a source row shows as one or two output rows (1.5) or three (3): an error in
// the rows a changed source row maps to leaves stale output rows.
const double kScales[] = {2.0, 1.5, 3.0};

class PresentChangedRowsTest : public PresentRowsTest,
                               public testing::WithParamInterface<std::tuple<ChangeCase, double>> {
protected:
    PresentChangedRowsTest() { scale_ = std::get<1>(GetParam()); }
};

TEST_P(PresentChangedRowsTest, PresentsTheChangedRowsOnlyAndTheWindowMatches) {
    const ChangeCase& change = std::get<0>(GetParam());
    ASSERT_TRUE(WindowShowsBackScreen(scale_)) << "after the first frame";
    for (size_t i = 0; i < change.rows.size(); ++i)
        Mark(static_cast<int>(7 * i) % kWidth, change.rows[i], kit::MakeColor(255, 255, 255));
    Step();
    const kit::test::Present present = kit::test::LastPresent();
    EXPECT_FALSE(present.whole);
    EXPECT_EQ(present.rows, static_cast<int>(change.rows.size()));
    EXPECT_EQ(present.rects, change.rects);
    EXPECT_TRUE(WindowShowsBackScreen(scale_));
}

INSTANTIATE_TEST_SUITE_P(Changes, PresentChangedRowsTest, testing::Combine(testing::ValuesIn(kChanges),
                                                                           testing::ValuesIn(kScales)),
                         [](const testing::TestParamInfo<std::tuple<ChangeCase, double>>& info) {
                             const int tenths = static_cast<int>(std::lround(std::get<1>(info.param) * 10));
                             return std::string(std::get<0>(info.param).name) + "_Scale" +
                                    std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10);
                         });

TEST_F(PresentRowsTest, ChangeDrawnOverAndBackIsNotPresented) {
    // Within one frame a pixel changes and is drawn back: the window already
    // shows the end result.
    const int shown = static_cast<int>(kit::test::Pixel(5, 60));
    Mark(5, 60, 0xFFFFFF);
    Mark(5, 60, shown);
    Step();
    EXPECT_EQ(kit::test::LastPresent().rows, 0);
    EXPECT_TRUE(WindowShowsBackScreen());
}

TEST_F(PresentRowsTest, PresentEveryRowCopiesTheWholePictureEachFrame) {
    kit::Shutdown();
    kit::test::PresentEveryRow(true);
    ASSERT_EQ(kit::Init(), 0);
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        const kit::test::Present present = kit::test::LastPresent();
        EXPECT_TRUE(present.whole);
        EXPECT_EQ(present.rows, kHeight);
    }
    EXPECT_TRUE(WindowShowsBackScreen());
}

}  // namespace
