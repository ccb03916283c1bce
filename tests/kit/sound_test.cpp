// Sounds in test mode: loads succeed or fail by the file, plays overlap up to
// the play buffers, and every call on a live handle is recorded.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"
#include "tests/kit/process_memory.h"
#include "tests/support/files.h"
#include "tests/support/mp3_files.h"

namespace {

using kit::test::SoundEvent;

using test_support::WriteSilentMp3;

constexpr const char* kDecide = "sounds_02/001.mp3";          // about 0.14 s
constexpr const char* kBattle1 = "sounds_01/battle_001.mp3";  // about 26 s
constexpr const char* kBattle2 = "sounds_01/battle_002.mp3";  // about 22 s
constexpr const char* kBattle3 = "sounds_01/battle_003.mp3";  // about 29 s

// One of the project's sounds, by its name under res/.
std::string ProjectFile(const char* name) {
    return std::string(OLV_SOURCE_RES "/") + name;
}

class SoundTest : public KitTest {
protected:
    // The project's sounds joined end to end, as a file of pieces is.
    std::string Joined(const std::string& name, const std::vector<const char*>& pieces) {
        const std::string path = PathFor(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const char* piece : pieces) out << test_support::ReadFileBytes(ProjectFile(piece));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }
    std::string Effect() {
        const std::string path = PathFor("effect.mp3");
        WriteSilentMp3(path, 40);  // about 1 s
        return path;
    }
    std::string Music() {
        const std::string path = PathFor("music.mp3");
        WriteSilentMp3(path, 500);  // about 13 s
        return path;
    }
};

TEST_F(SoundTest, LoadSucceedsOrFailsByTheFile) {
    const std::string text = PathFor("text.mp3");
    std::ofstream(text) << "this is not a sound\n";
    const std::string empty = PathFor("empty.mp3");
    std::ofstream{empty};
    EXPECT_EQ(kit::LoadSound(PathFor("missing.mp3").c_str(), 3, kit::SoundUse::Effect), -1);
    EXPECT_EQ(kit::LoadSound(text.c_str(), 3, kit::SoundUse::Effect), -1);
    EXPECT_EQ(kit::LoadSound(empty.c_str(), 3, kit::SoundUse::Effect), -1);
    EXPECT_GT(kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect), 0);
    EXPECT_GT(kit::LoadSound(Music().c_str(), 3, kit::SoundUse::Music), 0);
}

// The test mode's silent driver is chosen on purpose: opening it says
// nothing. The mixer, once open, stays open for the rest of its process, so
// the load runs in a process started afresh (the threadsafe death-test
// style re-runs this test alone), where it is the first.
TEST_F(SoundTest, SilentDriverChosenOnPurposeGoesUnsaid) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect) > 0 ? 0 : 1),
                testing::ExitedWithCode(0), testing::Matcher<const std::string&>(""));
}

TEST_F(SoundTest, EffectOverlapsItselfUpToItsBuffers) {
    const int effect = kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(effect, 0);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Background), 0);
        EXPECT_EQ(kit::test::ActivePlays(effect), std::min(i, 3)) << "after play " << i;
    }
    kit::StopSound(effect);
    EXPECT_EQ(kit::test::ActivePlays(effect), 0);
}

TEST_F(SoundTest, MusicLoopsUntilStoppedAndOneMusicAtATime) {
    const int battle = kit::LoadSound(Music().c_str(), 3, kit::SoundUse::Music);
    WriteSilentMp3(PathFor("victory.mp3"), 500);
    const int victory = kit::LoadSound(PathFor("victory.mp3").c_str(), 3, kit::SoundUse::Music);
    ASSERT_GT(battle, 0);
    ASSERT_GT(victory, 0);
    kit::PlaySound(battle, kit::PlayMode::Loop);
    kit::PlaySound(battle, kit::PlayMode::Loop);
    EXPECT_EQ(kit::test::ActivePlays(battle), 1) << "music restarts rather than overlapping";
    kit::PlaySound(victory, kit::PlayMode::Loop);
    EXPECT_EQ(kit::test::ActivePlays(battle), 0);
    EXPECT_EQ(kit::test::ActivePlays(victory), 1);
    kit::StopSound(battle);
    EXPECT_EQ(kit::test::ActivePlays(victory), 1) << "stopping another music leaves this one";
    kit::StopSound(victory);
    EXPECT_EQ(kit::test::ActivePlays(victory), 0);
}

// A joined file whose first piece is long (its header claims that piece
// alone) is still an effect: decoded at load, it plays on channels of its
// own, overlapping itself up to its buffers, also looping, and the looping
// music keeps the music stream throughout.
TEST_F(SoundTest, JoinedEffectLeavesTheLoopingMusicPlaying) {
    const int music = kit::LoadSound(Music().c_str(), 3, kit::SoundUse::Music);
    const std::string joined = Joined("joined.mp3", {kBattle1, kDecide, kBattle2});  // about 47 s
    const int effect = kit::LoadSound(joined.c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(music, 0);
    ASSERT_GT(effect, 0);
    EXPECT_GT(kit::test::DecodedFrames(effect), 44100 * 45) << "decoded at load, not at its first play";
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Background), 0);
        EXPECT_EQ(kit::test::ActivePlays(effect), std::min(i, 3)) << "after play " << i;
        EXPECT_EQ(kit::test::ActivePlays(music), 1) << "after play " << i;
    }
    kit::StopSound(effect);
    EXPECT_EQ(kit::test::ActivePlays(effect), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 1);
    kit::PlaySound(effect, kit::PlayMode::Background);
    ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Loop), 0);
    EXPECT_EQ(kit::test::ActivePlays(effect), 2) << "its play in the background and its looping play";
    EXPECT_EQ(kit::test::ActivePlays(music), 1) << "an effect played looping leaves the music stream alone";
    kit::DeleteSound(effect);
    EXPECT_EQ(kit::test::ActivePlays(effect), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 1);
}

// A file joined from the project's own sounds.
struct JoinedCase {
    const char* name;
    std::vector<const char*> pieces;
};

void PrintTo(const JoinedCase& c, std::ostream* out) {
    *out << c.name;
}

// Joined until well past 180 s; their headers claim only their first piece.
const JoinedCase kPastTheBound[] = {
    {"ShortFirstPiece",
     {kDecide, kBattle1, kBattle2, kBattle3, kBattle1, kBattle2, kBattle3, kBattle1, kBattle2, kBattle3}},
    {"LongFirstPiece",
     {kBattle1, kBattle2, kBattle3, kBattle1, kBattle2, kBattle3, kBattle1, kBattle2, kBattle3}},
};

class EffectPastTheBoundTest : public SoundTest, public testing::WithParamInterface<JoinedCase> {};

TEST_P(EffectPastTheBoundTest, IsRefusedNamingTheFile) {
    const std::string path = Joined("past.mp3", GetParam().pieces);
    testing::internal::CaptureStderr();
    const int effect = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Effect);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(effect, -1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find("180 s"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Kit, EffectPastTheBoundTest, testing::ValuesIn(kPastTheBound),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL's hints take no lock, and the mixer's thread reads some of them as it
// starts, before its first pass. Waits, a few seconds at most, for that pass:
// a hint set earlier, as the kit's first load sets them, races the thread.
bool MixerMadeAPass() {
    std::atomic<bool> mixed{false};
    Mix_SetPostMix([](void* flag, Uint8*, int) { static_cast<std::atomic<bool>*>(flag)->store(true); },
                   &mixed);
    const Uint64 deadline = SDL_GetTicks64() + 5000;
    while (!mixed && SDL_GetTicks64() < deadline) SDL_Delay(1);
    Mix_SetPostMix(nullptr, nullptr);  // takes the mixer's lock: no pass is left using mixed
    return mixed;
}

// The bound is 180 s at whatever rate the mixer opened at, here 48 kHz:
// Layer I frames at that rate, 125 a second, are played as they are, so
// 180 s is exactly 8,640,000 sample frames. The mixer is opened at 48 kHz
// before the kit's first load, in a process started afresh (the threadsafe
// death-test style re-runs this test alone), where nothing has opened it
// yet; SDL_mixer opens once for one sample type and channel count, so the
// kit's own opening then shares that mixer.
TEST_F(SoundTest, EffectBoundIs180SecondsAtTheMixersRate) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string exact = PathFor("180s.mp3");
            const std::string over = PathFor("180s-and-a-frame.mp3");
            std::ofstream(exact, std::ios::binary) << test_support::Layer1Frames(180 * 125);
            std::ofstream(over, std::ios::binary) << test_support::Layer1Frames(180 * 125 + 1);
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                                Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 4096) == 0 && MixerMadeAPass();
            const int held = kit::LoadSound(exact.c_str(), 3, kit::SoundUse::Effect);
            int rate = 0;
            Mix_QuerySpec(&rate, nullptr, nullptr);
            const int64_t frames = kit::test::DecodedFrames(held);
            const int refused = kit::LoadSound(over.c_str(), 3, kit::SoundUse::Effect);
            std::fprintf(stderr, "mixer at %d Hz; 180 s: handle %d, %lld frames; a frame more: handle %d\n",
                         rate, held, static_cast<long long>(frames), refused);
            std::exit(opened && rate == 48000 && held > 0 && frames == 180 * 48000 && refused == -1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The kit's own decoder against SDL_mixer's, which plays the music: not a
// sample lost or added, for one of the project's effects and for a joined
// file past its first piece's end.
const JoinedCase kSameLength[] = {
    {"ProjectEffect", {kDecide}},
    {"JoinedPastItsHeader", {kDecide, kBattle1}},
};

class DecodedLengthTest : public SoundTest, public testing::WithParamInterface<JoinedCase> {};

TEST_P(DecodedLengthTest, MatchesSdlMixersDecoder) {
    const std::string path = Joined("sound.mp3", GetParam().pieces);
    const int effect = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(effect, 0);
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    Mix_Chunk* reference = Mix_LoadWAV(path.c_str());
    ASSERT_NE(reference, nullptr) << Mix_GetError();
    const int64_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    EXPECT_EQ(kit::test::DecodedFrames(effect), reference->alen / frameBytes);
    Mix_FreeChunk(reference);
}

INSTANTIATE_TEST_SUITE_P(Kit, DecodedLengthTest, testing::ValuesIn(kSameLength),
                         [](const auto& info) { return std::string(info.param.name); });

// Junk in mid-file past the decoder's reach to find the next frame: the
// effect keeps the samples before it, as the music stream stops there too,
// and one line on standard error names the file and where it was cut.
TEST_F(SoundTest, JunkInMidFileCutsTheEffectSayingWhere) {
    const std::string path = PathFor("junk.mp3");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << test_support::ReadFileBytes(ProjectFile(kBattle1)) << std::string(5000, 'x')
            << test_support::ReadFileBytes(ProjectFile(kBattle2));
        ASSERT_TRUE(out.good()) << path;
    }
    const int firstPiece = kit::LoadSound(ProjectFile(kBattle1).c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(firstPiece, 0);
    const int64_t firstFrames = kit::test::DecodedFrames(firstPiece);
    int rate = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, nullptr, nullptr), 0);
    char cutAt[32];
    std::snprintf(cutAt, sizeof cutAt, "cut at %.1f s", static_cast<double>(firstFrames) / rate);

    testing::internal::CaptureStderr();
    const int effect = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Effect);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GT(effect, 0);
    EXPECT_EQ(kit::test::DecodedFrames(effect), firstFrames) << "the first piece, whole";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find(cutAt), std::string::npos) << err << " lacks " << cutAt;
}

// The project's tracks joined to just under the 180 s bound, with an ID3v2
// tag of padding that fills the file up to the 32 MiB cap (or none), placed
// that many pieces in.
struct TaggedCase {
    const char* name;
    bool tagged;
    size_t tagAt;
};

void PrintTo(const TaggedCase& c, std::ostream* out) {
    *out << c.name;
}

const TaggedCase kTagged[] = {
    {"NoTag", false, 0},
    {"TagAmidTheFrames", true, 3},
    {"TagAfterTheFrames", true, 7},
};

// The header of an ID3v2 tag whose body is size bytes long.
std::string Id3v2Header(size_t size) {
    std::string header{'I', 'D', '3', 4, 0, 0};
    for (int shift : {21, 14, 7, 0}) header += static_cast<char>(size >> shift & 0x7F);  // syncsafe
    return header;
}

class EffectMemoryTest : public SoundTest, public testing::WithParamInterface<TaggedCase> {
protected:
    // Written a piece at a time: the file is never whole in this process's
    // memory before the load.
    std::string NearTheBound(const TaggedCase& c) {
        const char* pieces[] = {kBattle1, kBattle2, kBattle3, kBattle1,
                                kBattle2, kBattle3, kBattle1};  // 179 s
        size_t musicBytes = 0;
        for (const char* piece : pieces) musicBytes += std::filesystem::file_size(ProjectFile(piece));
        const size_t body = (size_t{32} << 20) - musicBytes - Id3v2Header(0).size();
        const std::string path = PathFor("tagged.mp3");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (size_t i = 0; i <= std::size(pieces); ++i) {
            if (c.tagged && i == c.tagAt) {
                out << Id3v2Header(body);
                const std::string padding(1 << 20, '\0');
                for (size_t left = body; left > 0; left -= std::min(left, padding.size()))
                    out.write(padding.data(), static_cast<std::streamsize>(std::min(left, padding.size())));
            }
            if (i < std::size(pieces)) out << test_support::ReadFileBytes(ProjectFile(pieces[i]));
        }
        EXPECT_TRUE(out.good()) << path;
        return path;
    }
};

// Loads path as an effect, the mixer already open (its own memory is not the
// load's), and says on standard error what the load cost. True when the
// effect was held, lasting nearly the bound, at a peak of its file, its
// samples and a few MiB of the decoder's, and holds its samples alone once
// loaded.
bool LoadsWithinItsFileAndSamples(const std::string& path) {
    RestartPeak();
    const Resident before = ReadResident();
    const int effect = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Effect);
    const Resident after = ReadResident();
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const int64_t frames = kit::test::DecodedFrames(effect);
    const long fileKib = static_cast<long>(std::filesystem::file_size(path) / 1024);
    const long samplesKib = static_cast<long>(frames * (SDL_AUDIO_BITSIZE(format) / 8) * channels / 1024);
    const long peakGrowth = after.peak - before.peak;
    const long heldGrowth = after.now - before.now;
    std::fprintf(stderr, "file %ld KiB, samples %ld KiB (%.1f s); peak +%ld KiB, held +%ld KiB\n", fileKib,
                 samplesKib, static_cast<double>(frames) / rate, peakGrowth, heldGrowth);
    return effect > 0 && frames > int64_t{170} * rate && peakGrowth < fileKib + samplesKib + 6 * 1024 &&
           heldGrowth < samplesKib + 4 * 1024;
}

// What one effect holds while it loads is its file, its samples and the
// decoder's own few hundred KiB, whatever tag the file carries and wherever:
// no copy of the tag, no second copy of the samples; once loaded, its samples
// alone. Measured in a process started afresh (the threadsafe death-test
// style re-runs this test alone), so that no memory freed by earlier tests
// hides what the load takes.
TEST_P(EffectMemoryTest, HoldsItsFileAndSamplesOnly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's quarantine holds every freed block";
#elif defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's shadow grows with every byte the load touches";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string path = NearTheBound(GetParam());
            const bool mixerOpen = kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect) > 0;
            std::exit(mixerOpen && LoadsWithinItsFileAndSamples(path) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Kit, EffectMemoryTest, testing::ValuesIn(kTagged),
                         [](const auto& info) { return std::string(info.param.name); });

// Music of any length is never held decoded: short or joined far past what
// its header claims, it plays through the one music hook, once in the
// background or looping, each play taking it over.
struct MusicCase {
    const char* name;
    std::vector<const char*> pieces;
};

void PrintTo(const MusicCase& c, std::ostream* out) {
    *out << c.name;
}

const MusicCase kMusic[] = {
    {"Short", {kDecide}},
    {"JoinedWithAShortFirstPiece",
     {kDecide, kBattle1, kBattle2, kBattle3, kBattle1, kBattle2, kBattle3, kBattle1, kBattle2, kBattle3}},
};

class MusicLoadTest : public SoundTest, public testing::WithParamInterface<MusicCase> {};

TEST_P(MusicLoadTest, PlaysThroughTheOneMusicHookAtAnyLength) {
    const MusicCase& c = GetParam();
    const int music = kit::LoadSound(Joined("music.mp3", c.pieces).c_str(), 3, kit::SoundUse::Music);
    ASSERT_GT(music, 0);
    EXPECT_EQ(kit::test::DecodedFrames(music), 0);
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Background), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 1);
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 1) << "the looping play took over from the first";
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicLoadTest, testing::ValuesIn(kMusic),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, LogRecordsCallsOnLiveHandlesOnly) {
    const std::string path = Effect();
    const int effect = kit::LoadSound(path.c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(effect, 0);
    kit::test::ClearSoundLog();
    kit::PlaySound(effect, kit::PlayMode::Background);
    kit::PlaySound(effect, kit::PlayMode::Loop);
    kit::StopSound(effect);
    kit::DeleteSound(effect);
    // None of these reaches a sound.
    EXPECT_EQ(kit::PlaySound(-1, kit::PlayMode::Loop), -1);
    EXPECT_EQ(kit::StopSound(-1), -1);
    EXPECT_EQ(kit::DeleteSound(-1), -1);
    EXPECT_EQ(kit::PlaySound(effect, kit::PlayMode::Loop), -1);
    EXPECT_EQ(kit::StopSound(effect), -1);
    EXPECT_EQ(kit::DeleteSound(effect), -1);

    const auto& log = kit::test::SoundLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, SoundEvent::Play);
    EXPECT_EQ(log[0].mode, kit::PlayMode::Background);
    EXPECT_EQ(log[1].kind, SoundEvent::Play);
    EXPECT_EQ(log[1].mode, kit::PlayMode::Loop);
    EXPECT_EQ(log[2].kind, SoundEvent::Stop);
    EXPECT_EQ(log[3].kind, SoundEvent::Delete);
    for (const SoundEvent& event : log) EXPECT_EQ(event.path, path);
}

// The silent driver stays open across Shutdown(): the next session starts as a
// fresh one, with nothing of the last one sounding and every play buffer free.
TEST_F(SoundTest, NextSessionStartsSilentWithItsEffectsOverlappingAgain) {
    const int music = kit::LoadSound(Music().c_str(), 3, kit::SoundUse::Music);
    const int effect = kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(music, 0);
    ASSERT_GT(effect, 0);
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Background), 0);
    ASSERT_EQ(kit::test::SoundingPlays(), 4);
    kit::Shutdown();
    ASSERT_EQ(kit::Init(), 0);
    EXPECT_EQ(kit::test::SoundingPlays(), 0) << "the looping music and the effects ended with their session";

    const int again = kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(again, 0);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(kit::PlaySound(again, kit::PlayMode::Background), 0);
        EXPECT_EQ(kit::test::ActivePlays(again), std::min(i, 3)) << "after play " << i;
    }
    EXPECT_EQ(kit::test::SoundingPlays(), 3);
}

TEST_F(SoundTest, HandlesDieWithShutdownAndAreNotReused) {
    const int first = kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect);
    ASSERT_GT(first, 0);
    kit::Shutdown();
    EXPECT_EQ(kit::PlaySound(first, kit::PlayMode::Background), -1);
    EXPECT_EQ(kit::StopSound(first), -1);
    EXPECT_EQ(kit::DeleteSound(first), -1);
    EXPECT_EQ(kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect), -1)
        << "nothing loads while shut down";
    ASSERT_EQ(kit::Init(), 0);
    EXPECT_TRUE(kit::test::SoundLog().empty());
    const int second = kit::LoadSound(Effect().c_str(), 3, kit::SoundUse::Effect);
    EXPECT_GT(second, first);
    EXPECT_EQ(kit::PlaySound(first, kit::PlayMode::Background), -1);
}

}  // namespace
