// The made-up music files are what their helpers promise, checked where a
// fault would otherwise pass unseen: a Layer I frame that decodes to silence
// or to the wrong length, music cut at the wrong length, a wrapper whose
// header names sizes it does not have.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/mp3_files.h"

namespace {

using test_support::Mp3Wrapping;

// What libmpg123 makes of a file, as signed 16-bit samples.
struct Decoded {
    long rate = 0;
    int channels = 0;
    int64_t frames = 0;  // sample frames
    int peak = 0;        // the largest magnitude of any sample
    bool ok = false;
};

Decoded DecodeWithMpg123(const std::string& bytes) {
    Decoded decoded;
    if (mpg123_init() != MPG123_OK) return decoded;  // needed once by older releases
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (decoder == nullptr) return decoded;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    mpg123_format_none(decoder);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    int result = mpg123_open_feed(decoder);
    if (result == MPG123_OK)
        result = mpg123_feed(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::vector<unsigned char> buffer(1 << 16);
    while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
        size_t done = 0;
        result = mpg123_read(decoder, buffer.data(), buffer.size(), &done);
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(decoder, &decoded.rate, &decoded.channels, &encoding);
        }
        const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
        for (size_t i = 0; i < done / 2; ++i)
            decoded.peak = std::max(decoded.peak, std::abs(int{samples[i]}));
        if (decoded.channels > 0) decoded.frames += static_cast<int64_t>(done / 2 / decoded.channels);
    }
    decoded.ok = result == MPG123_NEED_MORE || result == MPG123_DONE;
    mpg123_delete(decoder);
    return decoded;
}

uint32_t Le32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

TEST(Mp3Files, Layer1FramesDecodeToTheirExactLengthOfSound) {
    const Decoded decoded = DecodeWithMpg123(test_support::Layer1Frames(250));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.rate, 48000);
    EXPECT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.frames, 250 * 384);
    EXPECT_GT(decoded.peak, 3000) << "Layer I frames decode to near silence";
    EXPECT_LT(decoded.peak, 32767) << "Layer I frames clip";
}

// Repeated pieces must not carry their Info frames along: a first Info frame
// would make the decoder trim the music to the length of one piece.
TEST(Mp3Files, FramesLastingAreCutAtTheFirstFrameThatReachesTheLength) {
    const std::string piece = test_support::ReadFileBytes(OLV_SOURCE_RES "/sounds_01/battle_001.mp3");
    ASSERT_FALSE(piece.empty());
    const double seconds = 30.0;  // longer than the piece, so it is repeated
    const std::string music = test_support::Mp3FramesLasting({piece}, seconds);
    const Decoded decoded = DecodeWithMpg123(music);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.rate, 44100);
    EXPECT_GE(decoded.frames, static_cast<int64_t>(seconds * 44100));
    EXPECT_LT(decoded.frames, static_cast<int64_t>(seconds * 44100) + 1152);
    EXPECT_GT(decoded.peak, 1000);
    EXPECT_NEAR(test_support::Mp3FramesSeconds(music), static_cast<double>(decoded.frames) / 44100, 1e-9);
}

// The cut keeps the track's own start, its Info frame among it, so that it
// starts as the whole track does.
TEST(Mp3Files, CutAfterKeepsTheStartOfTheFileAndLastsTheLength) {
    const std::string track = test_support::ReadFileBytes(OLV_SOURCE_RES "/sounds_01/battle_001.mp3");
    ASSERT_FALSE(track.empty());
    const std::string cut = test_support::Mp3CutAfter(track, 5.0);
    ASSERT_LT(cut.size(), track.size());
    EXPECT_EQ(track.compare(0, cut.size(), cut), 0) << "the cut is the track's first bytes";
    EXPECT_GE(test_support::Mp3FramesSeconds(cut), 5.0);
    EXPECT_LT(test_support::Mp3FramesSeconds(cut), 5.0 + 1152.0 / 44100);
    const Decoded decoded = DecodeWithMpg123(cut);
    ASSERT_TRUE(decoded.ok);
    EXPECT_GT(decoded.peak, 1000);
    EXPECT_EQ(test_support::Mp3CutAfter(track, 1000.0), track) << "a track shorter than the cut stays whole";
}

TEST(Mp3Files, ApeTagNamesTheSizeOfItsItemsAndFooter) {
    const std::string mp3 = test_support::Layer1Frames(3);
    const std::string file = test_support::WrapMp3(mp3, Mp3Wrapping::ApeTagBefore);
    ASSERT_EQ(file.substr(0, 8), "APETAGEX");
    const uint32_t tagBytes = Le32At(file, 12);  // items and footer
    ASSERT_EQ(file.size(), 32 + tagBytes + mp3.size());
    EXPECT_EQ(file.substr(32 + tagBytes - 32, 8), "APETAGEX");
    EXPECT_EQ(Le32At(file, 32 + tagBytes - 32 + 12), tagBytes);
    EXPECT_EQ(file.substr(32 + tagBytes), mp3);
}

TEST(Mp3Files, RiffWaveChunksHaveTheSizesTheirHeadersName) {
    // An odd size: the data chunk then takes a padding byte.
    const std::string mp3 = test_support::Layer1Frames(3) + "x";
    const std::string file = test_support::WrapMp3(mp3, Mp3Wrapping::RiffWave);
    ASSERT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32At(file, 4), file.size() - 8);
    ASSERT_EQ(file.substr(8, 8), "WAVEfmt ");
    const uint32_t formatBytes = Le32At(file, 16);
    EXPECT_EQ(Le32At(file, 20) & 0xFFFF, 0x55u);
    const size_t data = 20 + formatBytes;
    ASSERT_EQ(file.substr(data, 4), "data");
    EXPECT_EQ(Le32At(file, data + 4), mp3.size());
    EXPECT_EQ(file.substr(data + 8, mp3.size()), mp3);
    EXPECT_EQ(file.size(), data + 8 + mp3.size() + 1);
}

}  // namespace
