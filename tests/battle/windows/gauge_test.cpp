// The active-time gauge's fill lines under its frame image.
#include <string>

#include "battle/windows/atb_gauge.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/windows/window_fixture.h"
#include "tests/support/screen_pixels.h"

namespace {

constexpr int kFull = -1;

struct GaugeCase {
    const char* name;
    int value;
    int length;  // pixels of the filling lines, or kFull
};

void PrintTo(const GaugeCase& c, std::ostream* os) {
    *os << c.name;
}

class GaugeTest : public WindowTest, public testing::WithParamInterface<GaugeCase> {};

// Gauge at (250, 178), the first row of the party window: filling lines start
// at x 256, the white one on row 181 over the grey rows 181 to 183; the full
// line is row 181 alone, x 256 to 311. The image's edge column and mark pixel
// lie over everything.
TEST_P(GaugeTest, DrawsTheLinesOfItsValue) {
    const GaugeCase& c = GetParam();
    CAtbGauge gauge;
    gauge.x = 250;
    gauge.y = 178;
    gauge.image = kit::LoadImage(kGaugePath);
    ASSERT_NE(gauge.image, -1);
    gauge.value = c.value;
    gauge.Draw();

    const auto expected = [&](int x, int y) -> uint32_t {
        if (x == 250 && y >= 178 && y < 188) return kGaugeEdge;
        if (x == 280 && y == 181) return kGaugeMark;
        if (c.length == kFull) return y == 181 && x >= 256 && x <= 311 ? kYellow : kSentinel;
        if (x < 256 || x >= 256 + c.length) return kSentinel;
        if (y == 181) return kWhite;
        if (y == 182 || y == 183) return kGray;
        return kSentinel;
    };
    EXPECT_TRUE(RegionMatches({230, 165, 90, 35}, expected));
}

const GaugeCase kGaugeCases[] = {
    {"Value0DrawsNoLine", 0, 0},      {"Value1DrawsNoLine", 1, 0},
    {"Value2DrawsOnePixel", 2, 1},    {"Value3DropsTheHalfPixel", 3, 1},
    {"Value99Draws49Pixels", 99, 49}, {"Value100DrawsTheFullLine", 100, kFull},
    {"Above100IsFull", 250, kFull},   {"NegativeValueDrawsNoLine", -30, 0},
};

INSTANTIATE_TEST_SUITE_P(Windows, GaugeTest, testing::ValuesIn(kGaugeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GaugeOwnership, DestroyingTheGaugeDeletesItsImage) {
    kit::test::EnableTestMode();
    ASSERT_EQ(kit::Init(), 0);
    const int before = kit::test::LiveImageCount();
    {
        CAtbGauge gauge;
        gauge.image = kit::MakeImage(8, 8, true);
        ASSERT_EQ(kit::test::LiveImageCount(), before + 1);
    }
    EXPECT_EQ(kit::test::LiveImageCount(), before);
    { CAtbGauge none; }
    EXPECT_EQ(kit::test::LiveImageCount(), before);
    kit::Shutdown();
}

}  // namespace
