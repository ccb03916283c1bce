// The same music sounds the same at any length: one of the project's tracks
// cut to 5 s and whole, heard from the mixer's output, starts at the same
// first sample and plays at the same level. The track's effect, decoded
// whole at load, is the reference for the first sample; effects play at 3/4
// of music's level, since three plays of one may overlap.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"
#include "tests/kit/mixer_output.h"
#include "tests/support/mp3_files.h"

namespace {

// Sample frames compared: two of the silent driver's passes.
constexpr size_t kFrames = 16384;

// Whether the files keep the track's Info frame, which records the delay that
// its encoder put before the sound; the decoder trims it only when told.
struct LengthCase {
    const char* name;
    bool infoFrame;
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.name;
}

const LengthCase kLengths[] = {
    {"WithItsInfoFrame", true},
    {"WithoutAnInfoFrame", false},
};

class MusicLengthTest : public KitTest, public testing::WithParamInterface<LengthCase> {
protected:
    // What the mixer puts out for a play of handle, kFrames sample frames
    // from the start of the pass it first sounds in: every play starts at the
    // start of a pass.
    std::vector<int16_t> Heard(int handle) {
        MixerOutput output(kFrames);
        EXPECT_EQ(kit::PlaySound(handle, kit::PlayMode::Background), 0);
        EXPECT_TRUE(output.Kept());
        kit::StopSound(handle);
        return output.Samples();
    }
};

ptrdiff_t FirstSounding(const std::vector<int16_t>& samples) {
    return std::find_if(samples.begin(), samples.end(), [](int16_t sample) { return sample != 0; }) -
           samples.begin();
}

double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t sample : samples) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// The fault: music lasting more than 8 s was streamed at full volume, shorter
// music decoded at load and played on a channel at 3/4, so the same track cut
// to 5 s sounded 2.5 dB quieter than whole.
TEST_P(MusicLengthTest, FiveSecondsAndWholeStartAtTheSameSampleAndLevel) {
    const std::string track = test_support::ProjectMusic(OLV_SOURCE_RES).at(0);
    ASSERT_FALSE(track.empty());
    const bool info = GetParam().infoFrame;
    const double trackSeconds = test_support::Mp3FramesSeconds(track);
    const std::string whole =
        MakeFile("whole.mp3", info ? track : test_support::Mp3FramesLasting({track}, trackSeconds));
    const std::string cut = MakeFile(
        "cut.mp3", info ? test_support::Mp3CutAfter(track, 5) : test_support::Mp3FramesLasting({track}, 5));
    const int wholeMusic = kit::LoadSound(whole.c_str(), 3, kit::SoundUse::Music);
    const int cutMusic = kit::LoadSound(cut.c_str(), 3, kit::SoundUse::Music);
    const int cutEffect = kit::LoadSound(cut.c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(wholeMusic, 0);
    ASSERT_GT(cutMusic, 0);
    ASSERT_GT(cutEffect, 0);
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(nullptr, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16SYS);

    const std::vector<int16_t> longer = Heard(wholeMusic);
    const std::vector<int16_t> shorter = Heard(cutMusic);
    const std::vector<int16_t> effect = Heard(cutEffect);
    const size_t samples = kFrames * static_cast<size_t>(channels);
    ASSERT_EQ(longer.size(), samples);
    ASSERT_EQ(shorter.size(), samples);
    ASSERT_EQ(effect.size(), samples);

    EXPECT_EQ(FirstSounding(shorter), FirstSounding(longer)) << "5 s and whole start at the same sample";
    const auto differ = std::mismatch(longer.begin(), longer.end(), shorter.begin());
    EXPECT_EQ(differ.first, longer.end())
        << "the first sample that differs is sample " << (differ.first - longer.begin());
    EXPECT_NEAR(Rms(shorter) / Rms(longer), 1.0, 0.01);
    // The effect is the music at 3/4, sample by sample, so it starts where
    // the music does: SDL_mixer scales it by its channel's volume, 96/128.
    // (Its first sounding sample may lie later: the scale rounds a sample of
    // -1 to 0.)
    size_t offScale = 0;
    for (size_t i = 0; i < samples; ++i) offScale += std::abs(effect[i] - longer[i] * 96 / 128) > 1;
    EXPECT_EQ(offScale, 0u) << "samples of the effect that are not the music's at 3/4";
    EXPECT_NEAR(Rms(effect) / Rms(longer), 0.75, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicLengthTest, testing::ValuesIn(kLengths),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
