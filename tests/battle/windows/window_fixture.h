// Fixture of the window tests: a private temp folder as working directory with
// generated ./res pictures and sounds, and the battle program's start-up on the
// kit's test mode (its font, and the effect sounds the menus play).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/support/temp_dir.h"

// Solid colours of the nine tiles of the generated wnd_frame_chip.png, in tile
// order: [0] top-left ... [7] right edge, [8] the unused ninth tile.
inline constexpr uint32_t kChipColors[9] = {0xC01010, 0x10C010, 0x1010C0, 0xC0C010, 0xC010C0,
                                            0x10C0C0, 0x804020, 0x208040, 0x402080};

// The generated atb_gauge.png is 70 x 10 and transparent except for its left
// column (kGaugeEdge) and one pixel at (30, 3) (kGaugeMark), which shows that
// the image lies over the fill lines.
inline constexpr uint32_t kGaugeEdge = 0xFF00FF;
inline constexpr uint32_t kGaugeMark = 0x00FFFF;

// What the back screen is cleared to before a draw.
inline constexpr uint32_t kSentinel = 0x123456;

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kYellow = 0xFFFF60;
inline constexpr uint32_t kGray = 0xD2D2D2;

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<test_support::TempWorkDir> dir_;
};

// Paths of the generated fixtures, relative to the test's working directory.
inline constexpr const char* kChipPath = "./res/graphs_02/wnd_frame_chip.png";
inline constexpr const char* kGaugePath = "./res/graphs_02/atb_gauge.png";
inline constexpr const char* kCancelPath = "./res/sounds_02/002.mp3";
inline constexpr const char* kCursorPath = "./res/sounds_02/003.mp3";
