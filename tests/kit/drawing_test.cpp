// Image draws, stretching, lines and draw targets on the back screen, pixel
// for pixel.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"

namespace {

// The screen colour under every blend case, so a clear source must leave exactly this blue.
constexpr uint32_t kBackground = 0x0000FF;

// One source pixel, how it is drawn and the 0xRRGGBB the screen must show there afterwards.
struct BlendCase {
    const char* name;
    uint32_t source;  // 0xAARRGGBB
    bool transparent;
    int bright[3];
    uint32_t expected;
};

// Worked case: at alpha 0x80 (128) over blue, red is (255 * 128 + 127) / 255 = 128 = 0x80 and blue
// is (255 * 127 + 127) / 255 = 127 = 0x7F, giving 0x80007F; TintBeforeBlend gets the same result
// because the red-only tint turns the white source into pure red before the blend. Tint is a
// truncating channel * bright / 255, so 0xFF at 128 gives 0x80 and at 64 gives 0x40.
const BlendCase kBlendCases[] = {
    {"OpaqueSourceCovers", 0xFF102030, true, {255, 255, 255}, 0x102030},
    {"ClearSourceLeavesScreen", 0x00102030, true, {255, 255, 255}, kBackground},
    {"CopyIgnoresAlpha", 0x00102030, false, {255, 255, 255}, 0x102030},
    {"HalfAlphaMixesRounded", 0x80FF0000, true, {255, 255, 255}, 0x80007F},
    {"RedTintKeepsOnlyRed", 0xFF8040C0, true, {255, 0, 0}, 0x800000},
    {"TintScalesEachChannel", 0xFFFFFFFF, false, {128, 255, 64}, 0x80FF40},
    {"TintBeforeBlend", 0x80FFFFFF, true, {255, 0, 0}, 0x80007F},
};

class BlendTest : public KitTest, public testing::WithParamInterface<BlendCase> {};

// Only (5, 7) may change. The 12 x 12 region also checks that its neighbours stay blue, and
// brightness is put back to full once the draw is done.
TEST_P(BlendTest, OnePixelOverBlue) {
    const BlendCase& c = GetParam();
    const int image = LoadPixels(1, 1, {c.source});
    kit::test::ClearBackScreen(kBackground);
    kit::SetDrawBrightness(c.bright[0], c.bright[1], c.bright[2]);
    ASSERT_EQ(kit::DrawImage(5, 7, image, c.transparent), 0);
    kit::SetDrawBrightness(255, 255, 255);
    EXPECT_TRUE(RegionMatches({0, 0, 12, 12},
                              [&](int x, int y) { return x == 5 && y == 7 ? c.expected : kBackground; }));
}

INSTANTIATE_TEST_SUITE_P(Kit, BlendTest, testing::ValuesIn(kBlendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 4 x 4 picture whose every pixel tells its own position.
std::vector<uint32_t> Numbered() {
    std::vector<uint32_t> px;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            px.push_back(0xFF000000u | (0x10 * (x + 1)) << 16 | (0x10 * (y + 1)) << 8);
    }
    return px;
}

// The same colour as Numbered without the alpha byte, because that is how Pixel reads the screen
// back.
uint32_t NumberedAt(int x, int y) {
    return static_cast<uint32_t>((0x10 * (x + 1)) << 16 | (0x10 * (y + 1)) << 8);
}

// Where the 4 x 4 picture's top-left corner goes. A position may be partly or wholly off the
// screen.
struct ClipCase {
    const char* name;
    int x;
    int y;
};

// FullyOutside starts one column past the right edge. FarNegative is so far left that no column of
// the picture reaches the screen.
const ClipCase kClipCases[] = {
    {"TopLeftCorner", -2, -3}, {"BottomRightCorner", 318, 237}, {"LeftEdge", -3, 100},
    {"FullyOutside", 320, 5},  {"FarNegative", INT_MIN / 2, 0},
};

class ClipTest : public KitTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(ClipTest, DrawsOnlyTheVisiblePart) {
    const ClipCase& c = GetParam();
    const int image = LoadPixels(4, 4, Numbered());
    kit::test::ClearBackScreen(0);
    ASSERT_EQ(kit::DrawImage(c.x, c.y, image, true), 0);
    // The offset into the picture is taken in long long, so the test's own subtraction stays in
    // range for any position.
    EXPECT_TRUE(RegionMatches(kWholeScreen, [&](int x, int y) -> uint32_t {
        const long long ix = static_cast<long long>(x) - c.x, iy = static_cast<long long>(y) - c.y;
        return ix >= 0 && ix < 4 && iy >= 0 && iy < 4 ? NumberedAt(static_cast<int>(ix), static_cast<int>(iy))
                                                      : 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(Kit, ClipTest, testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

using StretchTest = KitTest;

// Destination column dx samples source column (2dx + 1) * 3 / 14: dx 0 to 6 give 0, 0, 1, 1, 1, 2,
// 2. The single source row fills both destination rows.
TEST_F(StretchTest, NearestSourcePixelByCentre) {
    // Three columns into seven: each destination column samples at its centre.
    const int image = LoadPixels(3, 1, {0xFF110000, 0xFF220000, 0xFF330000});
    kit::test::ClearBackScreen(0);
    ASSERT_EQ(kit::DrawImageStretched(10, 20, 17, 22, image, false), 0);
    const uint32_t columns[7] = {0x110000, 0x110000, 0x220000, 0x220000, 0x220000, 0x330000, 0x330000};
    EXPECT_TRUE(RegionMatches({0, 15, 30, 10}, [&](int x, int y) -> uint32_t {
        return x >= 10 && x < 17 && y >= 20 && y < 22 ? columns[x - 10] : 0;
    }));
}

// The target is 4 x 4, the same size as the source, so the scale is 1. Only columns 318 and 319
// and rows 0 and 1 land on the screen, showing source (x - 318, y + 2).
TEST_F(StretchTest, ShrinksAndClipsAtTheScreenEdge) {
    const int image = LoadPixels(4, 4, Numbered());
    kit::test::ClearBackScreen(0);
    ASSERT_EQ(kit::DrawImageStretched(318, -2, 322, 2, image, true), 0);
    EXPECT_TRUE(RegionMatches(kWholeScreen, [&](int x, int y) -> uint32_t {
        return x >= 318 && y < 2 ? NumberedAt(x - 318, y + 2) : 0;
    }));
}

// The first rectangle has zero width and the second has right below left. Neither may touch a
// pixel, whatever the calls return.
TEST_F(StretchTest, EmptyOrInvertedRectangleDrawsNothing) {
    const int image = LoadPixels(4, 4, Numbered());
    kit::test::ClearBackScreen(0);
    kit::DrawImageStretched(10, 10, 10, 20, image, false);
    kit::DrawImageStretched(30, 30, 20, 40, image, false);
    EXPECT_TRUE(RegionMatches(kWholeScreen, [](int, int) { return 0u; }));
}

// The white pixel stretched to 2 x 2 under a red-only tint must come out pure red, the same as a
// plain draw.
TEST_F(StretchTest, BrightnessAppliesToStretchedDraws) {
    const int image = LoadPixels(1, 1, {0xFFFFFFFF});
    kit::test::ClearBackScreen(0);
    kit::SetDrawBrightness(255, 0, 0);
    kit::DrawImageStretched(0, 0, 2, 2, image, true);
    kit::SetDrawBrightness(255, 255, 255);
    EXPECT_TRUE(RegionMatches({0, 0, 4, 4}, [](int x, int y) { return x < 2 && y < 2 ? 0xFF0000u : 0u; }));
}

// A line from (x1, y1) to (x2, y2) with the given thickness, and the one rectangle it must fill.
struct LineCase {
    const char* name;
    int x1, y1, x2, y2, thickness;
    Region covered;  // exactly the pixels the line must set
};

// The cases show the rules. The end point is left out, so 10 to 20 covers 10 to 19 and leftward 20
// to 10 covers 11 to 20. A thickness t covers rows y - t / 2 to y - t / 2 + t - 1, so 3 gives 49
// to 51 and 8 gives 46 to 53. A thickness of 0 or INT_MIN counts as 1. Lines whose widening would
// pass an int limit draw nothing visible.
const LineCase kLineCases[] = {
    {"HorizontalThin", 10, 50, 20, 50, 1, {10, 50, 10, 1}},
    {"HorizontalThree", 10, 50, 20, 50, 3, {10, 49, 10, 3}},
    {"HorizontalEight", 10, 50, 20, 50, 8, {10, 46, 10, 8}},
    {"HorizontalLeftward", 20, 50, 10, 50, 1, {11, 50, 10, 1}},
    {"VerticalThree", 40, 10, 40, 15, 3, {39, 10, 3, 5}},
    {"VerticalEight", 40, 10, 40, 15, 8, {36, 10, 8, 5}},
    {"ZeroLengthDrawsNothing", 30, 30, 30, 30, 3, {30, 30, 0, 0}},
    {"ThicknessZeroIsOne", 10, 50, 12, 50, 0, {10, 50, 2, 1}},
    {"TopEdgeEightThick", 0, 0, 320, 0, 8, {0, 0, 320, 4}},
    {"BottomEdgeThree", -5, 239, 400, 239, 3, {0, 238, 320, 2}},
    {"IntLimits", INT_MIN, 120, INT_MAX, 120, 1, {0, 120, 320, 1}},
    {"LeftOfScreen", -40, 100, -1, 100, 8, {0, 0, 0, 0}},
    {"VerticalAcrossIntLimitsThree", 160, INT_MIN, 160, INT_MAX, 3, {159, 0, 3, 240}},
    {"VerticalAcrossIntLimitsTwo", 0, INT_MAX, 0, INT_MIN, 2, {0, 0, 1, 240}},
    {"AtIntMaxRowEight", INT_MIN, INT_MAX, INT_MAX, INT_MAX, 8, {0, 0, 0, 0}},
    {"AtIntMinRowEight", INT_MAX, INT_MIN, INT_MIN, INT_MIN, 8, {0, 0, 0, 0}},
    {"AtIntMaxColumnThree", INT_MAX, 0, INT_MAX, 240, 3, {0, 0, 0, 0}},
    {"NearIntMinRowThree", 0, INT_MIN + 1, 320, INT_MIN + 1, 3, {0, 0, 0, 0}},
    {"ThicknessIntMaxCoversTheScreen", 0, 120, 320, 120, INT_MAX, {0, 0, 320, 240}},
    {"ThicknessIntMaxAtIntMaxRow", 0, INT_MAX, 320, INT_MAX, INT_MAX, {0, 0, 0, 0}},
    {"ThicknessIntMaxAtIntMinColumn", INT_MIN, 0, INT_MIN, 240, INT_MAX, {0, 0, 0, 0}},
    {"ThicknessIntMinIsOne", 10, 50, 12, 50, INT_MIN, {10, 50, 2, 1}},
};

class LineTest : public KitTest, public testing::WithParamInterface<LineCase> {};

// Every pixel of the screen is checked: the covered rectangle is 0xABCDEF and all else stays
// black.
TEST_P(LineTest, CoversExactlyItsRows) {
    const LineCase& c = GetParam();
    kit::test::ClearBackScreen(0);
    ASSERT_EQ(kit::DrawLine(c.x1, c.y1, c.x2, c.y2, 0xABCDEF, c.thickness), 0);
    const Region r = c.covered;
    EXPECT_TRUE(RegionMatches(kWholeScreen, [&](int x, int y) -> uint32_t {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h ? 0xABCDEF : 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(Kit, LineTest, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

using DiagonalLineTest = KitTest;

// For the thick line, x 12 has the ideal row 0.5 and gets centre 0 (7 / 8). x 13 gets 9 / 8 = 1,
// and x 17 gets 17 / 8 = 2. Rows centre - 1 to centre + 1 are set, and row -1 lies off the screen.
TEST_F(DiagonalLineTest, StepsOnePixelPerColumnAndWidensVertically) {
    kit::test::ClearBackScreen(0);
    kit::DrawLine(0, 0, 4, 4, 0xFFFFFF, 1);
    kit::DrawLine(10, 0, 18, 2, 0x00FF00, 3);
    EXPECT_TRUE(RegionMatches({0, 0, 24, 8}, [](int x, int y) -> uint32_t {
        if (x < 4 && x == y) return 0xFFFFFF;
        if (x >= 10 && x < 18) {
            // The ideal row (x - 10) / 4 rounded to nearest, ties towards the start.
            const int centre = ((x - 10) * 2 + 3) / 8;
            if (y >= centre - 1 && y <= centre + 1) return 0x00FF00;
        }
        return 0;
    }));
}

// Diagonals over the whole int range, of every thickness: the walk and its
// widening stay in range, and a line wider than the screen fills it without
// visiting every offset. Exactly diagonal, the line's minor coordinate at
// major coordinate m is m + offset (main) or -1 - m + offset (anti).
struct DiagonalLimitCase {
    // Which diagonal is drawn (main or anti) and at what thickness.
    const char* name;
    bool anti;
    int thickness;
};

const DiagonalLimitCase kDiagonalLimitCases[] = {
    {"MainThin", false, 1},  {"MainTwo", false, 2},          {"MainThree", false, 3},
    {"MainEight", false, 8}, {"MainIntMax", false, INT_MAX}, {"AntiThin", true, 1},
    {"AntiEight", true, 8},  {"AntiIntMax", true, INT_MAX},
};

class DiagonalLimitTest : public KitTest, public testing::WithParamInterface<DiagonalLimitCase> {};

// With thickness 8 the offsets run from -4 to 3. With INT_MAX, lo is -1073741823 and hi is
// 1073741823, far past the screen's offsets (-319 to 239 for main), so every pixel is set.
TEST_P(DiagonalLimitTest, CoversItsOffsetsOnly) {
    const DiagonalLimitCase& c = GetParam();
    kit::test::ClearBackScreen(0);
    if (c.anti) {
        ASSERT_EQ(kit::DrawLine(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 0xABCDEF, c.thickness), 0);
    } else {
        ASSERT_EQ(kit::DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xABCDEF, c.thickness), 0);
    }
    // Taken in long long, because lo + INT_MAX - 1 could not be held in an int when lo is
    // negative.
    const long long lo = -(c.thickness / 2), hi = lo + c.thickness - 1;
    EXPECT_TRUE(RegionMatches(kWholeScreen, [&](int x, int y) -> uint32_t {
        const long long offset = c.anti ? y + 1LL + x : static_cast<long long>(y) - x;
        return offset >= lo && offset <= hi ? 0xABCDEF : 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(Kit, DiagonalLimitTest, testing::ValuesIn(kDiagonalLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures at and near both int32 limits, drawn plain, with transparency and
// stretched, each twice (the second draw goes through the draw cache where it
// keeps one): no clipping sum may overflow (the sanitizer build reports any),
// and exactly the part on the screen is drawn.
enum class DrawKind { Plain, Transparent, Stretched };

// A draw's kind, its top-left corner and, for stretched draws only, its bottom-right corner.
struct LimitDrawCase {
    const char* name;
    DrawKind kind;
    int x1, y1;
    int x2, y2;  // stretched draws only; plain ones cover 4 x 4
};

const LimitDrawCase kLimitDrawCases[] = {
    {"PlainAtIntMax", DrawKind::Plain, INT_MAX, INT_MAX, 0, 0},
    {"PlainAtIntMin", DrawKind::Plain, INT_MIN, INT_MIN, 0, 0},
    {"PlainRightOfScreenAtIntMax", DrawKind::Plain, INT_MAX, 100, 0, 0},
    {"PlainBelowScreenAtIntMax", DrawKind::Plain, 100, INT_MAX, 0, 0},
    {"PlainNearIntMax", DrawKind::Plain, INT_MAX - 3, INT_MAX - 1, 0, 0},
    {"PlainNearIntMin", DrawKind::Plain, INT_MIN + 1, INT_MIN + 3, 0, 0},
    {"PlainMixedLimits", DrawKind::Plain, INT_MIN, INT_MAX, 0, 0},
    {"TransparentAtIntMax", DrawKind::Transparent, INT_MAX, INT_MAX, 0, 0},
    {"TransparentAtIntMin", DrawKind::Transparent, INT_MIN, INT_MIN, 0, 0},
    {"TransparentNearIntMax", DrawKind::Transparent, INT_MAX - 2, 5, 0, 0},
    {"TransparentNearIntMin", DrawKind::Transparent, 5, INT_MIN + 2, 0, 0},
    {"TransparentMixedLimits", DrawKind::Transparent, INT_MAX, INT_MIN, 0, 0},
    {"StretchedOverTheWholeRange", DrawKind::Stretched, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"StretchedFromIntMinOntoTheLeftColumns", DrawKind::Stretched, INT_MIN, 0, 2, 4},
    {"StretchedUpToIntMaxFromTheRightColumns", DrawKind::Stretched, 318, 236, INT_MAX, INT_MAX},
    {"StretchedNearIntMax", DrawKind::Stretched, INT_MAX - 4, INT_MAX - 4, INT_MAX, INT_MAX},
    {"StretchedNearIntMin", DrawKind::Stretched, INT_MIN, INT_MIN, INT_MIN + 4, INT_MIN + 4},
    {"StretchedSmallAtMixedLimits", DrawKind::Stretched, INT_MAX - 4, INT_MIN, INT_MAX, INT_MIN + 4},
};

class LimitDrawTest : public KitTest, public testing::WithParamInterface<LimitDrawCase> {};

// Worked case: StretchedOverTheWholeRange has a width of INT_MAX - INT_MIN = 2^32 - 1. For every
// screen x the sample ((x - left) * 2 + 1) * 4 / (2 * width) comes out as 2, so the whole screen
// shows NumberedAt(2, 2) = 0x303000.
TEST_P(LimitDrawTest, DrawsOnlyTheVisiblePart) {
    const LimitDrawCase& c = GetParam();
    const int image = LoadPixels(4, 4, Numbered());
    kit::test::ClearBackScreen(0);
    for (int draw = 0; draw < 2; ++draw) {
        if (c.kind == DrawKind::Stretched) {
            ASSERT_EQ(kit::DrawImageStretched(c.x1, c.y1, c.x2, c.y2, image, true), 0);
        } else {
            ASSERT_EQ(kit::DrawImage(c.x1, c.y1, image, c.kind == DrawKind::Transparent), 0);
        }
    }
    const bool stretched = c.kind == DrawKind::Stretched;
    const long long left = c.x1, top = c.y1;
    // Stretched extents are taken in long long, because c.x2 - c.x1 can reach 2^32 - 1.
    const long long width = stretched ? c.x2 - left : 4, height = stretched ? c.y2 - top : 4;
    EXPECT_TRUE(RegionMatches(kWholeScreen, [&](int x, int y) -> uint32_t {
        if (x < left || x >= left + width || y < top || y >= top + height) return 0;
        // Each pixel shows the source pixel under its centre.
        return NumberedAt(static_cast<int>(((x - left) * 2 + 1) * 4 / (2 * width)),
                          static_cast<int>(((y - top) * 2 + 1) * 4 / (2 * height)));
    }));
}

INSTANTIATE_TEST_SUITE_P(Kit, LimitDrawTest, testing::ValuesIn(kLimitDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

using DrawTargetTest = KitTest;

// The canvas has no alpha, so drawing it with transparency still covers the blue: its black pixels
// show inside the 8 x 8 square, and row 2 of the canvas is green at screen row 102.
TEST_F(DrawTargetTest, DrawsIntoMadeImageThenOntoScreen) {
    const int canvas = kit::MakeImage(8, 8, false);
    ASSERT_GT(canvas, 0);
    ASSERT_EQ(kit::SetDrawTarget(canvas), 0);
    kit::DrawLine(0, 2, 8, 2, 0x00FF00, 1);
    ASSERT_EQ(kit::SetDrawTarget(kit::kBackScreen), 0);
    kit::test::ClearBackScreen(0x0000FF);
    kit::DrawImage(100, 100, canvas, true);
    EXPECT_TRUE(RegionMatches({96, 96, 16, 16}, [](int x, int y) -> uint32_t {
        if (x < 100 || x >= 108 || y < 100 || y >= 108) return 0x0000FF;
        return y == 102 ? 0x00FF00 : 0x000000;  // made images start black
    }));
}

// An image made with alpha is fully clear at first, so drawing it with transparency leaves the
// screen colour everywhere.
TEST_F(DrawTargetTest, MadeImageWithAlphaStartsTransparent) {
    const int canvas = kit::MakeImage(8, 8, true);
    kit::test::ClearBackScreen(0x123456);
    kit::DrawImage(0, 0, canvas, true);
    EXPECT_TRUE(RegionMatches({0, 0, 10, 10}, [](int, int) { return 0x123456u; }));
}

// A loaded image and the handle -1 are both refused as targets, and drawing the current target
// onto itself fails. After DeleteImage, the next line sets pixel (0, 0) of the back screen.
TEST_F(DrawTargetTest, OnlyMadeImagesOrTheScreenCanBeTargets) {
    const int loaded = LoadPixels(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    EXPECT_EQ(kit::SetDrawTarget(loaded), -1);
    EXPECT_EQ(kit::SetDrawTarget(-1), -1);
    const int canvas = kit::MakeImage(4, 4, false);
    ASSERT_EQ(kit::SetDrawTarget(canvas), 0);
    EXPECT_EQ(kit::DrawImage(0, 0, canvas, false), -1) << "an image cannot be drawn onto itself";
    kit::DeleteImage(canvas);
    // With its target gone, drawing lands on the back screen again.
    kit::test::ClearBackScreen(0);
    kit::DrawLine(0, 0, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(kit::test::Pixel(0, 0), 0xFFFFFFu);
}

// The colour of line k is blue 8k (up to 232 for k 29). Row y lies on line (y + 4) / 8, so rows 0
// to 3 stay black and rows 4 to 11 get blue 8.
TEST_F(DrawTargetTest, GradientOfEightPixelLinesFillsAWindowBackground) {
    const int canvas = kit::MakeImage(320, 240, false);
    kit::SetDrawTarget(canvas);
    for (int k = 0; k < 30; ++k) kit::DrawLine(0, 8 * k, 320, 8 * k, kit::MakeColor(0, 0, 8 * k), 8);
    kit::SetDrawTarget(kit::kBackScreen);
    kit::DrawImage(0, 0, canvas, false);
    // Line k covers rows 8k - 4 to 8k + 3, so the last four rows keep the black start.
    EXPECT_TRUE(RegionMatches(kWholeScreen, [](int, int y) -> uint32_t {
        return y >= 236 ? 0u : static_cast<uint32_t>(8 * ((y + 4) / 8));
    }));
}

// Whole rows of mixed coverage, clipped at the top left, drawn plain and
// stretched, at full and reduced brightness: full brightness on the back
// screen takes faster ways through the rows (runs of eight at a time) than a
// tinted draw does, and all must give the per-pixel rule.
struct SpanCase {
    const char* name;
    bool stretched;
    bool transparent;
    int bright[3];
};

const SpanCase kSpanCases[] = {
    {"PlainBlendFull", false, true, {255, 255, 255}},    {"PlainBlendTinted", false, true, {200, 255, 90}},
    {"PlainCopyFull", false, false, {255, 255, 255}},    {"PlainCopyTinted", false, false, {255, 0, 255}},
    {"StretchedBlendFull", true, true, {255, 255, 255}}, {"StretchedBlendTinted", true, true, {128, 64, 255}},
    {"StretchedCopyFull", true, false, {255, 255, 255}},
};

// 21 x 5, colours by position. Columns 9 to 16 hold only clear and fully
// covering pixels; the others mix in partial coverage. Drawn one column left
// of the screen, the visible rows split into two runs of eight and a rest.
constexpr int kSpanWidth = 21;
constexpr int kSpanHeight = 5;

// Checkerboard alpha in columns 9 to 16, and the six-entry cycle with partial values elsewhere.
// Over 21 x 5 the channels stay in range: red runs 3 to 223, green 7 to 207 and blue 230 down to
// 6, so no channel spills into its neighbour.
uint32_t SpanSource(int x, int y) {
    static const uint32_t kAlpha[6] = {0x00, 0xFF, 0x40, 0xFF, 0xC8, 0x01};
    const uint32_t alpha = x >= 9 && x <= 16 ? ((x + y) % 2 == 0 ? 0xFF : 0x00) : kAlpha[(x + y) % 6];
    return alpha << 24 | static_cast<uint32_t>(11 * x + 3) << 16 | static_cast<uint32_t>(50 * y + 7) << 8 |
           static_cast<uint32_t>(230 - 9 * x - 11 * y);
}

// A background that differs per pixel, so a blend that picks the wrong screen pixel to mix with
// shows.
uint32_t SpanBackground(int x, int y) {
    return static_cast<uint32_t>((7 * x) & 0xFF) << 16 | static_cast<uint32_t>((5 * y) & 0xFF) << 8 | 0x33;
}

// The tint truncates and the blend rounds. For example, red 0x80 at alpha 0x40 over 0 gives (128 *
// 64 + 127) / 255 = 32.
uint32_t SpanExpected(const SpanCase& c, uint32_t source, uint32_t under) {
    const uint32_t alpha = c.transparent ? source >> 24 : 255;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        const uint32_t s = ((source >> shift) & 0xFF) * static_cast<uint32_t>(c.bright[k]) / 255;
        const uint32_t d = (under >> shift) & 0xFF;
        out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

class SpanTest : public KitTest, public testing::WithParamInterface<SpanCase> {};

// The background is drawn as a copy first, so the screen holds SpanBackground exactly before the
// tinted draw.
TEST_P(SpanTest, EveryPixelFollowsTheBlendRule) {
    const SpanCase& c = GetParam();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kSpanHeight; ++y) {
        for (int x = 0; x < kSpanWidth; ++x) pixels.push_back(SpanSource(x, y));
    }
    const int image = LoadPixels(kSpanWidth, kSpanHeight, pixels);
    std::vector<uint32_t> under;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) under.push_back(0xFF000000u | SpanBackground(x, y));
    }
    ASSERT_EQ(kit::DrawImage(0, 0, LoadPixels(320, 240, under), false), 0);
    kit::SetDrawBrightness(c.bright[0], c.bright[1], c.bright[2]);
    // Doubled when stretched: destination (x, y) samples source (x / 2, y / 2).
    const int scale = c.stretched ? 2 : 1;
    // Plain draws go to (-1, -2), which leaves source columns 1 to 20 and rows 2 to 4 visible.
    // Stretched draws go to (-2, -4) at double size.
    const int left = -1 * scale, top = -2 * scale;
    if (c.stretched) {
        ASSERT_EQ(kit::DrawImageStretched(left, top, left + 2 * kSpanWidth, top + 2 * kSpanHeight, image,
                                          c.transparent),
                  0);
    } else {
        ASSERT_EQ(kit::DrawImage(left, top, image, c.transparent), 0);
    }
    kit::SetDrawBrightness(255, 255, 255);
    // The 48 x 12 region covers the visible part and a margin of untouched background. (x - left)
    // is never negative here, so the integer division gives the right source pixel.
    EXPECT_TRUE(RegionMatches({0, 0, 48, 12}, [&](int x, int y) -> uint32_t {
        const int sx = (x - left) / scale, sy = (y - top) / scale;
        if (sx >= kSpanWidth || sy >= kSpanHeight) return SpanBackground(x, y);
        return SpanExpected(c, SpanSource(sx, sy), SpanBackground(x, y));
    }));
}

INSTANTIATE_TEST_SUITE_P(Kit, SpanTest, testing::ValuesIn(kSpanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs without the kit fixture. Each channel is clamped to 0 to 255 and then packed as 0xRRGGBB,
// so -5 gives 0 and 300 gives 0xFF.
TEST(MakeColorTest, PacksAndClampsBeforeInit) {
    EXPECT_EQ(kit::MakeColor(255, 255, 96), 0xFFFF60);
    EXPECT_EQ(kit::MakeColor(210, 210, 210), 0xD2D2D2);
    EXPECT_EQ(kit::MakeColor(-5, 300, 1), 0x00FF01);
}

}  // namespace
