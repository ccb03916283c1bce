// Exact comparison of a region of the kit's back screen. On a mismatch the
// actual screen and a diff picture are written to the failure folder, named
// after the running test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

struct Region {
    int x;
    int y;
    int w;
    int h;
};

constexpr Region kWholeScreen{0, 0, 320, 240};

// Expected colour (0x00RRGGBB) of the screen pixel at (x, y).
using PixelRule = std::function<uint32_t(int x, int y)>;

testing::AssertionResult RegionMatches(const Region& region, const PixelRule& expected);
// Against a snapshot of the same region taken earlier.
testing::AssertionResult RegionMatches(const Region& region, const std::vector<uint32_t>& expected);

std::vector<uint32_t> Snapshot(const Region& region);
