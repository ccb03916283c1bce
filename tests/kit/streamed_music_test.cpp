// Music as the kit streams it, at any length: read and decoded as it plays,
// ahead of the mixer on a reader thread, by the decoder that effects go
// through, from the file checked at the load. Played on the test mode's
// silent driver, which mixes in real time: a test waits for the mixer's
// passes, and no longer than it needs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/mp3_decode.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"
#include "tests/kit/mixer_output.h"
#include "tests/kit/process_memory.h"
#include "tests/support/files.h"
#include "tests/support/mp3_files.h"

namespace {

using test_support::Mp3Wrapping;

using StreamedMusicTest = KitTest;

// Music of a few seconds and of half a minute loads, loops and sounds,
// whatever stands before its frames, and Layer I frames too; neither is held
// decoded.
struct WrappingCase {
    const char* name;
    Mp3Wrapping wrapping;
    bool layer1;  // Layer I frames made for the test, else the project's music
    int seconds;
};

void PrintTo(const WrappingCase& c, std::ostream* out) {
    *out << c.name;
}

const WrappingCase kWrappings[] = {
    {"TextBefore5s", Mp3Wrapping::TextBefore, false, 5},
    {"TextBefore30s", Mp3Wrapping::TextBefore, false, 30},
    {"ApeTagBefore5s", Mp3Wrapping::ApeTagBefore, false, 5},
    {"ApeTagBefore30s", Mp3Wrapping::ApeTagBefore, false, 30},
    {"RiffWave5s", Mp3Wrapping::RiffWave, false, 5},
    {"RiffWave30s", Mp3Wrapping::RiffWave, false, 30},
    {"LayerIFrames5s", Mp3Wrapping::None, true, 5},
    {"LayerIFrames30s", Mp3Wrapping::None, true, 30},
};

class MusicWrappingTest : public StreamedMusicTest, public testing::WithParamInterface<WrappingCase> {};

TEST_P(MusicWrappingTest, LoadsLoopsAndSoundsAtAnyLength) {
    const WrappingCase& c = GetParam();
    const std::string frames =
        c.layer1 ? test_support::Layer1Frames(c.seconds * 48000 / 384)
                 : test_support::Mp3FramesLasting(test_support::ProjectMusic(OLV_SOURCE_RES), c.seconds);
    const std::string path = MakeFile("music.mp3", test_support::WrapMp3(frames, c.wrapping));
    const int music = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Music);
    ASSERT_GT(music, 0);
    EXPECT_EQ(kit::test::DecodedFrames(music), 0) << "read as it plays";
    MixerOutput output;
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 1);
    EXPECT_TRUE(output.Sounds());
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicWrappingTest, testing::ValuesIn(kWrappings),
                         [](const auto& info) { return std::string(info.param.name); });

// A play in the background hands the mixer every sample of the music, in
// order, exactly as the decoder gives them, then ends by itself: the ring
// comes round twice in 3 s, and a slow start would show as silence, not as
// samples lost. It starts at the start of a pass, so the pass that first
// sounds holds the music from its first sample.
TEST_F(StreamedMusicTest, PlayedOnceItGivesEverySampleInOrderThenEnds) {
    const std::string bytes = test_support::Mp3FramesLasting(test_support::ProjectMusic(OLV_SOURCE_RES), 3);
    const std::string path = MakeFile("music.mp3", bytes);
    const int music = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Music);
    ASSERT_GT(music, 0);
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16SYS);
    std::vector<unsigned char> file(bytes.begin(), bytes.end());
    kit::detail::DecodedSamples decoded;
    std::string error;
    ASSERT_EQ(kit::detail::DecodeMp3(file, {format, channels, rate}, size_t{64} << 20, decoded, error),
              kit::detail::DecodeResult::Decoded)
        << error;
    const auto* first = reinterpret_cast<const int16_t*>(decoded.bytes.get());
    const std::vector<int16_t> expected(first, first + decoded.size / 2);
    // The music and a pass of silence after it, at most.
    MixerOutput output(expected.size() / channels + 8192);
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Background), 0);
    ASSERT_TRUE(WaitUntil([&] { return kit::test::ActivePlays(music) == 0; })) << "the play never ended";
    ASSERT_TRUE(output.Passed(2));  // the pass that ended it and the next, both kept
    const std::vector<int16_t> heard = output.Samples();
    ASSERT_GE(heard.size(), expected.size());
    const auto differ = std::mismatch(expected.begin(), expected.end(), heard.begin());
    EXPECT_EQ(differ.first, expected.end()) << "the first sample that differs is sample "
                                            << (differ.first - expected.begin()) << " of " << expected.size();
    EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(expected.size()), heard.end(),
                            [](int16_t sample) { return sample == 0; }))
        << "silence after the music's end";
    EXPECT_EQ(kit::test::SoundingPlays(), 0);
}

// The project's music joined end to end up to the 32 MiB file cap, written a
// piece at a time: the file is never whole in this process's memory.
std::string LargestTrack(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::vector<std::string> tracks = test_support::ProjectMusic(OLV_SOURCE_RES);
    uint64_t size = 0;
    for (bool room = true; room;) {
        for (const std::string& track : tracks) {
            room = size + track.size() <= (uint64_t{32} << 20);
            if (!room) break;
            out << track;
            size += track.size();
        }
    }
    EXPECT_TRUE(out.good()) << path;
    return path;
}

// Music reads the file checked at its load through the descriptor opened
// then, as it plays: it holds no copy of the file, and a file put at its path
// later (silence here) is not what plays. Measured in a process started
// afresh (the threadsafe death-test style re-runs this test alone), its mixer
// opened first, so that neither memory freed by earlier tests nor the
// mixer's own is counted.
TEST_F(StreamedMusicTest, PlaysTheFileItCheckedWithoutACopyOfIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string path = LargestTrack(PathFor("long.mp3"));
            const long fileKib = static_cast<long>(std::filesystem::file_size(path) / 1024);
            const std::string effect = std::string(OLV_SOURCE_RES "/sounds_02/001.mp3");
            bool good = kit::LoadSound(effect.c_str(), 3, kit::SoundUse::Effect) > 0;
            {
                RestartPeak();
                const Resident before = ReadResident();
                const int music = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Music);
                good = good && music > 0 && kit::test::DecodedFrames(music) == 0;
                const std::string silence = PathFor("silence.mp3");
                good = good && test_support::WriteSilentMp3(silence, 500) &&
                       std::rename(silence.c_str(), path.c_str()) == 0;
                MixerOutput output;
                const bool sounded = kit::PlaySound(music, kit::PlayMode::Loop) == 0 && output.Sounds() &&
                                     output.Sounds();  // two passes decoded, at least
                const Resident after = ReadResident();
                const long growth = after.peak - before.peak;
                std::fprintf(stderr, "file %ld KiB; peak +%ld KiB while it loaded and played; %s\n", fileKib,
                             growth, sounded ? "it sounded" : "silence");
                good = good && sounded;
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's own memory would be counted
                good = good && growth < 4 * 1024;
#endif
                kit::StopSound(music);
            }
            std::exit(good ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Music with junk in mid-file 8.2 s in loads, and its looping play sounds
// through the mixer. Where the pass ends, what the line says and how the
// play goes on are read from the music's reader directly
// (MusicReaderJunkTest), without waiting 8 s of mixing.
TEST_F(StreamedMusicTest, JunkInMidStreamLoadsAndSounds) {
    const std::vector<std::string> tracks = test_support::ProjectMusic(OLV_SOURCE_RES);
    const std::string path =
        MakeFile("junk.mp3", test_support::Mp3FramesLasting(tracks, 8.2) + std::string(5000, 'x') +
                                 test_support::Mp3FramesLasting(tracks, 5));
    const int music = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Music);
    ASSERT_GT(music, 0);
    ASSERT_EQ(kit::test::DecodedFrames(music), 0) << "read as it plays";
    MixerOutput output;
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    EXPECT_TRUE(output.Sounds());
    EXPECT_EQ(kit::test::ActivePlays(music), 1);
}

// Two tracks attached to the mixer's music hook and taken off it again while
// the mixer runs: played, played again, taking the hook over from each
// other, stopped, deleted while attached or not, and loaded again. Each play
// starts a reader thread that decodes into the play's ring while the mixer
// copies from it, and each is told to stop by the next. The rounds go on
// until the mixer has made several passes among them, so that its thread
// fills from plays that the test thread is swapping, and every reader ends
// once its play is let go. Under the sanitizers (make test-asan), a pass on
// a play already freed, a reader left on a freed play, or one racing its
// attaching, stops the test.
TEST_F(StreamedMusicTest, HookAttachAndDetachHoldWhileTheMixerRuns) {
    const std::string firstPath =
        MakeFile("first.mp3", test_support::Mp3FramesLasting(test_support::ProjectMusic(OLV_SOURCE_RES), 9));
    const std::string secondPath = MakeFile("second.mp3", test_support::Layer1Frames(1100));  // 8.8 s
    auto load = [](const std::string& path) { return kit::LoadSound(path.c_str(), 3, kit::SoundUse::Music); };
    int first = load(firstPath);
    int second = load(secondPath);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_EQ(kit::test::DecodedFrames(first) + kit::test::DecodedFrames(second), 0) << "read as they play";

    constexpr int kMinRounds = 300;
    constexpr int kMinPasses = 5;
    MixerOutput output;
    const Uint64 deadline = SDL_GetTicks64() + 10000;
    int rounds = 0;
    for (; rounds < kMinRounds || (output.Passes() < kMinPasses && SDL_GetTicks64() < deadline); ++rounds) {
        ASSERT_EQ(kit::PlaySound(first, kit::PlayMode::Loop), 0);
        ASSERT_EQ(kit::PlaySound(first, kit::PlayMode::Background), 0) << "a fresh play takes over";
        ASSERT_EQ(kit::PlaySound(second, kit::PlayMode::Loop), 0);
        ASSERT_EQ(kit::test::ActivePlays(first), 0);
        ASSERT_EQ(kit::test::ActivePlays(second), 1);
        ASSERT_EQ(kit::StopSound(first), 0);
        ASSERT_EQ(kit::test::ActivePlays(second), 1) << "stopping the other track leaves this one";
        ASSERT_EQ(kit::PlaySound(first, kit::PlayMode::Loop), 0);
        ASSERT_EQ(kit::StopSound(first), 0);
        ASSERT_EQ(kit::PlaySound(second, kit::PlayMode::Background), 0);
        // A track goes and comes back every 8th round: by turns the one
        // attached and the other.
        if (rounds % 8 == 7) {
            const bool firstGoes = rounds / 8 % 2 != 0;
            int& gone = firstGoes ? first : second;
            ASSERT_EQ(kit::DeleteSound(gone), 0);
            gone = load(firstGoes ? firstPath : secondPath);
            ASSERT_GT(gone, 0);
        }
    }
    const int passes = output.Passes();
    std::fprintf(stderr, "%d rounds, %d mixer passes among them\n", rounds, passes);
    EXPECT_GE(passes, kMinPasses) << "the mixer ran all through the rounds";
    kit::StopSound(first);
    kit::StopSound(second);
    EXPECT_EQ(kit::test::SoundingPlays(), 0);
    EXPECT_TRUE(WaitUntil([] { return kit::test::MusicReaders() == 0; }))
        << kit::test::MusicReaders() << " reader threads left running";
}

}  // namespace
