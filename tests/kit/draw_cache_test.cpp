// Repeated draws of one image reuse what the kit built for the first ones (a
// stretched copy, the runs of covered pixels): every draw, first or later,
// gives the pixels of the drawing rules, also after the image was drawn into,
// deleted or the kit shut down.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"

namespace {

using Rule = std::function<uint32_t(int x, int y)>;

// Every pixel of the back screen against the rule; names the first misses.
testing::AssertionResult ScreenIs(const Rule& expected) {
    int misses = 0;
    std::string first;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint32_t want = expected(x, y), got = kit::test::Pixel(x, y);
            if (want == got) continue;
            if (++misses <= 5) {
                char line[96];
                std::snprintf(line, sizeof line, "\n  (%d, %d): %06X, expected %06X", x, y, got, want);
                first += line;
            }
        }
    }
    if (misses == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << misses << " pixels differ:" << first;
}

// What a source that the test draws into holds: rows of one colour each, a
// column of another across them, and (with alpha) clear pixels at the left,
// fewer after each round of drawing.
constexpr int kSourceW = 12;
constexpr int kSourceH = 6;
constexpr int kColumn = 7;

int ClearColumns(int generation) {
    return generation == 0 ? 3 : 1;
}

uint32_t RowColour(int y, int generation) {
    return 0x102030u + 0x211100u * static_cast<uint32_t>(y) + 0x000047u * static_cast<uint32_t>(generation);
}

// 0xAARRGGBB of the source after generation rounds of drawing.
uint32_t SourcePixel(int x, int y, bool alpha, int generation) {
    if (x == kColumn) return 0xFFC0FFEEu;
    if (alpha && x < ClearColumns(generation)) return 0;
    return 0xFF000000u | RowColour(y, generation);
}

void PaintSource(int image, bool alpha, int generation) {
    ASSERT_EQ(kit::SetDrawTarget(image), 0);
    for (int y = 0; y < kSourceH; ++y)
        kit::DrawLine(alpha ? ClearColumns(generation) : 0, y, kSourceW, y,
                      static_cast<int>(RowColour(y, generation)), 1);
    kit::DrawLine(kColumn, 0, kColumn, kSourceH, 0xC0FFEE, 1);
    ASSERT_EQ(kit::SetDrawTarget(kit::kBackScreen), 0);
}

uint32_t Background(int x, int y) {
    return static_cast<uint32_t>((3 * x) & 0xFF) << 8 | static_cast<uint32_t>((5 * y) & 0xFF);
}

void PaintBackground(int screenImage) {
    ASSERT_EQ(kit::DrawImage(0, 0, screenImage, false), 0);
}

// The drawing rule of one pixel: tint, then blend by coverage (or copy).
uint32_t Drawn(uint32_t source, uint32_t under, bool transparent, const int bright[3]) {
    const uint32_t alpha = transparent ? source >> 24 : 255;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        const uint32_t s = ((source >> shift) & 0xFF) * static_cast<uint32_t>(bright[k]) / 255;
        const uint32_t d = (under >> shift) & 0xFF;
        out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

struct RepeatCase {
    const char* name;
    bool stretched;
    bool alpha;  // the source has alpha
    bool transparent;
    int bright[3];
    int left, top, width, height;  // where it is drawn (width and height: stretched only)
};

const RepeatCase kRepeatCases[] = {
    {"StretchedCopy", true, false, false, {255, 255, 255}, 20, 30, 50, 17},
    {"StretchedBlendWithClearColumns", true, true, true, {255, 255, 255}, 20, 30, 31, 13},
    {"StretchedTinted", true, false, false, {90, 255, 200}, 20, 30, 25, 25},
    {"StretchedShrunk", true, true, true, {255, 255, 255}, 5, 5, 7, 4},
    {"StretchedClippedTopLeft", true, false, false, {255, 255, 255}, -9, -14, 40, 30},
    {"StretchedClippedBottomRight", true, true, true, {255, 255, 255}, 300, 229, 40, 30},
    {"PlainBlend", false, true, true, {255, 255, 255}, 40, 50, 0, 0},
    {"PlainBlendTinted", false, true, true, {255, 30, 120}, 40, 50, 0, 0},
    {"PlainBlendClippedLeft", false, true, true, {255, 255, 255}, -8, 0, 0, 0},
    {"PlainBlendClippedRight", false, true, true, {255, 255, 255}, 313, 236, 0, 0},
};

class RepeatedDrawTest : public KitTest, public testing::WithParamInterface<RepeatCase> {
protected:
    void SetUp() override {
        KitTest::SetUp();
        std::vector<uint32_t> under;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) under.push_back(0xFF000000u | Background(x, y));
        }
        background_ = LoadPixels(320, 240, under);
    }

    int Draw(int image) const {
        const RepeatCase& c = GetParam();
        kit::SetDrawBrightness(c.bright[0], c.bright[1], c.bright[2]);
        const int result = c.stretched ? kit::DrawImageStretched(c.left, c.top, c.left + c.width,
                                                                 c.top + c.height, image, c.transparent)
                                       : kit::DrawImage(c.left, c.top, image, c.transparent);
        kit::SetDrawBrightness(255, 255, 255);
        return result;
    }

    // Draws the image over the background and checks every pixel around it.
    testing::AssertionResult DrawsAsTheRuleSays(int image, int generation) const {
        const RepeatCase& c = GetParam();
        PaintBackground(background_);
        if (Draw(image) != 0) return testing::AssertionFailure() << "the draw failed";
        const int w = c.stretched ? c.width : kSourceW, h = c.stretched ? c.height : kSourceH;
        return ScreenIs([&](int x, int y) -> uint32_t {
            const int dx = x - c.left, dy = y - c.top;
            if (dx < 0 || dy < 0 || dx >= w || dy >= h) return Background(x, y);
            // Stretched: the source pixel under the destination pixel's centre.
            const int sx = c.stretched ? (2 * dx + 1) * kSourceW / (2 * w) : dx;
            const int sy = c.stretched ? (2 * dy + 1) * kSourceH / (2 * h) : dy;
            return Drawn(SourcePixel(sx, sy, c.alpha, generation), Background(x, y), c.transparent, c.bright);
        });
    }

    int background_ = 0;
};

TEST_P(RepeatedDrawTest, EveryDrawFollowsTheRuleAlsoAfterTheSourceChanges) {
    const RepeatCase& c = GetParam();
    const int source = kit::MakeImage(kSourceW, kSourceH, c.alpha);
    PaintSource(source, c.alpha, 0);
    for (int round = 0; round < 3; ++round) EXPECT_TRUE(DrawsAsTheRuleSays(source, 0)) << "draw " << round;
    EXPECT_GE(kit::test::DrawCacheEntries(), 1) << "repeated draws were drawn from the cache";

    // Drawing into the source makes what was built from it stale.
    PaintSource(source, c.alpha, 1);
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(DrawsAsTheRuleSays(source, 1)) << "draw " << round << " after the source changed";
}

INSTANTIATE_TEST_SUITE_P(Kit, RepeatedDrawTest, testing::ValuesIn(kRepeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DrawCacheTest : public KitTest {
protected:
    static constexpr int kW = 4, kH = 3;

    int Solid(uint32_t argb) { return LoadPixels(kW, kH, std::vector<uint32_t>(kW * kH, argb)); }

    static void DrawTwiceBothWays(int image) {
        for (int i = 0; i < 2; ++i) {
            kit::DrawImageStretched(0, 0, 40, 30, image, false);
            kit::DrawImage(100, 100, image, true);
        }
    }
};

TEST_F(DrawCacheTest, DeletedImageLeavesNothingBehindAndTheNextImageDrawsItself) {
    const int first = Solid(0xFF112233);
    DrawTwiceBothWays(first);
    ASSERT_EQ(kit::test::DrawCacheEntries(), 2);
    ASSERT_EQ(kit::DeleteImage(first), 0);
    EXPECT_EQ(kit::test::DrawCacheEntries(), 0);
    EXPECT_EQ(kit::test::DrawCacheBytes(), 0u);
    EXPECT_EQ(kit::DrawImageStretched(0, 0, 40, 30, first, false), -1);

    const int second = Solid(0xFF445566);
    EXPECT_NE(second, first);
    DrawTwiceBothWays(second);
    EXPECT_TRUE(ScreenIs([](int x, int y) {
        const bool stretched = x < 40 && y < 30, plain = x >= 100 && x < 100 + kW && y >= 100 && y < 100 + kH;
        return stretched || plain ? 0x445566u : 0u;
    }));
}

TEST_F(DrawCacheTest, ShutdownFreesTheCacheAndANewSessionStartsClean) {
    DrawTwiceBothWays(Solid(0xFF112233));
    ASSERT_GT(kit::test::DrawCacheEntries(), 0);
    kit::Shutdown();
    EXPECT_EQ(kit::test::DrawCacheEntries(), 0);
    EXPECT_EQ(kit::test::DrawCacheBytes(), 0u);

    ASSERT_EQ(kit::Init(), 0);
    DrawTwiceBothWays(Solid(0xFF778899));
    EXPECT_TRUE(ScreenIs([](int x, int y) {
        const bool stretched = x < 40 && y < 30, plain = x >= 100 && x < 100 + kW && y >= 100 && y < 100 + kH;
        return stretched || plain ? 0x778899u : 0u;
    }));
}

TEST_F(DrawCacheTest, StaysWithinItsBoundWhateverIsDrawn) {
    // Many sizes of one picture, each drawn twice, far more than the bound
    // of 8 MiB would hold; the last ones drawn are still right.
    const int image = Solid(0xFF203040);
    for (int i = 0; i < 60; ++i) {
        for (int k = 0; k < 2; ++k) kit::DrawImageStretched(0, 0, 320, 200 + i, image, false);
        ASSERT_LE(kit::test::DrawCacheBytes(), size_t{8} << 20) << "after size " << i;
    }
    EXPECT_TRUE(ScreenIs([](int, int) { return 0x203040u; }));
    // Too large to keep at all: drawn directly, every time.
    kit::test::ClearBackScreen(0);
    for (int k = 0; k < 3; ++k) kit::DrawImageStretched(-20000, -20000, 20000, 20000, image, false);
    EXPECT_LE(kit::test::DrawCacheBytes(), size_t{8} << 20);
    EXPECT_TRUE(ScreenIs([](int, int) { return 0x203040u; }));
}

// Glyphs are drawn as runs of ink: clipped at an edge, what remains is the
// same ink as drawn whole, moved.
class TextRunTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_EQ(kit::SetFontFace("ＭＳ ゴシック"), 0);
        kit::SetFontSize(11);
        kit::SetFontSpacing(-1);
    }
};

TEST_F(TextRunTest, ClippedTextIsTheWholeTextMoved) {
    const char* text = "勝利した ABC";
    kit::test::ClearBackScreen(0);
    ASSERT_EQ(kit::DrawText(100, 100, text, 0x40E0A0), 0);
    const std::vector<uint32_t> whole(kit::test::BackScreen(), kit::test::BackScreen() + 320 * 240);
    for (const auto& [x, y] : {std::pair{-13, -4}, {270, 233}, {-40, 120}, {5, -7}}) {
        kit::test::ClearBackScreen(0);
        ASSERT_EQ(kit::DrawText(x, y, text, 0x40E0A0), 0);
        EXPECT_TRUE(ScreenIs([&, x = x, y = y](int px, int py) -> uint32_t {
            const int wx = px - x + 100, wy = py - y + 100;
            return wx < 0 || wy < 0 || wx >= 320 || wy >= 240 ? 0u : whole[wy * 320 + wx];
        })) << "drawn at "
            << x << ", " << y;
    }
}

TEST_F(TextRunTest, InkInAnImageWithAlphaIsOpaque) {
    const int canvas = kit::MakeImage(40, 16, true);
    ASSERT_EQ(kit::SetDrawTarget(canvas), 0);
    ASSERT_EQ(kit::DrawText(-2, 0, "勝A", 0x123456), 0);
    ASSERT_EQ(kit::SetDrawTarget(kit::kBackScreen), 0);
    kit::test::ClearBackScreen(0xFF0000);
    ASSERT_EQ(kit::DrawImage(0, 0, canvas, true), 0);
    int ink = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = kit::test::Pixel(x, y);
            EXPECT_TRUE(p == 0xFF0000u || p == 0x123456u) << "blended ink at " << x << ", " << y;
            ink += p == 0x123456u;
        }
    }
    EXPECT_GT(ink, 10);
}

}  // namespace
