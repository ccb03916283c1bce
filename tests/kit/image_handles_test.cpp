// Loading pictures and tiles, and the rules on handles: -1, deleted handles and
// every handle after Shutdown are harmless, and no handle is ever given twice.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"

namespace {

// A sheet of 3 x 2 tiles of 4 x 3 pixels; tile t is filled with colour 0x10 * (t + 1).
std::vector<uint32_t> Sheet() {
    // Row-major 12 x 6 pixels. Besides the tile's colour in the red byte, the green byte holds x
    // within the tile and the blue byte y within it, so a drawn pixel shows which tile and which
    // spot it came from. Example: pixel (5, 4) lies in tile (4 / 3) * 3 + 5 / 4 = 4, so it is
    // 0xFF500101.
    std::vector<uint32_t> px(12 * 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x) {
            const int tile = (y / 3) * 3 + x / 4;
            px[static_cast<size_t>(y) * 12 + x] =
                0xFF000000u | static_cast<uint32_t>(0x10 * (tile + 1)) << 16 |
                static_cast<uint32_t>(x % 4) << 8 | static_cast<uint32_t>(y % 3);
        }
    }
    return px;
}

using TileTest = KitTest;

// Five of the six tiles are cut, and tile t is drawn at x = 10 * t, so each sits in its own
// 10-pixel slot with cleared screen between slots.
TEST_F(TileTest, CutsLeftToRightThenTopToBottom) {
    const std::string path = MakePng("sheet.png", 12, 6, Sheet());
    int handles[5] = {};
    ASSERT_EQ(kit::LoadTiledImage(path.c_str(), 5, 3, 2, 4, 3, handles), 0);
    kit::test::ClearBackScreen(0);
    for (int t = 0; t < 5; ++t) {
        int w = 0, h = 0;
        ASSERT_EQ(kit::GetImageSize(handles[t], &w, &h), 0);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 3);
        kit::DrawImage(10 * t, 0, handles[t], true);
    }
    // Example: x = 33 gives t = 3 and ix = 3, so red must be 0x40, the first tile of the sheet's
    // second row; that proves the cut runs across the top row before going down. Columns 4 to 9 of
    // each slot and row 3 must stay clear.
    EXPECT_TRUE(RegionMatches({0, 0, 60, 4}, [](int x, int y) -> uint32_t {
        const int t = x / 10, ix = x % 10;
        if (y >= 3 || ix >= 4 || t >= 5) return 0;
        return static_cast<uint32_t>(0x10 * (t + 1)) << 16 | static_cast<uint32_t>(ix) << 8 |
               static_cast<uint32_t>(y);
    }));
    // Only the five tiles count as live images after the load.
    EXPECT_EQ(kit::test::LiveImageCount(), 5);
}

struct BadTiles {
    const char* name;
    bool fileExists;
    int count, xCount, yCount, tileWidth, tileHeight;
};

// Against the 12 x 6 sheet, four tiles of 4 pixels across need 16, three rows of 3 need 9, and 7
// tiles exceed the 3 x 2 grid.
const BadTiles kBadTiles[] = {
    {"MissingFile", false, 2, 2, 1, 4, 3},  {"SheetTooNarrow", true, 4, 4, 1, 4, 3},
    {"SheetTooLow", true, 3, 1, 3, 4, 3},   {"MoreTilesThanGrid", true, 7, 3, 2, 4, 3},
    {"ZeroTileWidth", true, 1, 1, 1, 0, 3}, {"NegativeCount", true, -1, 1, 1, 4, 3},
};

class BadTileTest : public KitTest, public testing::WithParamInterface<BadTiles> {};

TEST_P(BadTileTest, FailsAndLeavesHandlesUntouched) {
    const BadTiles& c = GetParam();
    const std::string path = c.fileExists ? MakePng("sheet.png", 12, 6, Sheet()) : PathFor("none.png");
    // Eight slots hold 77, more slots than any count here, so a write to any of them, even past
    // count, shows. A failed load must also leave no tile live.
    std::vector<int> handles(8, 77);
    EXPECT_EQ(kit::LoadTiledImage(path.c_str(), c.count, c.xCount, c.yCount, c.tileWidth, c.tileHeight,
                                  handles.data()),
              -1);
    EXPECT_EQ(handles, std::vector<int>(8, 77));
    EXPECT_EQ(kit::test::LiveImageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kit, BadTileTest, testing::ValuesIn(kBadTiles),
                         [](const auto& info) { return std::string(info.param.name); });

using LoadTest = KitTest;

TEST_F(LoadTest, UnreadableFilesGiveMinusOne) {
    const std::string garbage = PathFor("garbage.png");
    std::ofstream(garbage) << "not a picture at all";
    // A real PNG cut short in its pixel data.
    std::vector<uint32_t> noise(64 * 64);
    // Varied pixels keep the compressed data large, so cutting the file in half ends it inside the
    // pixel data.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint32_t>(i * 2654435761u);
    const std::string whole = MakePng("whole.png", 64, 64, noise);
    std::ifstream in(whole, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string truncated = PathFor("truncated.png");
    std::ofstream(truncated, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));

    EXPECT_EQ(kit::LoadImage(PathFor("missing.png").c_str()), -1);
    EXPECT_EQ(kit::LoadImage(garbage.c_str()), -1);
    EXPECT_EQ(kit::LoadImage(truncated.c_str()), -1);
    EXPECT_EQ(kit::LoadImage(dir_.c_str()), -1) << "a folder";
    EXPECT_EQ(kit::LoadImage(nullptr), -1);
    EXPECT_GT(kit::LoadImage(whole.c_str()), 0);
    // The failed loads left nothing live; only the whole file's image counts.
    EXPECT_EQ(kit::test::LiveImageCount(), 1);
}

using HandleTest = KitTest;

TEST_F(HandleTest, InvalidAndDeletedHandlesDoNothing) {
    const int image = LoadPixels(1, 1, {0xFFFFFFFF});
    ASSERT_EQ(kit::DeleteImage(image), 0);
    kit::test::ClearBackScreen(0);
    // A handle of 0 is never given, image has been deleted, and image + 1000 was never given. Each
    // call fails, GetImageSize leaves w and h as they were, and nothing is drawn.
    for (int handle : {-1, 0, image, image + 1000}) {
        EXPECT_EQ(kit::DeleteImage(handle), -1) << handle;
        EXPECT_EQ(kit::DrawImage(0, 0, handle, false), -1) << handle;
        EXPECT_EQ(kit::DrawImageStretched(0, 0, 5, 5, handle, false), -1) << handle;
        int w = 9, h = 9;
        EXPECT_EQ(kit::GetImageSize(handle, &w, &h), -1) << handle;
        EXPECT_EQ(w, 9);
    }
    EXPECT_TRUE(RegionMatches(kWholeScreen, [](int, int) { return 0u; }));
    EXPECT_EQ(kit::test::LiveImageCount(), 0);
}

TEST_F(HandleTest, ShutdownFreesEverythingAndLaterCallsAreHarmless) {
    const int a = LoadPixels(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    const int b = kit::MakeImage(4, 4, true);
    // Shutdown runs while b is still the draw target.
    kit::SetDrawTarget(b);
    kit::Shutdown();
    EXPECT_EQ(kit::test::LiveImageCount(), 0);
    // Owners release their handles after the kit has shut down.
    EXPECT_EQ(kit::DeleteImage(a), -1);
    EXPECT_EQ(kit::DeleteImage(b), -1);
    EXPECT_EQ(kit::DrawImage(0, 0, a, true), -1);
    EXPECT_EQ(kit::SetDrawTarget(b), -1);
    EXPECT_EQ(kit::LoadImage(PathFor("pixels-1.png").c_str()), -1);
    EXPECT_EQ(kit::DrawLine(0, 0, 5, 0, 0xFFFFFF, 1), -1);
    ASSERT_EQ(kit::Init(), 0);  // for TearDown, and for the next check
    EXPECT_EQ(kit::DrawImage(0, 0, a, true), -1) << "a stale handle must not name a new image";
}

// There are three sessions of four images each. Half are deleted and half are left for Shutdown.
// All twelve handles must differ, and each must fail to delete at the end.
TEST_F(HandleTest, HandlesAreNeverReusedAcrossSessions) {
    std::set<int> seen;
    for (int session = 0; session < 3; ++session) {
        for (int i = 0; i < 4; ++i) {
            const int handle = kit::MakeImage(1, 1, false);
            ASSERT_GT(handle, 0) << "0 stands for none in the programs";
            EXPECT_TRUE(seen.insert(handle).second) << handle << " given twice";
            if (i % 2 == 0) kit::DeleteImage(handle);
        }
        kit::Shutdown();
        ASSERT_EQ(kit::Init(), 0);
    }
    for (int handle : seen) EXPECT_EQ(kit::DeleteImage(handle), -1) << handle;
}

// This test has no fixture, so the kit is not initialised and each call returns -1.
TEST(BeforeInitTest, ImageCallsFailQuietly) {
    EXPECT_EQ(kit::LoadImage("whatever.png"), -1);
    EXPECT_EQ(kit::MakeImage(4, 4, false), -1);
    EXPECT_EQ(kit::DeleteImage(1), -1);
    EXPECT_EQ(kit::DrawText(0, 0, "a", 0xFFFFFF), -1);
}

}  // namespace
