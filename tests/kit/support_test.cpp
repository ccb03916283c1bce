// The kit's inner pieces that need no screen: frame deadlines, key numbers
// and cp932 decoding.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/kit/cp932.h"
#include "platform/kit/frame_pacer.h"
#include "platform/kit/keymap.h"

namespace {

using kit::detail::FramePacer;

// The pacer splits 600 ticks a second into 60 frames, a grid step of 10. A call before the next
// grid point waits for it, so 1024 gives 1030. At 1045 the point 1040 has already passed by only 5
// ticks, so the call returns 1045 at once and the next deadline is still 1050.
TEST(FramePacerTest, DeadlinesLieOnAFixedGrid) {
    FramePacer pacer(600, 60);  // 10 ticks a frame
    EXPECT_EQ(pacer.NextWake(1000), 1010u);
    EXPECT_EQ(pacer.NextWake(1010), 1020u);
    EXPECT_EQ(pacer.NextWake(1024), 1030u) << "a late frame is not pushed back";
    EXPECT_EQ(pacer.NextWake(1045), 1045u) << "behind: no wait, the grid stays";
    EXPECT_EQ(pacer.NextWake(1046), 1050u);
}

// The wake at 0 puts the grid at 10. At 200 the pacer is 190 ticks behind, more than a tenth of
// the 600 ticks a second, so the grid restarts at 200 and the next deadline is 210.
TEST(FramePacerTest, MoreThanATenthBehindRestartsTheGrid) {
    FramePacer pacer(600, 60);
    pacer.NextWake(0);
    EXPECT_EQ(pacer.NextWake(200), 200u);
    EXPECT_EQ(pacer.NextWake(201), 210u);
}

// A frame here lasts 16666666.67 ticks. Truncating each step would end 60 frames 40 ticks short of
// a second, so the pacer has to carry the remainder from frame to frame.
TEST(FramePacerTest, SixtyFramesTakeExactlyOneSecond) {
    FramePacer pacer(1000000000, 60);  // nanoseconds: 1/60 s is no whole number
    uint64_t now = 5;
    for (int frame = 0; frame < 60; ++frame) now = pacer.NextWake(now);
    EXPECT_EQ(now, 5u + 1000000000u);
}

// Keys are SDL scancodes and values the kit's key numbers. SDL_SCANCODE_UNKNOWN, -1 and
// SDL_NUM_SCANCODES all lie outside the mapped keys and must give 0, the number for no key.
TEST(KeyMapTest, GameKeysHaveTheirKeyNumbers) {
    const std::map<int, int> expected = {
        {SDL_SCANCODE_X, 0x2D},     {SDL_SCANCODE_Z, 0x2C},        {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_UP, 0xC8},    {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_KP_ENTER, 0x9C},
    };
    for (const auto& [scancode, key] : expected) EXPECT_EQ(kit::detail::KeyNumberForScancode(scancode), key);
    EXPECT_EQ(kit::detail::KeyNumberForScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(kit::detail::KeyNumberForScancode(-1), 0);
    EXPECT_EQ(kit::detail::KeyNumberForScancode(SDL_NUM_SCANCODES), 0);
}

// Every scancode is checked and 0 is skipped as unmapped. emplace fails on a repeat, and the
// message names both scancodes that claim the number.
TEST(KeyMapTest, NoTwoKeysShareANumber) {
    std::map<int, int> owner;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int key = kit::detail::KeyNumberForScancode(scancode);
        if (key == 0) continue;
        EXPECT_TRUE(owner.emplace(key, scancode).second)
            << "key number " << key << " for scancodes " << owner[key] << " and " << scancode;
    }
    EXPECT_GT(owner.size(), 100u) << "the whole keyboard, not just the game's keys";
}

// One input to NextCp932Char, with the code point, byte count and validity it must return.
// codePoint is compared only when valid is true.
struct DecodeCase {
    const char* name;
    std::string bytes;
    char32_t codePoint;
    // The bytes stepped over. A lead byte followed by a space counts 1, so the space is read as
    // the next character.
    int consumed;
    bool valid;
};

const DecodeCase kDecodeCases[] = {
    {"Ascii", "A", U'A', 1, true},
    {"HalfWidthKana", "\xB1", U'\uFF71', 1, true},
    {"Hiragana", "\x82\xA0", U'あ', 2, true},
    {"NecCircledOne", "\x87\x40", U'①', 2, true},
    {"LeadCutAtEnd", "\x82", 0, 1, false},
    {"LeadBeforeSpace", "\x82 ", 0, 1, false},
    {"UnmappedPair", "\x85\x40", 0, 2, false},
    {"ByteEighty", "\x80", 0, 1, false},
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ReadsOneCharacter) {
    const DecodeCase& c = GetParam();
    const auto got =
        kit::detail::NextCp932Char(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got.valid, c.valid);
    EXPECT_EQ(got.bytes, c.consumed);
    if (c.valid) {
        EXPECT_EQ(got.codePoint, c.codePoint);
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, DecodeTest, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Cp932ToUtf8 turns a cut character into U+FFFD and keeps the text before it: "a" plus a lone lead
// byte gives "a" and one replacement. Empty input gives empty output.
TEST(Cp932ToUtf8Test, MixedTextAndBrokenBytes) {
    EXPECT_EQ(kit::detail::Cp932ToUtf8("Olvarin"), "Olvarin");
    EXPECT_EQ(kit::detail::Cp932ToUtf8("\x8F\x9F\x97\x98\x82\xB5\x82\xBD"),
              reinterpret_cast<const char*>(u8"勝利した"));
    EXPECT_EQ(kit::detail::Cp932ToUtf8("a\x82"), reinterpret_cast<const char*>(u8"a\uFFFD"));
    EXPECT_EQ(kit::detail::Cp932ToUtf8(""), "");
}

}  // namespace
