// Sounds in test mode: loads succeed or fail by the file, plays overlap up to
// the play buffers, and every call on a live handle is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"
#include "tests/support/files.h"

namespace {

using kit::test::SoundEvent;

using test_support::WriteSilentMp3;

class SoundTest : public KitTest {
protected:
    std::string Effect() {
        const std::string path = PathFor("effect.mp3");
        WriteSilentMp3(path, 40);  // about 1 s
        return path;
    }
    std::string Music() {
        const std::string path = PathFor("music.mp3");
        WriteSilentMp3(path, 500);  // about 13 s: streamed
        return path;
    }
};

TEST_F(SoundTest, LoadSucceedsOrFailsByTheFile) {
    const std::string text = PathFor("text.mp3");
    std::ofstream(text) << "this is not a sound\n";
    const std::string empty = PathFor("empty.mp3");
    std::ofstream{empty};
    EXPECT_EQ(kit::LoadSound(PathFor("missing.mp3").c_str(), 3), -1);
    EXPECT_EQ(kit::LoadSound(text.c_str(), 3), -1);
    EXPECT_EQ(kit::LoadSound(empty.c_str(), 3), -1);
    EXPECT_GT(kit::LoadSound(Effect().c_str(), 3), 0);
    EXPECT_GT(kit::LoadSound(Music().c_str(), 3), 0);
}

TEST_F(SoundTest, EffectOverlapsItselfUpToItsBuffers) {
    const int effect = kit::LoadSound(Effect().c_str(), 3);
    ASSERT_GT(effect, 0);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Background), 0);
        EXPECT_EQ(kit::test::ActivePlays(effect), std::min(i, 3)) << "after play " << i;
    }
    kit::StopSound(effect);
    EXPECT_EQ(kit::test::ActivePlays(effect), 0);
}

TEST_F(SoundTest, MusicLoopsUntilStoppedAndOneMusicAtATime) {
    const int battle = kit::LoadSound(Music().c_str(), 3);
    WriteSilentMp3(PathFor("victory.mp3"), 500);
    const int victory = kit::LoadSound(PathFor("victory.mp3").c_str(), 3);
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

// A long file in place of an effect is still an effect: played in the
// background it is decoded onto channels of its own, overlaps itself up to its
// buffers, and the looping music keeps the music stream throughout.
TEST_F(SoundTest, LongEffectLeavesTheLoopingMusicPlaying) {
    const int music = kit::LoadSound(Music().c_str(), 3);
    const std::string longEffect = PathFor("long_effect.mp3");
    WriteSilentMp3(longEffect, 360);  // about 9.4 s: past the length decoded at load
    const int effect = kit::LoadSound(longEffect.c_str(), 3);
    ASSERT_GT(music, 0);
    ASSERT_GT(effect, 0);
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Background), 0);
        EXPECT_EQ(kit::test::ActivePlays(effect), std::min(i, 3)) << "after play " << i;
        EXPECT_EQ(kit::test::ActivePlays(music), 1) << "after play " << i;
    }
    kit::StopSound(effect);
    EXPECT_EQ(kit::test::ActivePlays(effect), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 1);
    // Played looping, the long sound is music again and takes the stream over.
    kit::PlaySound(effect, kit::PlayMode::Background);
    ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Loop), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 0);
    EXPECT_EQ(kit::test::ActivePlays(effect), 2) << "its effect play and its looping play";
    kit::DeleteSound(effect);
    EXPECT_EQ(kit::test::ActivePlays(effect), 0);
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    EXPECT_EQ(kit::test::ActivePlays(music), 1);
}

TEST_F(SoundTest, LogRecordsCallsOnLiveHandlesOnly) {
    const std::string path = Effect();
    const int effect = kit::LoadSound(path.c_str(), 3);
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
    const int music = kit::LoadSound(Music().c_str(), 3);
    const int effect = kit::LoadSound(Effect().c_str(), 3);
    ASSERT_GT(music, 0);
    ASSERT_GT(effect, 0);
    ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Loop), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(kit::PlaySound(effect, kit::PlayMode::Background), 0);
    ASSERT_EQ(kit::test::SoundingPlays(), 4);
    kit::Shutdown();
    ASSERT_EQ(kit::Init(), 0);
    EXPECT_EQ(kit::test::SoundingPlays(), 0) << "the looping music and the effects ended with their session";

    const int again = kit::LoadSound(Effect().c_str(), 3);
    ASSERT_GT(again, 0);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(kit::PlaySound(again, kit::PlayMode::Background), 0);
        EXPECT_EQ(kit::test::ActivePlays(again), std::min(i, 3)) << "after play " << i;
    }
    EXPECT_EQ(kit::test::SoundingPlays(), 3);
}

TEST_F(SoundTest, HandlesDieWithShutdownAndAreNotReused) {
    const int first = kit::LoadSound(Effect().c_str(), 3);
    ASSERT_GT(first, 0);
    kit::Shutdown();
    EXPECT_EQ(kit::PlaySound(first, kit::PlayMode::Background), -1);
    EXPECT_EQ(kit::StopSound(first), -1);
    EXPECT_EQ(kit::DeleteSound(first), -1);
    EXPECT_EQ(kit::LoadSound(Effect().c_str(), 3), -1) << "nothing loads while shut down";
    ASSERT_EQ(kit::Init(), 0);
    EXPECT_TRUE(kit::test::SoundLog().empty());
    const int second = kit::LoadSound(Effect().c_str(), 3);
    EXPECT_GT(second, first);
    EXPECT_EQ(kit::PlaySound(first, kit::PlayMode::Background), -1);
}

}  // namespace
