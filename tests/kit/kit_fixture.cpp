#include "tests/kit/kit_fixture.h"

#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/kit/kit.h"

namespace {

std::string TestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? "kit" : std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

}  // namespace

bool WriteArgbPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian host
    return png_image_write_to_file(&png, path.c_str(), 0, argb.data(), 0, nullptr) != 0;
}

testing::AssertionResult ScreenMatches(const Region& region, const PixelRule& expected) {
    int wrong = 0;
    std::string first;
    std::vector<uint32_t> diff(320 * 240, 0xFF000000u);
    for (int y = region.y; y < region.y + region.h; ++y) {
        for (int x = region.x; x < region.x + region.w; ++x) {
            const uint32_t want = expected(x, y) & 0xFFFFFFu, got = kit::test::Pixel(x, y);
            if (want == got) continue;
            if (wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d) is %06X, expected %06X", x, y, got, want);
                first = text;
            }
            if (x >= 0 && y >= 0 && x < 320 && y < 240) diff[static_cast<size_t>(y) * 320 + x] = 0xFFFF0000u;
        }
    }
    if (wrong == 0) return testing::AssertionSuccess();
    const std::string base = testing::TempDir() + "/" + TestName();
    kit::test::WriteBackScreenPng(base + "-actual.png");
    WriteArgbPng(base + "-diff.png", 320, 240, diff);
    return testing::AssertionFailure() << wrong << " pixels differ; first " << first << " (pictures: " << base
                                       << "-actual.png, -diff.png)";
}

void KitTest::SetUp() {
    std::string pattern = testing::TempDir() + "/kit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    kit::test::EnableTestMode();
    ASSERT_EQ(kit::Init(), 0);
}

void KitTest::TearDown() {
    kit::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string KitTest::PathFor(const std::string& name) const {
    return dir_ + "/" + name;
}

std::string KitTest::MakePng(const std::string& name, int width, int height,
                             const std::vector<uint32_t>& argb) const {
    const std::string path = PathFor(name);
    EXPECT_TRUE(WriteArgbPng(path, width, height, argb)) << path;
    return path;
}

int KitTest::LoadPixels(int width, int height, const std::vector<uint32_t>& argb) {
    static int serial = 0;
    const std::string path = MakePng("pixels-" + std::to_string(++serial) + ".png", width, height, argb);
    const int handle = kit::LoadImage(path.c_str());
    EXPECT_GT(handle, 0) << path;
    return handle;
}
