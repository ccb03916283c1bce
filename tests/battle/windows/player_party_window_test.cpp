// The party window: rows of names, hit points and gauges, and what it owns.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/character.h"
#include "battle/windows/atb_gauge.h"
#include "battle/windows/player_party_window.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/windows/window_fixture.h"
#include "tests/support/screen_pixels.h"

namespace {

// Four members, and a slots array pointing at them in the form SetCharacters takes.
class PartyWindowTest : public WindowTest {
protected:
    PartyWindowTest() {
        for (int i = 0; i < 4; ++i) slots[i] = &members[i];
    }
    CCharacter members[4];
    CCharacter* slots[4];
};

// SetCharacters stores the pointers and places gauge i at (window x + 120, window y + 8 + 15 × i).
// It sets every value to 0, which is why gauge 2's 80 is gone. Each gauge has its own image
// handle.
TEST_F(PartyWindowTest, GaugesSitBesideTheRowsAndStartEmpty) {
    CPlayerPartyWindow window;
    ASSERT_TRUE(window.Create(130, 170, 190, 70));
    window.gauges[2]->value = 80;
    ASSERT_TRUE(window.SetCharacters(slots));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window.characters[i], &members[i]);
        EXPECT_EQ(window.gauges[i]->x, 250);
        EXPECT_EQ(window.gauges[i]->y, 178 + 15 * i);
        EXPECT_EQ(window.gauges[i]->value, 0);
        EXPECT_GT(window.gauges[i]->image, 0);
        for (int j = 0; j < i; ++j) EXPECT_NE(window.gauges[i]->image, window.gauges[j]->image);
    }
}

// Hit points are right-aligned in five columns, so 7 becomes four spaces and 7. Values wider than
// that, such as 1234567, are shown whole.
TEST_F(PartyWindowTest, RowsShowNameHitPointsInFiveColumnsAndGauge) {
    const char* names[4] = {"Alice", "ボブ", "C", "Dee"};
    const int hp[4] = {7, 1234567, 0, 99999};
    const char* shown[4] = {"    7", "1234567", "    0", "99999"};
    const int values[4] = {0, 2, 99, 100};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(members[i].charInfo.name, names[i]);
        members[i].charInfo.hp = hp[i];
    }

    // Reference: frame and gauges without members, then the texts by hand.
    CPlayerPartyWindow window;
    ASSERT_TRUE(window.Create(130, 170, 190, 70));
    ASSERT_TRUE(window.SetCharacters(slots));
    for (int i = 0; i < 4; ++i) window.gauges[i]->value = values[i];
    // With every member pointer null, Draw gives only the frame and the gauges, and the texts are
    // then added by hand at x 140 and 215.
    for (CCharacter*& member : window.characters) member = nullptr;
    window.Draw();
    for (int i = 0; i < 4; ++i) {
        kit::DrawText(140, 178 + 15 * i, names[i], kWhite);
        kit::DrawText(215, 178 + 15 * i, shown[i], kWhite);
    }
    // The gauge images go over the texts, as in the window's own order.
    for (int i = 0; i < 4; ++i) window.gauges[i]->Draw();
    const std::vector<uint32_t> expected = Snapshot(kWholeScreen);

    kit::test::ClearBackScreen(kSentinel);
    // SetCharacters puts the pointers back and resets the gauges to zero, so the values are set
    // again.
    ASSERT_TRUE(window.SetCharacters(slots));
    for (int i = 0; i < 4; ++i) window.gauges[i]->value = values[i];
    window.Draw();
    EXPECT_TRUE(RegionMatches(kWholeScreen, expected));
}

// The name array is filled with N up to the level field and has no terminator. Level gets a
// non-zero filler, so any text read past the array would differ from the reference, which shows 33
// N's.
TEST_F(PartyWindowTest, FullLengthNameIsReadWithinItsArray) {
    CHAR_INFO_ST& info = members[0].charInfo;
    std::memset(reinterpret_cast<char*>(&info) + offsetof(CHAR_INFO_ST, name), 'N',
                offsetof(CHAR_INFO_ST, level) - offsetof(CHAR_INFO_ST, name));
    info.level = 0x5A5A5A5A;
    info.hp = 1;

    CPlayerPartyWindow window;
    ASSERT_TRUE(window.Create(130, 170, 190, 70));
    ASSERT_TRUE(window.SetCharacters(slots));
    window.characters[0] = nullptr;
    window.Draw();
    kit::DrawText(140, 178, std::string(33, 'N').c_str(), kWhite);
    kit::DrawText(215, 178, "    1", kWhite);
    window.gauges[0]->Draw();
    const std::vector<uint32_t> expected = Snapshot(kWholeScreen);

    kit::test::ClearBackScreen(kSentinel);
    window.characters[0] = &members[0];
    window.Draw();
    EXPECT_TRUE(RegionMatches(kWholeScreen, expected));
}

TEST_F(PartyWindowTest, OwnsItsGaugesAndEveryImage) {
    const int before = kit::test::LiveImageCount();
    auto window = std::make_unique<CPlayerPartyWindow>();
    ASSERT_TRUE(window->Create(130, 170, 190, 70));
    ASSERT_TRUE(window->SetCharacters(slots));
    // Create and SetCharacters together add 13 live images, four of them the gauges' own images. A
    // second round of both leaves the count unchanged.
    EXPECT_EQ(kit::test::LiveImageCount(), before + 9 + 4);
    ASSERT_TRUE(window->Create(130, 170, 190, 70));
    ASSERT_TRUE(window->SetCharacters(slots));
    EXPECT_EQ(kit::test::LiveImageCount(), before + 9 + 4);
    // Deleting through a CFrameWindow pointer frees every image the party window made.
    std::unique_ptr<CFrameWindow> asFrame(window.release());
    asFrame.reset();
    EXPECT_EQ(kit::test::LiveImageCount(), before);
}

TEST_F(PartyWindowTest, MissingGaugeImageEndsTheProgramNamingThePath) {
    // With the gauge picture removed, SetCharacters's load fails, and the process must exit with
    // code 255 and a message that contains the regex-escaped path.
    std::remove(kGaugePath);
    const std::string message = std::string(reinterpret_cast<const char*>(u8"画像読み込み失敗 \\[")) +
                                "\\./res/graphs_02/atb_gauge\\.png\\]";
    EXPECT_EXIT(
        {
            CPlayerPartyWindow window;
            window.Create(130, 170, 190, 70);
            window.SetCharacters(slots);
        },
        testing::ExitedWithCode(255), message);
}

}  // namespace
