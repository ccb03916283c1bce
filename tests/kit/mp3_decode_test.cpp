// The kit's MP3 decoder on its own, decoding whole and as music reads it,
// into sample formats that the test mode's silent device never opens with:
// what a real device may ask for.
#include "platform/kit/mp3_decode.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit/file_read.h"
#include "platform/kit/music_reader.h"
#include "tests/kit/music_cuts.h"
#include "tests/support/files.h"
#include "tests/support/mp3_files.h"
#include "tests/support/temp_dir.h"

namespace {

using kit::detail::DecodedSamples;
using kit::detail::DecodeMp3;
using kit::detail::DecodeResult;
using kit::detail::SampleFormat;

constexpr int kFrameSamples = 1152;
// battle_001.mp3's length in sample frames at 44.1 kHz, as SDL_mixer's own
// decoder gives it.
constexpr size_t kBattle1Frames = 1128960;

std::vector<unsigned char> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<unsigned char> ProjectSound(const char* name) {
    return Bytes(test_support::ReadFileBytes(std::string(OLV_SOURCE_RES "/") + name));
}

// Silent MPEG-1 Layer III frames, mono, 128 kbit/s, at 44.1, 48 or 32 kHz.
std::string SilentFrames(int count, int rate) {
    const char rateBits = rate == 44100 ? 0x00 : rate == 48000 ? 0x04 : 0x08;
    std::string frame(static_cast<size_t>(144 * 128000 / rate), '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = static_cast<char>(0x90 | rateBits);
    frame[3] = '\xC0';
    std::string frames;
    for (int i = 0; i < count; ++i) frames += frame;
    return frames;
}

struct FormatCase {
    const char* name;
    SampleFormat format;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

const FormatCase kFormats[] = {
    {"Stereo16BitAt44k", {AUDIO_S16SYS, 2, 44100}},
    {"Mono16BitAt22k", {AUDIO_S16SYS, 1, 22050}},
    {"FloatSurroundAt48k", {AUDIO_F32SYS, 6, 48000}},
};

class Mp3FormatTest : public testing::TestWithParam<FormatCase> {};

// Each piece lasts as long in the device's format as in the file's, within
// a frame: the project's music (mono, 44.1 kHz) and a file whose rate
// changes twice on the way.
TEST_P(Mp3FormatTest, KeepsTheLengthOfEveryPiece) {
    const SampleFormat& format = GetParam().format;
    struct Piece {
        std::vector<unsigned char> file;
        double seconds;
    };
    const Piece pieces[] = {
        {ProjectSound("sounds_01/battle_001.mp3"), kBattle1Frames / 44100.0},
        {Bytes(SilentFrames(40, 44100) + SilentFrames(40, 48000) + SilentFrames(40, 32000)),
         40.0 * kFrameSamples / 44100 + 40.0 * kFrameSamples / 48000 + 40.0 * kFrameSamples / 32000},
    };
    for (const Piece& piece : pieces) {
        std::vector<unsigned char> file = piece.file;
        DecodedSamples out;
        std::string error;
        ASSERT_EQ(DecodeMp3(file, format, size_t{256} << 20, out, error), DecodeResult::Decoded) << error;
        ASSERT_EQ(out.size % format.FrameBytes(), 0u);
        const double frames = static_cast<double>(out.size / format.FrameBytes());
        EXPECT_NEAR(frames, piece.seconds * format.rate, kFrameSamples * format.rate / 44100.0)
            << piece.seconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, Mp3FormatTest, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

class MusicReaderFormatTest : public testing::TestWithParam<FormatCase> {};

// Read as music, a play in the background gives as many sample frames as the
// music lasts in the device's format, within a frame, carrying sound, and
// then ends.
TEST_P(MusicReaderFormatTest, PlaysTheWholeLengthOnceAndEnds) {
    const SampleFormat& format = GetParam().format;
    const test_support::TempDir folder("kit");
    const std::string path = (folder.Path() / "music.mp3").string();
    const std::string music = test_support::Mp3FramesLasting(
        {test_support::ReadFileBytes(OLV_SOURCE_RES "/sounds_01/battle_001.mp3")}, 10);
    std::ofstream(path, std::ios::binary) << music;
    std::string error;
    const std::shared_ptr<const kit::detail::RegularFile> file =
        kit::detail::RegularFile::Open(path, size_t{32} << 20, error);
    ASSERT_NE(file, nullptr) << error;
    kit::detail::MusicReader reader(file, path, format, false);

    std::vector<uint8_t> pass(1024 * format.FrameBytes());
    size_t bytes = 0;
    bool sound = false;
    for (size_t got = pass.size(); got == pass.size() && bytes < (size_t{64} << 20);) {
        std::fill(pass.begin(), pass.end(), uint8_t{0});
        got = reader.Read(pass.data(), pass.size());
        bytes += got;
        sound = sound || std::any_of(pass.begin(), pass.end(), [](uint8_t byte) { return byte != 0; });
    }
    EXPECT_EQ(reader.Read(pass.data(), pass.size()), 0u) << "the play is over";
    EXPECT_TRUE(sound);
    ASSERT_EQ(bytes % format.FrameBytes(), 0u);
    const double seconds = test_support::Mp3FramesSeconds(music);
    EXPECT_NEAR(static_cast<double>(bytes / format.FrameBytes()), seconds * format.rate,
                kFrameSamples * format.rate / 44100.0)
        << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicReaderFormatTest, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads the play as the streaming thread does, 1,024 sample frames at a time,
// until it ends or at least most bytes have come. Each read's bytes go to
// take; returns how many came.
size_t Pull(kit::detail::MusicReader& reader, const SampleFormat& format, size_t most,
            const std::function<void(const uint8_t*, size_t)>& take) {
    std::vector<uint8_t> pass(1024 * format.FrameBytes());
    size_t bytes = 0;
    for (size_t got = pass.size(); got == pass.size() && bytes < most; bytes += got) {
        got = reader.Read(pass.data(), pass.size());
        take(pass.data(), got);
    }
    return bytes;
}

// A music play of a file with junk in mid-file that the decoder cannot step
// over, 8.2 s in, read as the streaming thread reads it.
class MusicReaderJunkTest : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        const std::vector<std::string> project = test_support::ProjectMusic(OLV_SOURCE_RES);
        const std::string beforeJunk = test_support::Mp3FramesLasting(project, 8.2);
        std::ofstream(path_, std::ios::binary)
            << beforeJunk + std::string(5000, 'x') + test_support::Mp3FramesLasting(project, 5);
        secondsBeforeJunk_ = test_support::Mp3FramesSeconds(beforeJunk);
        std::string error;
        file_ = kit::detail::RegularFile::Open(path_, size_t{32} << 20, error);
        ASSERT_NE(file_, nullptr) << error;
    }

    std::unique_ptr<kit::detail::MusicReader> Play(bool loop) {
        return std::make_unique<kit::detail::MusicReader>(file_, path_, GetParam().format, loop);
    }

    // err holds one line, and it names the file and the second of the junk:
    // the decoder's own lines, which name no file, stay quiet.
    void ExpectOneCutLine(const std::string& err) const {
        char cutAt[32];
        std::snprintf(cutAt, sizeof cutAt, "cut at %.1f s", secondsBeforeJunk_);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(path_), std::string::npos) << err;
        EXPECT_NE(err.find(cutAt), std::string::npos) << err << " lacks " << cutAt;
    }

    const test_support::TempDir folder_{"kit"};
    const std::string path_ = (folder_.Path() / "junk.mp3").string();
    double secondsBeforeJunk_ = 0;
    std::shared_ptr<const kit::detail::RegularFile> file_;
};

// The junk ends the pass there and one line says so, once per play: a play
// in the background ends at the junk; a looping play starts again from the
// beginning, pass after pass, without saying it again; the next play (the
// next battle start) says it again.
TEST_P(MusicReaderJunkTest, JunkInMidStreamEndsThePassSayingWhereOncePerPlay) {
    const SampleFormat& format = GetParam().format;

    testing::internal::CaptureStderr();
    std::unique_ptr<kit::detail::MusicReader> once = Play(false);
    std::vector<uint8_t> pass;
    Pull(*once, format, size_t{64} << 20,
         [&](const uint8_t* bytes, size_t size) { pass.insert(pass.end(), bytes, bytes + size); });
    ExpectOneCutLine(testing::internal::GetCapturedStderr());
    uint8_t frame[64];
    EXPECT_EQ(once->Read(frame, format.FrameBytes()), 0u) << "the play is over";
    ASSERT_EQ(pass.size() % format.FrameBytes(), 0u);
    EXPECT_NEAR(static_cast<double>(pass.size() / format.FrameBytes()), secondsBeforeJunk_ * format.rate,
                kFrameSamples * format.rate / 44100.0)
        << "the frames before the junk, and none after it";
    ASSERT_TRUE(std::any_of(pass.begin(), pass.end(), [](uint8_t byte) { return byte != 0; })) << "it sounds";

    // Each pass of the looping play is compared, as it comes, with the play
    // in the background: the same bytes from the beginning up to the junk.
    testing::internal::CaptureStderr();
    std::unique_ptr<kit::detail::MusicReader> looping = Play(true);
    size_t at = 0;
    size_t differing = 0;
    const size_t pulled = Pull(*looping, format, 3 * pass.size() + 1, [&](const uint8_t* bytes, size_t size) {
        while (size > 0) {
            const size_t span = std::min(size, pass.size() - at);
            differing += std::memcmp(bytes, pass.data() + at, span) != 0;
            bytes += span;
            size -= span;
            at = (at + span) % pass.size();
        }
    });
    ExpectOneCutLine(testing::internal::GetCapturedStderr());
    EXPECT_GT(pulled, 3 * pass.size()) << "three passes and more";
    EXPECT_EQ(differing, 0u) << "every pass is the play from the beginning up to the junk";

    testing::internal::CaptureStderr();
    std::unique_ptr<kit::detail::MusicReader> next = Play(true);
    Pull(*next, format, pass.size() + 1, [](const uint8_t*, size_t) {});
    ExpectOneCutLine(testing::internal::GetCapturedStderr());
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicReaderJunkTest, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The file of music loaded, then emptied or cut under it: reads give less than
// the size checked at the load. A play ends its pass where the file now ends,
// and one line says so, naming the file, once per play however often a
// looping play comes round.
using kit_test::CutCase;
using kit_test::kCuts;

class MusicReaderCutFileTest : public testing::TestWithParam<CutCase> {};

TEST_P(MusicReaderCutFileTest, EndsThePassWhereTheFileNowEndsSayingSoOncePerPlay) {
    const SampleFormat format{AUDIO_S16SYS, 2, 44100};
    const test_support::TempDir folder("kit");
    const std::string path = (folder.Path() / "music.mp3").string();
    std::ofstream(path, std::ios::binary)
        << test_support::Mp3FramesLasting(test_support::ProjectMusic(OLV_SOURCE_RES), 2);
    std::string error;
    const std::shared_ptr<const kit::detail::RegularFile> file =
        kit::detail::RegularFile::Open(path, size_t{32} << 20, error);
    ASSERT_NE(file, nullptr) << error;
    std::filesystem::resize_file(path,
                                 static_cast<uintmax_t>(static_cast<double>(file->Size()) * GetParam().keep));

    for (const bool loop : {false, true}) {
        testing::internal::CaptureStderr();
        kit::detail::MusicReader reader(file, path, format, loop);
        // Two seconds of music cut to half come round several times in 5 s.
        const size_t pulled = Pull(reader, format, format.BytesFor(5), [](const uint8_t*, size_t) {});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << (loop ? "looping: " : "once: ") << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find("cut at"), std::string::npos) << err;
        EXPECT_NE(err.find("shorter than the " + std::to_string(file->Size()) + " bytes"), std::string::npos)
            << err;
        if (GetParam().keep == 0) {
            EXPECT_EQ(pulled, 0u) << "nothing to play";
        } else if (loop) {
            EXPECT_GE(pulled, format.BytesFor(5)) << "the looping play goes on";
        } else {
            EXPECT_LT(pulled, format.BytesFor(2)) << "the play in the background ends where the file ends";
            EXPECT_GT(pulled, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicReaderCutFileTest, testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// Past the bound nothing is held and the file stays as it was for the caller;
// decoded, the file has been let go.
TEST(Mp3DecodeTest, TheFileGoesOnlyWhenTheSamplesAreHeld) {
    const SampleFormat format{AUDIO_S16SYS, 2, 44100};
    const std::vector<unsigned char> music = ProjectSound("sounds_01/battle_001.mp3");
    const size_t whole = kBattle1Frames * format.FrameBytes();
    std::vector<unsigned char> file = music;
    DecodedSamples out;
    std::string error;
    EXPECT_EQ(DecodeMp3(file, format, whole - 1, out, error), DecodeResult::OverBound);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(file, music);
    EXPECT_EQ(DecodeMp3(file, format, whole, out, error), DecodeResult::Decoded) << error;
    EXPECT_EQ(out.size, whole);
    EXPECT_TRUE(file.empty());
}

}  // namespace
