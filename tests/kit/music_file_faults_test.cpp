// Music whose file fails under it: a read that hangs (a network or FUSE file
// system that stops answering, stood in for by the test face's hold on music
// reads), and a file cut or emptied after its load. The battle goes on
// either way: nothing but the music's own reader waits for a read, and a cut
// is said in one line.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/kit/kit_fixture.h"
#include "tests/kit/mixer_output.h"
#include "tests/kit/music_cuts.h"
#include "tests/support/mp3_files.h"

namespace {

using MusicFileFaultsTest = KitTest;

int LoadMusic(const std::string& path) {
    return kit::LoadSound(path.c_str(), 3, kit::SoundUse::Music);
}

// Lets held music reads go when a test ends, however it ends.
struct ReleaseReadsAtEnd {
    ~ReleaseReadsAtEnd() { kit::test::ReleaseMusicReads(); }
};

// Runs steps on a thread of their own and waits for them to return, as long
// as WaitUntil waits at most. When they have not, the held reads are let go
// so that the steps can end, and the thread is joined all the same: a call
// that waits on a music read fails the test instead of hanging the suite.
bool ReturnWhileReadsHang(const std::function<void()>& steps) {
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        steps();
        returned = true;
    });
    const bool inTime = WaitUntil([&] { return returned.load(); });
    if (!inTime) kit::test::ReleaseMusicReads();
    worker.join();
    return inTime;
}

// The fault: the mixer's thread read and decoded the music's file inside the
// music hook, with SDL's audio lock held. A read that hung held the lock, so
// the next effect's play blocked the main thread on it: frames, battle start
// messages and the close all waited for the file system to answer. Shutdown
// lets go of a third music, never played, whose close would wait on that
// file system too.
TEST_F(MusicFileFaultsTest, HungMusicReadStall_FramesEffectsStopsPlaysAndShutdownGoOn) {
    const std::string battlePath =
        MakeFile("battle.mp3", test_support::Mp3FramesLasting(test_support::ProjectMusic(OLV_SOURCE_RES), 9));
    const std::string victoryPath = MakeFile("victory.mp3", test_support::Layer1Frames(250));
    const std::string defeatPath = MakeFile("defeat.mp3", test_support::Layer1Frames(250));
    const int battle = LoadMusic(battlePath);
    const int victory = LoadMusic(victoryPath);
    const int effect = kit::LoadSound(OLV_SOURCE_RES "/sounds_02/001.mp3", 3, kit::SoundUse::Effect);
    ASSERT_GT(battle, 0);
    ASSERT_GT(victory, 0);
    ASSERT_GT(LoadMusic(defeatPath), 0);
    ASSERT_GT(effect, 0);
    const ReleaseReadsAtEnd release;
    MixerOutput output;

    kit::test::HoldMusicReads();
    const bool returned = ReturnWhileReadsHang([&] {
        ASSERT_EQ(kit::PlaySound(battle, kit::PlayMode::Loop), 0);
        ASSERT_TRUE(WaitUntil([] { return kit::test::HeldMusicReads() == 1; })) << "the music never read";
        EXPECT_TRUE(output.Passed(2)) << "the mixer waits for the read";
        EXPECT_EQ(kit::test::ActivePlays(battle), 1) << "the music plays on, silent while its reader waits";
        // Each effect's play takes the mixer's lock, which each pass holds.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(kit::ProcessMessages(), 0);
            kit::Flip();
            EXPECT_EQ(kit::PlaySound(effect, kit::PlayMode::Background), 0);
            EXPECT_TRUE(output.Passed(1));
        }
        EXPECT_EQ(kit::StopSound(battle), 0);
        EXPECT_EQ(kit::PlaySound(victory, kit::PlayMode::Loop), 0);
        EXPECT_TRUE(WaitUntil([] { return kit::test::HeldMusicReads() == 2; })) << "the next music reads too";
        EXPECT_EQ(kit::test::ActivePlays(victory), 1);
        kit::Shutdown();
    });
    ASSERT_TRUE(returned) << "a call of the kit waited for a music read";
    EXPECT_TRUE(WaitUntil([] { return kit::test::HeldMusicReads() == 3; }))
        << "both readers in their reads and the third file in its close, nothing waiting for them: "
        << kit::test::HeldMusicReads() << " held";
    kit::test::ReleaseMusicReads();
    EXPECT_TRUE(WaitUntil([] { return kit::test::MusicReaders() == 0 && kit::test::HeldMusicReads() == 0; }))
        << kit::test::MusicReaders() << " readers still running after their reads returned";
}

// A music read that hangs when the program ends holds up neither the close
// nor the exit: the close ends the frame loop, Shutdown returns, and the
// process ends with its own status while the reader still waits. Run in a
// process started afresh (the threadsafe death-test style re-runs this test
// alone); there an alarm ends a process that hangs, which fails the test
// rather than hanging the suite.
TEST_F(MusicFileFaultsTest, HungMusicReadHoldsUpNeitherTheCloseNorTheExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path =
        MakeFile("music.mp3", test_support::Mp3FramesLasting(test_support::ProjectMusic(OLV_SOURCE_RES), 9));
    EXPECT_EXIT(
        {
            alarm(20);
            const int music = LoadMusic(path);
            kit::test::HoldMusicReads();
            const bool held = music > 0 && kit::PlaySound(music, kit::PlayMode::Loop) == 0 &&
                              WaitUntil([] { return kit::test::HeldMusicReads() == 1; });
            kit::test::RequestClose();
            const bool closed = kit::ProcessMessages() == -1;
            kit::Shutdown();
            std::exit(held && closed && kit::test::HeldMusicReads() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Music loaded, then its file emptied or cut to half under it: each play ends
// where the file now ends and says so in one line naming the file, once per
// play. (MusicReaderCutFileTest reads a looping play round and round.)
using kit_test::CutCase;
using kit_test::kCuts;

class MusicFileCutTest : public MusicFileFaultsTest, public testing::WithParamInterface<CutCase> {};

TEST_P(MusicFileCutTest, EachPlaySaysSoInOneLineNamingTheFile) {
    const std::string path =
        MakeFile("music.mp3", test_support::Mp3FramesLasting(test_support::ProjectMusic(OLV_SOURCE_RES), 2));
    const int music = LoadMusic(path);
    ASSERT_GT(music, 0);
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, static_cast<uintmax_t>(static_cast<double>(size) * GetParam().keep));
    for (int play = 1; play <= 2; ++play) {
        testing::internal::CaptureStderr();
        ASSERT_EQ(kit::PlaySound(music, kit::PlayMode::Background), 0);
        const bool ended = WaitUntil([&] { return kit::test::ActivePlays(music) == 0; });
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended) << "play " << play << " never ended";
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "play " << play << ": " << err;
        EXPECT_NE(err.find("kit: sound " + path + " is cut at"), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicFileCutTest, testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
