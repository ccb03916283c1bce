// Whole frames of the back screen with the real res/ folder, compared exactly
// with the pictures in tests/battle/golden. OLV_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_system.h"
#include "battle/display_manager.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/menu_fixture.h"
#include "tests/support/screen_pixels.h"

namespace fs = std::filesystem;

namespace {

using namespace menu_test;

constexpr uint32_t kSeed = 20261214;
constexpr int kFrameLimit = 20000;

bool UpdatingGolden() {
    const char* flag = std::getenv("OLV_UPDATE_GOLDEN");
    return flag != nullptr && std::string(flag) == "1";
}

// 0xAARRGGBB pixels of a 320 x 240 PNG; empty when it cannot be read.
std::vector<uint32_t> ReadScreenPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
    image.format = PNG_FORMAT_BGRA;  // little-endian words of 0xAARRGGBB
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    if (image.width != 320 || image.height != 240 ||
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

testing::AssertionResult MatchesGolden(const std::string& name) {
    const std::string path = std::string(OLV_GOLDEN_DIR) + "/" + name;
    if (UpdatingGolden()) {
        if (!kit::test::WriteBackScreenPng(path))
            return testing::AssertionFailure() << "cannot write " << path;
        std::fprintf(stderr, "rewrote %s\n", path.c_str());
        return testing::AssertionSuccess();
    }
    const std::vector<uint32_t> expected = ReadScreenPng(path);
    if (expected.empty()) {
        return testing::AssertionFailure() << "cannot read " << path << " (OLV_UPDATE_GOLDEN=1 makes it)";
    }
    return RegionMatches(kWholeScreen, expected);
}

// The battle program's own data in place of the fixture's pictures and tables.
class GoldenTest : public MenuTest {
protected:
    void SetUp() override {
        core_test::BattleCoreTest::SetUp();
        fs::remove_all("res");
        fs::copy(OLV_SOURCE_RES, "res", fs::copy_options::recursive);
        kit::SetRandomSeed(kSeed);
        kit::test::ClearBackScreen(0);
    }

    // From the start screen, a key starts the default battle; then frames
    // until the first turn opens.
    void PlayToFirstTurn() {
        KeyFrame({kKeyX});
        ASSERT_EQ(battle_->state, BATTLE_STATE_BATTLE);
        for (int i = 0; i < kFrameLimit && dm()->menuState != MENU_STATE_COMMAND; ++i) Frame();
        ASSERT_EQ(dm()->menuState, MENU_STATE_COMMAND);
    }
};

TEST_F(GoldenTest, StartScreen) {
    Frame();
    EXPECT_TRUE(MatchesGolden("start_screen.png"));
}

TEST_F(GoldenTest, CommandChoiceThenTargetChoice) {
    PlayToFirstTurn();
    EXPECT_TRUE(MatchesGolden("command_choice.png"));
    KeyFrame({kKeyX});
    KeyFrame({kKeyLeft});
    ASSERT_EQ(dm()->menuState, MENU_STATE_TARGET);
    EXPECT_TRUE(MatchesGolden("target_choice.png"));
}

// "たたかう" and the first target offered, turn after turn, wins the default battle.
TEST_F(GoldenTest, FightingEveryTurnWinsTheDefaultBattle) {
    PlayToFirstTurn();
    for (int i = 0; i < kFrameLimit && battle_->state == BATTLE_STATE_BATTLE; ++i) {
        if (dm()->menuState == MENU_STATE_COMMAND || dm()->menuState == MENU_STATE_TARGET) {
            KeyFrames({{kKeyX}, {}});
        } else {
            Frame();
        }
    }
    ASSERT_EQ(battle_->state, BATTLE_STATE_WIN);
    Frames(60);  // the last numbers have gone; nothing moves any more
    EXPECT_TRUE(MatchesGolden("victory.png"));
}

// A default party whose four members start without hit points loses the
// default battle in its first frame, the one after the key's.
TEST_F(GoldenTest, PartyWithoutHitPointsLosesAtOnce) {
    std::ifstream in("res/default.csv", std::ios::binary);
    std::ostringstream party;
    std::string line;
    for (bool first = true; std::getline(in, line); first = false) {
        if (!first) {
            // id,name, level, job level, position, exp, hp, ...: hp is the seventh field.
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
            ASSERT_GT(fields.size(), 7u) << line;
            fields[6] = " 0";
            line = fields[0];
            for (size_t i = 1; i < fields.size(); ++i) line += "," + fields[i];
        }
        party << line << '\n';
    }
    in.close();
    std::ofstream("res/default.csv", std::ios::binary | std::ios::trunc) << party.str();
    KeyFrame({kKeyX});
    Frame();
    ASSERT_EQ(battle_->state, BATTLE_STATE_LOSE);
    Frames(60);
    EXPECT_TRUE(MatchesGolden("defeat.png"));
}

}  // namespace
