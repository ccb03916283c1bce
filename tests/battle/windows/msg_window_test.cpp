// Message windows: text placement, SetText's byte cuts, and the information
// window's size-14 line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/windows/cp932_cut.h"
#include "battle/windows/info_window.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/windows/window_fixture.h"
#include "tests/support/screen_pixels.h"

namespace {

// One kanji plus its terminator takes 3 bytes only when the literals are two-byte cp932, and every
// byte count below depends on that.
static_assert(sizeof("勝") == 3, "the test's literals must be cp932");

// Width in pixels of the whole string in the font size in force, measured over an explicit byte
// count.
int Width(const std::string& text) {
    return kit::TextWidth(text.c_str(), static_cast<int>(text.size()));
}

class MsgWindowTest : public WindowTest {};

TEST_F(MsgWindowTest, LinesAreDrawnUnderEachOtherInWhite) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 170, 130, 70));
    window.Draw();
    const std::vector<uint32_t> frameOnly = Snapshot(kWholeScreen);
    ASSERT_EQ(kit::DrawText(10, 178, "One", kWhite), 0);
    kit::DrawText(10, 193, "スライム 2", kWhite);
    kit::DrawText(10, 223, "Four", kWhite);
    const std::vector<uint32_t> expected = Snapshot(kWholeScreen);
    // Proves the texts changed the picture, so a window that drew no text could not pass.
    ASSERT_NE(expected, frameOnly);

    kit::test::ClearBackScreen(kSentinel);
    // The lines are written directly, without going through SetText, so no width or byte cut
    // applies to them.
    std::strcpy(window.lines[0], "One");
    std::strcpy(window.lines[1], "スライム 2");
    std::strcpy(window.lines[3], "Four");
    window.Draw();
    EXPECT_TRUE(RegionMatches(kWholeScreen, expected));
}

// Cp932CutLength(text, length) must return kept: the longest start of at most length bytes that
// ends between whole characters.
struct CutCase {
    const char* name;
    const char* text;
    size_t length;
    size_t kept;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class Cp932CutTest : public testing::TestWithParam<CutCase> {};

TEST_P(Cp932CutTest, KeepsOnlyWholeCharacters) {
    const CutCase& c = GetParam();
    EXPECT_EQ(Cp932CutLength(c.text, c.length), c.kept);
}

// 勝 is 8F 9F and 利 is 97 98: their second bytes lie in the lead byte range,
// so only a walk from the start tells where characters begin.
const CutCase kCutCases[] = {
    {"AsciiCutAnywhere", "ABC", 2, 2},
    {"CutBetweenCharactersKeepsAll", "勝利", 2, 2},
    {"CutAfterLeadByteDropsIt", "勝利", 3, 2},
    {"LeadByteAfterAsciiDropped", "A勝", 2, 1},
    {"SecondByteInLeadRangeIsNotALead", "利し", 3, 2},
    {"HalfWidthKanaIsOneByte", "ｱｲｳ", 2, 2},
    {"UpperLeadRange", "堯A", 1, 0},
    {"UpperLeadRangeWhole", "堯A", 2, 2},
    {"NothingKept", "勝", 0, 0},
    {"WholeTextUntouched", "勝利した", 8, 8},
};

INSTANTIATE_TEST_SUITE_P(Text, Cp932CutTest, testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Text that fits is stored and copied whole into all four lines, and empty text empties every
// line.
TEST_F(MsgWindowTest, TextThatFitsStaysWholeInAllFourLines) {
    CInfoWindow window;
    ASSERT_TRUE(window.Create(20, 5, 280, 25));
    window.SetText("勝利した");
    EXPECT_STREQ(window.text, "勝利した");
    for (const char* line : window.lines) EXPECT_STREQ(line, "勝利した");
    window.SetText("");
    for (const char* line : window.lines) EXPECT_STREQ(line, "");
}

TEST_F(MsgWindowTest, TooWideTextEndsAtTheLastByteThatFits) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 0, 80, 70));
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Width plus the 20-pixel margin is more than 80, so a cut is certain.
    ASSERT_GT(Width(text) + 20, 80);
    window.SetText(text.c_str());
    EXPECT_EQ(window.text, text);
    const std::string line = window.lines[0];
    ASSERT_FALSE(line.empty());
    // The line is a start of the text. It fits with the margin, and one more byte would not fit.
    EXPECT_EQ(text.compare(0, line.size(), line), 0);
    EXPECT_LE(Width(line) + 20, 80);
    EXPECT_GT(Width(text.substr(0, line.size() + 1)) + 20, 80);
    for (const char* other : window.lines) EXPECT_EQ(other, line);
}

// A 20-pixel window leaves no room even for "A", yet one byte is kept: a one-byte first character
// stays even when it does not fit.
TEST_F(MsgWindowTest, TextWhoseFirstTwoBytesDoNotFitKeepsOneByte) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 0, 20, 70));
    window.SetText("AB");
    for (const char* line : window.lines) EXPECT_STREQ(line, "A");
}

// Here the first character has two bytes, and keeping one byte would split it, so the lines stay
// empty.
TEST_F(MsgWindowTest, OneByteOfADoubleByteCharacterIsDroppedNotDrawn) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 0, 20, 70));
    window.SetText("勝利");
    for (const char* line : window.lines) EXPECT_STREQ(line, "");
}

// Every width from nothing to the whole text: each line is the longest
// beginning made of whole characters that fits (at least one byte when the
// text starts with a one-byte character).
TEST_F(MsgWindowTest, CutsFallOnCharacterStartsAtEveryWidth) {
    const std::string text = "AB勝利したｱ!";
    // Byte offsets where characters begin: A at 0, B at 1, the four kanji at 2, 4, 6 and 8, the
    // kana at 10 and ! at 11, with 12 as the end.
    const std::vector<size_t> starts = {0, 1, 2, 4, 6, 8, 10, 11, 12};
    CMsgWindow window;
    for (int width = 20; width <= Width(text) + 24; ++width) {
        ASSERT_TRUE(window.Create(0, 0, width, 70));
        window.SetText(text.c_str());
        const std::string line = window.lines[0];
        SCOPED_TRACE("width " + std::to_string(width) + ", kept " + std::to_string(line.size()));
        EXPECT_EQ(text.compare(0, line.size(), line), 0);
        auto at = std::find(starts.begin(), starts.end(), line.size());
        ASSERT_NE(at, starts.end()) << "cut inside a character";
        // A one-byte line may be the kept byte that does not fit, so only longer lines must fit.
        if (line.size() > 1) {
            EXPECT_LE(Width(line) + 20, width);
        }
        if (line.size() < text.size()) {
            // *(at + 1) is the next character start, so adding the next whole character must
            // overflow. That proves the cut is the longest one.
            EXPECT_GT(Width(text.substr(0, *(at + 1))) + 20, width);
        }
        for (const char* other : window.lines) EXPECT_EQ(other, line);
    }
}

// 600 letters keep 480 bytes. After 479 letters, the two-byte character would end at byte 481, so
// it is dropped and 479 remain.
TEST_F(MsgWindowTest, TextIsKeptToFourHundredEightyBytesOfWholeCharacters) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 0, 320, 70));
    const std::string ascii(600, 'A');
    window.SetText(ascii.c_str());
    EXPECT_EQ(std::strlen(window.text), 480u);
    const std::string split = std::string(479, 'A') + "勝";
    window.SetText(split.c_str());
    EXPECT_EQ(std::string(window.text), std::string(479, 'A'));
}

// SetText measures in the size set at the moment it is called. Size 14 is wider, so fewer bytes
// fit into 100 pixels.
TEST_F(MsgWindowTest, TextIsMeasuredInTheFontInForceWhenSet) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 0, 100, 70));
    const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    window.SetText(text);
    const std::string at11 = window.lines[0];
    kit::SetFontSize(14);
    window.SetText(text);
    const std::string at14 = window.lines[0];
    kit::SetFontSize(11);
    EXPECT_GT(at11.size(), at14.size());
}

class InfoWindowTest : public WindowTest {};

TEST_F(InfoWindowTest, FirstLineInSize14AndSize11Afterwards) {
    const char* text = "勝利した";
    const int width11 = kit::TextWidth(text, static_cast<int>(std::strlen(text)));

    // Reference: the frame, then the line drawn in size 14 by hand.
    CInfoWindow window;
    ASSERT_TRUE(window.Create(20, 5, 280, 25));
    window.Draw();
    kit::SetFontSize(14);
    const int width14 = kit::TextWidth(text, static_cast<int>(std::strlen(text)));
    kit::DrawText(30, 10, text, kWhite);
    kit::SetFontSize(11);
    // The two sizes must differ, or the test could not tell them apart.
    ASSERT_GT(width14, width11);
    kit::DrawText(40, 60, text, kWhite);
    const std::vector<uint32_t> expected = Snapshot(kWholeScreen);

    kit::test::ClearBackScreen(kSentinel);
    window.SetText(text);
    window.Draw();
    // Font size 11 again for what follows, and lines 1 to 3 never drawn.
    EXPECT_EQ(kit::TextWidth(text, static_cast<int>(std::strlen(text))), width11);
    kit::DrawText(40, 60, text, kWhite);
    EXPECT_TRUE(RegionMatches(kWholeScreen, expected));
}

}  // namespace
