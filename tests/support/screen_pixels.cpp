/*
 * Compares a region of the screen pixel by pixel against a rule or an earlier snapshot.
 * RegionMatches builds a mask of differing pixels and spells out the first five. Only when any
 * pixel differs does it call WriteFailurePictures, which saves the back screen and a diff picture
 * under a stem from FailureStem. The snapshot overload checks the size, then reuses the rule
 * overload with a lambda that reads the vector row by row, the same order Snapshot fills it in.
 */
#include "tests/support/screen_pixels.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/kit/testing/kit_test.h"
#include "tests/support/png_file.h"

namespace {

// Names the pictures after the suite and test; a '/' in parameterized names becomes '_' so the
// name stays one path component.
std::string FailureStem() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "unknown";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    // Counts for the whole process, never reset, so successive mismatches give stems ending -1, -2
    // and so on.
    static int serial = 0;  // several comparisons in one test
    return std::string(OLV_PIXEL_FAILURE_DIR) + "/" + name + "-" + std::to_string(++serial);
}

// Mismatches in red over a dimmed copy of the screen; outside the region dark.
void WriteFailurePictures(const Region& region, const std::vector<bool>& bad) {
    std::filesystem::create_directories(OLV_PIXEL_FAILURE_DIR);
    const std::string stem = FailureStem();
    kit::test::WriteBackScreenPng(stem + "-actual.png");
    std::vector<uint32_t> diff(320 * 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint32_t p = kit::test::Pixel(x, y);
            // A quarter of the channel average, which keeps it dark: white gives 765 / 12 = 63.
            const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 12;
            uint32_t out = 0xFF000000u | grey << 16 | grey << 8 | grey;
            const bool inside =
                x >= region.x && x < region.x + region.w && y >= region.y && y < region.y + region.h;
            if (inside) {
                // Inside the region it is brighter: white gives 63 * 2 + 32 = 158.
                const uint32_t g = grey * 2 + 32;
                out = 0xFF000000u | g << 16 | g << 8 | g;
                // bad is indexed relative to the region's corner, row by row.
                if (bad[(y - region.y) * region.w + (x - region.x)]) out = 0xFFFF0000u;
            }
            diff[y * 320 + x] = out;
        }
    }
    WriteArgbPng(stem + "-diff.png", 320, 240, diff);
    std::fprintf(stderr, "pixel mismatch: see %s-actual.png and %s-diff.png\n", stem.c_str(), stem.c_str());
}

}  // namespace

testing::AssertionResult RegionMatches(const Region& region, const PixelRule& expected) {
    std::vector<bool> bad(static_cast<size_t>(region.w) * region.h);
    int count = 0;
    std::ostringstream first;
    for (int y = region.y; y < region.y + region.h; ++y) {
        for (int x = region.x; x < region.x + region.w; ++x) {
            // The rule's top byte is dropped, so only its RGB part is compared with the screen
            // pixel.
            const uint32_t want = expected(x, y) & 0xFFFFFFu;
            const uint32_t got = kit::test::Pixel(x, y);
            if (got == want) continue;
            bad[(y - region.y) * region.w + (x - region.x)] = true;
            // Every mismatch is counted, but only the first five are named in the message.
            if (++count <= 5) {
                char text[64];
                std::snprintf(text, sizeof text, " (%d,%d) is %06X, want %06X;", x, y, got, want);
                first << text;
            }
        }
    }
    if (count == 0) return testing::AssertionSuccess();
    WriteFailurePictures(region, bad);
    return testing::AssertionFailure() << count << " pixels differ in (" << region.x << "," << region.y
                                       << ") " << region.w << "x" << region.h << ":" << first.str();
}

testing::AssertionResult RegionMatches(const Region& region, const std::vector<uint32_t>& expected) {
    // Guards the lambda below against reading past the end of expected.
    if (expected.size() != static_cast<size_t>(region.w) * region.h) {
        return testing::AssertionFailure() << "snapshot size does not match the region";
    }
    return RegionMatches(region,
                         [&](int x, int y) { return expected[(y - region.y) * region.w + (x - region.x)]; });
}

std::vector<uint32_t> Snapshot(const Region& region) {
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(region.w) * region.h);
    for (int y = region.y; y < region.y + region.h; ++y) {
        // Row by row from the region's top left, the order the snapshot overload of RegionMatches
        // reads back.
        for (int x = region.x; x < region.x + region.w; ++x) out.push_back(kit::test::Pixel(x, y));
    }
    return out;
}
