// Shared set-up of the kit tests: the kit in test mode for each test, a private
// folder for generated files, PNG writing, and exact region checks of the back
// screen (on a mismatch the screen and a diff picture are written next to the
// test's files).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Region {
    int x;
    int y;
    int w;
    int h;
};

constexpr Region kScreen{0, 0, 320, 240};

using PixelRule = std::function<uint32_t(int x, int y)>;

// Writes 0xAARRGGBB pixels, row by row, as an RGBA PNG.
bool WriteArgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

testing::AssertionResult ScreenMatches(const Region& region, const PixelRule& expected);

class KitTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh file name in this test's own folder.
    std::string PathFor(const std::string& name) const;
    // A PNG of the given pixels in this test's folder; returns its path.
    std::string MakePng(const std::string& name, int width, int height,
                        const std::vector<uint32_t>& argb) const;
    // A loaded image of the given pixels.
    int LoadPixels(int width, int height, const std::vector<uint32_t>& argb);

    std::string dir_;
};
