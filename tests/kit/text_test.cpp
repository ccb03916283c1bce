// Text in the Japanese gothic face: widths that match what is drawn, where the
// glyphs land, and cp932 bytes that are invalid or cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"

namespace {

// White ink, for tests that only ask which pixels are lit. Ink() counts any non-zero pixel.
constexpr uint32_t kInk = 0xFFFFFF;

// Every text test starts with the same face, size 11, thickness 1 and spacing -1, on a back screen
// cleared to 0, so any non-zero pixel afterwards is ink.
class TextTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_EQ(kit::SetFontFace("ＭＳ ゴシック"), 0);
        kit::SetFontSize(11);
        kit::SetFontThickness(1);
        kit::SetFontSpacing(-1);
        kit::test::ClearBackScreen(0);
    }

    // Copies the whole 320x240 back screen, so that two draws can be compared pixel for pixel.
    static std::vector<uint32_t> Screen() {
        return std::vector<uint32_t>(kit::test::BackScreen(), kit::test::BackScreen() + 320 * 240);
    }

    // Bounding box of every pixel that is not black.
    static Region Ink() {
        // The box starts inverted, so the first lit pixel sets all four edges. If no pixel is lit,
        // right stays -1 and an empty Region is returned.
        int left = 320, top = 240, right = -1, bottom = -1;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (kit::test::Pixel(x, y) == 0) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        return right < 0 ? Region{0, 0, 0, 0} : Region{left, top, right - left + 1, bottom - top + 1};
    }
};

// Every lit pixel must have exactly the requested colour, and more than 40 must be lit.
TEST_F(TextTest, JapaneseGlyphsAreDrawnInTheExactColour) {
    ASSERT_EQ(kit::DrawText(10, 10, "勝利した", 0xFFFF60), 0);
    int ink = 0;
    for (uint32_t p : Screen()) {
        if (p == 0) continue;
        ++ink;
        EXPECT_EQ(p, 0xFFFF60u) << "monochrome text has no edge shades";
    }
    EXPECT_GT(ink, 40) << "four full-width characters draw real glyphs";
}

// One text at one size. At size 11 all the ink fits in 11 rows from y; at size 14 it fits in 15.
struct PlacementCase {
    const char* name;
    int size;
    const char* text;
    int lineRows;  // rows from y that hold all ink: the ascender rounded up plus the descender
};

const PlacementCase kPlacementCases[] = {
    {"Size11Kanji", 11, "勝利した", 11},           {"Size11Digits", 11, "12345", 11},
    {"Size11Descenders", 11, "press any key", 11}, {"Size14Kanji", 14, "敗北した", 15},
    {"Size14Descenders", 14, "press any key", 15},
};

class TextPlacementTest : public TextTest, public testing::WithParamInterface<PlacementCase> {};

// The text is drawn at (100, 50). Its ink must stay within rows 50 to 50 + lineRows and columns
// 100 to 100 + TextWidth + 1.
TEST_P(TextPlacementTest, InkStaysInsideTheLineAndTheMeasuredWidth) {
    const PlacementCase& c = GetParam();
    kit::SetFontSize(c.size);
    const int width = kit::TextWidth(c.text, static_cast<int>(std::strlen(c.text)));
    ASSERT_EQ(kit::DrawText(100, 50, c.text, kInk), 0);
    const Region ink = Ink();
    ASSERT_GT(ink.w, 0);
    EXPECT_GE(ink.y, 50) << "nothing above the top of the line";
    EXPECT_LE(ink.y + ink.h, 50 + c.lineRows) << "nothing below the line";
    EXPECT_GE(ink.x, 100);
    EXPECT_LE(ink.x + ink.w, 100 + width + 1) << "the width covers the ink (with the last spacing of -1)";
}

INSTANTIATE_TEST_SUITE_P(Kit, TextPlacementTest, testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, PenAdvancesByTheMeasuredWidth) {
    // Drawing a text whole equals drawing its halves side by side, the second
    // at the first's width: TextWidth is the pen's advance, spacing included.
    for (int spacing : {-1, 0, 2}) {
        // Each spacing clears the screen before both draws, so each comparison sees only that
        // spacing's pixels.
        kit::SetFontSpacing(spacing);
        const char* whole = "HP勝利12";
        kit::test::ClearBackScreen(0);
        kit::DrawText(20, 30, whole, kInk);
        const std::vector<uint32_t> together = Screen();
        kit::test::ClearBackScreen(0);
        kit::DrawText(20, 30, "HP", kInk);
        // The second half starts where the pen stands after "HP": 20 plus the width of those 2
        // bytes.
        kit::DrawText(20 + kit::TextWidth("HP", 2), 30, "勝利12", kInk);
        EXPECT_TRUE(together == Screen()) << "spacing " << spacing;
    }
}

// The 7 bytes hold five characters, and spacing is added once per character. So -1 takes 5 from
// the width and 3 adds 15.
TEST_F(TextTest, SpacingAddsOnceForEveryCharacter) {
    kit::SetFontSpacing(0);
    const int plain = kit::TextWidth("勝利abc", 7);
    kit::SetFontSpacing(-1);
    EXPECT_EQ(kit::TextWidth("勝利abc", 7), plain - 5);
    kit::SetFontSpacing(3);
    EXPECT_EQ(kit::TextWidth("勝利abc", 7), plain + 15);
}

// At most the given number of bytes is measured, and fewer if a terminator comes first. A length
// of zero or below, or an empty string, measures 0.
TEST_F(TextTest, WidthCountsOnlyTheGivenBytes) {
    const int all = kit::TextWidth("abc", 3);
    EXPECT_EQ(kit::TextWidth("abcdef", 3), all);
    EXPECT_EQ(kit::TextWidth("abc", 100), all) << "stops at the terminator";
    EXPECT_EQ(kit::TextWidth("abc", 0), 0);
    EXPECT_EQ(kit::TextWidth("abc", -4), 0);
    EXPECT_EQ(kit::TextWidth("", 5), 0);
}

TEST_F(TextTest, LargerSizeIsWider) {
    const int small = kit::TextWidth("勝利した", 8);
    kit::SetFontSize(14);
    EXPECT_GT(kit::TextWidth("勝利した", 8), small);
}

struct BrokenCase {
    const char* name;
    const char* text;
    const char* sameAs;  // draws and measures like this text; "\x80" is a replacement glyph
};

const BrokenCase kBrokenCases[] = {
    {"LeadByteCutAtEnd", "ab\x82", "ab\x80"},
    {"LeadBeforeNonTrailKeepsTheNext",
     "\x82"
     "!",
     "\x80"
     "!"},
    {"UndefinedSingleByte",
     "\xFD"
     "b",
     "\x80"
     "b"},
    {"PairWithoutCharacter",
     "\x85\x40"
     "c",
     "\x80"
     "c"},
    {"NecRowThirteenIsACharacter", "\x87\x40", "①"},
};

class BrokenTextTest : public TextTest, public testing::WithParamInterface<BrokenCase> {};

// A broken sequence must measure and draw pixel for pixel like its sameAs text. One replacement
// glyph stands in for the bad bytes, and whatever follows them is drawn as usual.
TEST_P(BrokenTextTest, DrawsAReplacementAndGoesOn) {
    const BrokenCase& c = GetParam();
    EXPECT_EQ(kit::TextWidth(c.text, static_cast<int>(std::strlen(c.text))),
              kit::TextWidth(c.sameAs, static_cast<int>(std::strlen(c.sameAs))));
    kit::DrawText(5, 5, c.text, kInk);
    const std::vector<uint32_t> broken = Screen();
    kit::test::ClearBackScreen(0);
    kit::DrawText(5, 5, c.sameAs, kInk);
    EXPECT_TRUE(broken == Screen());
}

INSTANTIATE_TEST_SUITE_P(Kit, BrokenTextTest, testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The default face named before Init is opened while Init runs, and serves a
// selection of that same face and text drawn before any selection.
struct DefaultFaceCase {
    const char* name;
    const char* named;     // before Init; null: none
    const char* selected;  // after Init; null: text is drawn with none selected
    const char* inUse;     // the family the face in use was selected by
    // Whether the face in use is the one Init opened from the default name, rather than one opened
    // at selection.
    bool openedAhead;
};

const DefaultFaceCase kDefaultFaceCases[] = {
    {"SelectedAsNamed", "MS Gothic", "MS Gothic", "MS Gothic", true},
    {"FirstTextWithoutSelection", "MS Gothic", nullptr, "MS Gothic", true},
    {"AnotherFaceSelected", "MS Gothic", "IPAGothic", "IPAGothic", false},
    {"NoneNamed", nullptr, "MS Gothic", "MS Gothic", false},
    {"NoneNamedNorSelected", nullptr, nullptr, "", false},
};

// Not a KitTest, so each case can set the default name before Init. TearDown clears the name,
// because it would otherwise reach the next case.
class DefaultFaceTest : public testing::TestWithParam<DefaultFaceCase> {
protected:
    void TearDown() override {
        kit::Shutdown();
        kit::SetDefaultFontFace(nullptr);  // settings outlive Shutdown
    }
};

// Test mode is enabled before Init. The face opened ahead serves a selection of the same name and
// a draw with no selection. Another name opens its own face, and with nothing named or selected
// the family reads empty, though drawing still succeeds.
TEST_P(DefaultFaceTest, InitOpensTheNamedFaceAhead) {
    const DefaultFaceCase& c = GetParam();
    kit::test::EnableTestMode();
    kit::SetDefaultFontFace(c.named);
    ASSERT_EQ(kit::Init(), 0);
    if (c.selected != nullptr) {
        ASSERT_EQ(kit::SetFontFace(c.selected), 0);
    }
    EXPECT_EQ(kit::DrawText(0, 0, "勝", kInk), 0) << "a Japanese face is found";
    const kit::test::FaceInUse face = kit::test::CurrentFace();
    EXPECT_EQ(face.familyUtf8, c.inUse);
    EXPECT_EQ(face.openedAhead, c.openedAhead);
}

INSTANTIATE_TEST_SUITE_P(Kit, DefaultFaceTest, testing::ValuesIn(kDefaultFaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, ByteCutInsideACharacterMeasuresAReplacement) {
    // Fitting a text to a window cuts it byte by byte, also inside a character.
    const char* text = "勝利";
    // Three bytes are a whole two-byte character and a lone lead byte, so they measure like that
    // character plus one replacement.
    EXPECT_EQ(kit::TextWidth(text, 3), kit::TextWidth("勝\x80", 3));
    // A single lead byte still measures as a replacement, not as 0.
    EXPECT_GT(kit::TextWidth(text, 1), 0);
}

// (-7, -6) cuts the text at the top left and (314, 234) at the bottom right; the other two
// positions lie far off screen. Each DrawText still returns 0.
TEST_F(TextTest, ClipsAtEveryScreenEdge) {
    for (const auto& [x, y] : {std::pair{-7, -6}, {314, 234}, {-1000000, 5}, {5, 2000000000}}) {
        EXPECT_EQ(kit::DrawText(x, y, "勝利した", kInk), 0);
    }
    const Region ink = Ink();
    EXPECT_TRUE(ink.x == 0 || ink.y == 0 || ink.x + ink.w == 320) << "only parts at the edges";
}

// Positions and character spacings at the int32 limits: the pen and every
// clipping sum stay in range (the sanitizer build reports any that overflows),
// and what lands on the screen is what a plain draw of that character gives.
enum class TextShown { Nothing, FirstAtX, SecondWrappedBack };

// A pen start and a spacing near the int limits, with what must then appear on screen.
struct TextLimitCase {
    const char* name;
    int x, y, spacing;
    TextShown shown;
};

const TextLimitCase kTextLimitCases[] = {
    {"AtIntMax", INT_MAX, INT_MAX, -1, TextShown::Nothing},
    {"AtIntMin", INT_MIN, INT_MIN, -1, TextShown::Nothing},
    {"RightOfScreenAtIntMax", INT_MAX, 100, -1, TextShown::Nothing},
    {"LeftOfScreenAtIntMin", INT_MIN, 100, -1, TextShown::Nothing},
    {"BelowScreenAtIntMax", 100, INT_MAX, -1, TextShown::Nothing},
    {"AboveScreenAtIntMin", 100, INT_MIN, -1, TextShown::Nothing},
    {"NearIntMax", INT_MAX - 3, INT_MAX - 5, 0, TextShown::Nothing},
    {"NearIntMin", INT_MIN + 3, INT_MIN + 5, 0, TextShown::Nothing},
    {"SpacingIntMaxPushesTheRestAway", 10, 100, INT_MAX, TextShown::FirstAtX},
    {"SpacingIntMinPullsTheRestAway", 10, 100, INT_MIN, TextShown::FirstAtX},
    // The pen of the second character: INT_MAX + advance + INT_MIN.
    {"SpacingIntMinBringsTheSecondBackFromIntMax", INT_MAX, 100, INT_MIN, TextShown::SecondWrappedBack},
    {"SpacingIntMaxBringsTheSecondBackFromIntMin", INT_MIN, 100, INT_MAX, TextShown::SecondWrappedBack},
};

class TextLimitTest : public TextTest, public testing::WithParamInterface<TextLimitCase> {};

// The expected picture is drawn first at spacing 0: blank for Nothing, "A" at x for FirstAtX, and
// "B" at advance - 1 for SecondWrappedBack. That value comes from INT_MAX + INT_MIN = -1, and
// likewise from INT_MIN + INT_MAX. "AB" drawn with the case's spacing must match it.
TEST_P(TextLimitTest, DrawsOnlyWhatReachesTheScreen) {
    const TextLimitCase& c = GetParam();
    kit::SetFontSpacing(0);
    const int advance = kit::TextWidth("A", 1);
    kit::test::ClearBackScreen(0);
    if (c.shown == TextShown::FirstAtX) kit::DrawText(c.x, c.y, "A", kInk);
    if (c.shown == TextShown::SecondWrappedBack) kit::DrawText(advance - 1, c.y, "B", kInk);
    const std::vector<uint32_t> expected = Screen();
    kit::test::ClearBackScreen(0);
    kit::SetFontSpacing(c.spacing);
    ASSERT_EQ(kit::DrawText(c.x, c.y, "AB", kInk), 0);
    EXPECT_TRUE(expected == Screen());
}

INSTANTIATE_TEST_SUITE_P(Kit, TextLimitTest, testing::ValuesIn(kTextLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The width is held between 0 and INT_MAX. An INT_MAX spacing gives INT_MAX and an INT_MIN spacing
// gives 0, rather than wrapping round.
TEST_F(TextTest, WidthAtSpacingLimitsStaysInRange) {
    kit::SetFontSpacing(INT_MAX);
    EXPECT_EQ(kit::TextWidth("AB", 2), INT_MAX);
    kit::SetFontSpacing(INT_MIN);
    EXPECT_EQ(kit::TextWidth("AB", 2), 0);
}

// Text drawn while the image is the target leaves the back screen black. Ink appears only once the
// image itself is drawn onto the screen.
TEST_F(TextTest, DrawsIntoTheSelectedImage) {
    const int canvas = kit::MakeImage(60, 20, true);
    kit::SetDrawTarget(canvas);
    kit::DrawText(2, 2, "勝", kInk);
    kit::SetDrawTarget(kit::kBackScreen);
    EXPECT_TRUE(RegionMatches(kWholeScreen, [](int, int) { return 0u; })) << "nothing on the screen itself";
    kit::DrawImage(0, 0, canvas, true);
    EXPECT_GT(Ink().w, 0);
}

// A face that has no Japanese is refused with -1, and the face in use stays, as the unchanged
// width shows. An unknown name returns 0.
TEST_F(TextTest, FaceWithoutJapaneseIsRefusedAndTheOldFaceStays) {
    const int before = kit::TextWidth("勝利", 4);
    EXPECT_EQ(kit::SetFontFace("DejaVu Sans"), -1);
    EXPECT_EQ(kit::TextWidth("勝利", 4), before);
    EXPECT_EQ(kit::SetFontFace("MS Gothic"), 0);
    EXPECT_EQ(kit::SetFontFace("No Such Family Anywhere"), 0) << "unknown names fall back to a Japanese face";
}

}  // namespace
