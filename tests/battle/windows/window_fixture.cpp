/*
 * Gives every window test fresh surroundings. SetUp makes a private temp working directory, writes
 * generated PNG pictures and silent MP3 sounds under ./res, switches the kit to test mode and then
 * runs the battle program's start-up, which loads those files. It also clears the sound log and
 * back screen. TearDown shuts the kit down, sets the effect sound handles back to -1 and then
 * removes the directory, so the kit is closed before its files are deleted.
 */
#include "tests/battle/windows/window_fixture.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "battle/program.h"
#include "battle/program_startup.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "tests/support/screen_pixels.h"

namespace {

// The chip picture is 144 x 16: nine 16-pixel-wide opaque tiles, each of one solid colour. For
// example, x 40 gives 40 / 16 = 2, so it takes kChipColors[2].
void WriteChipFixture() {
    std::vector<uint32_t> pixels(144 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 144; ++x) pixels[y * 144 + x] = 0xFF000000u | kChipColors[x / 16];
    }
    ASSERT_TRUE(WriteArgbPng(kChipPath, 144, 16, pixels));
}

// Pixels start as zero, which is fully transparent. Only column 0 of each of the 10 rows and the
// single pixel at (30, 3) are made opaque.
void WriteGaugeFixture() {
    std::vector<uint32_t> pixels(70 * 10, 0x00000000u);
    for (int y = 0; y < 10; ++y) pixels[y * 70] = 0xFF000000u | kGaugeEdge;
    pixels[3 * 70 + 30] = 0xFF000000u | kGaugeMark;
    ASSERT_TRUE(WriteArgbPng(kGaugePath, 70, 10, pixels));
}

}  // namespace

void WindowTest::SetUp() {
    dir_ = std::make_unique<test_support::TempWorkDir>("olv-windows");

    std::filesystem::create_directories("res/graphs_02");
    std::filesystem::create_directories("res/sounds_01");
    std::filesystem::create_directories("res/sounds_02");
    WriteChipFixture();
    WriteGaugeFixture();
    // Every sound the start-up loads must exist before StartUpBattleProgram runs, and that
    // includes the two effect sounds the menu tests listen for.
    for (const char* sound :
         {"./res/sounds_01/battle_001.mp3", "./res/sounds_01/battle_002.mp3",
          "./res/sounds_01/battle_003.mp3", "./res/sounds_02/001.mp3", kCancelPath, kCursorPath}) {
        ASSERT_TRUE(test_support::WriteSilentMp3(sound, 20)) << sound;
    }

    kit::test::EnableTestMode();
    const StartupOutcome outcome = StartUpBattleProgram({});
    ASSERT_TRUE(outcome.kitStarted);
    ASSERT_TRUE(outcome.fontFound);
    // The menu tests expect the cursor and cancel sounds, so a start-up that left either handle at
    // -1 stops the test here.
    ASSERT_NE(g_cancelSound, -1);
    ASSERT_NE(g_cursorSound, -1);
    // Anything the start-up logged or drew is dropped, so each test begins with an empty sound log
    // and a screen of kSentinel.
    kit::test::ClearSoundLog();
    kit::test::ClearBackScreen(kSentinel);
}

void WindowTest::TearDown() {
    kit::Shutdown();
    g_decideSound = g_cancelSound = g_cursorSound = -1;
    dir_.reset();
}
