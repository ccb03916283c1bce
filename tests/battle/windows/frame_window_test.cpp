// The frame and gradient every window draws, image ownership, and hidden
// windows of every class.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "battle/character.h"
#include "battle/enemy.h"
#include "battle/windows/atb_gauge.h"
#include "battle/windows/enemy_party_window.h"
#include "battle/windows/info_window.h"
#include "battle/windows/item_window.h"
#include "battle/windows/player_party_window.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/windows/window_fixture.h"
#include "tests/support/screen_pixels.h"

namespace {

// Gradient colour of row row of a window's 320 x 240 background: line k is 8
// pixels thick around y = 8k, so it covers rows 8k - 4 to 8k + 3; rows 236 to
// 239 lie under no line and stay black.
uint32_t GradientRow(int row) {
    static constexpr int kPale[15] = {128, 119, 110, 102, 93, 85, 76, 68, 59, 51, 42, 34, 25, 17, 8};
    // Picks the line covering the row. For example, rows 108 to 115 give k = 14 and row 116 gives
    // k = 15.
    const int k = (row + 4) / 8;
    if (k < 15) return static_cast<uint32_t>(kPale[k] << 16 | kPale[k] << 8 | 255);
    if (k < 30) return static_cast<uint32_t>(367 - 8 * k);
    return 0x000000;
}

// The kit's nearest-neighbour stretch samples the source at the centre of
// each destination pixel.
int SourceRow(int windowRow, int windowHeight) {
    // Maps a window row to a background row through the pixel centre. For example, with h = 70,
    // row 0 gives 240 / 140 = 1 and row 69 gives 33360 / 140 = 238.
    return (2 * windowRow + 1) * 240 / (2 * windowHeight);
}

class FrameTest : public WindowTest {};

TEST_F(FrameTest, BackgroundHoldsTheGradientRowsOfTheCentredLines) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 170, 130, 70));
    int w = 0, h = 0;
    // The background is always 320 x 240, whatever the window's size, and drawn unscaled at the
    // origin it must reproduce GradientRow on every row.
    ASSERT_EQ(kit::GetImageSize(window.background, &w, &h), 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    kit::DrawImage(0, 0, window.background, false);
    EXPECT_TRUE(RegionMatches(kWholeScreen, [](int, int y) { return GradientRow(y); }));
    // Spot values of the colour ramp, independent of the row rule above.
    EXPECT_EQ(kit::test::Pixel(5, 0), 0x8080FFu);
    EXPECT_EQ(kit::test::Pixel(5, 115), 0x0808FFu);
    EXPECT_EQ(kit::test::Pixel(5, 116), 0x0000F7u);
    EXPECT_EQ(kit::test::Pixel(5, 120), 0x0000F7u);
    EXPECT_EQ(kit::test::Pixel(5, 235), 0x000087u);
    EXPECT_EQ(kit::test::Pixel(5, 236), 0x000000u);
}

TEST_F(FrameTest, FullScreenWindowShowsTheGradientUnsqueezed) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 0, 320, 240));
    window.Draw();
    // At 320 x 240 the stretch is one to one, so the rows inside the 16-pixel frame match the
    // gradient rows directly.
    EXPECT_TRUE(RegionMatches({16, 16, 288, 208}, [](int, int y) { return GradientRow(y); }));
}

// The enemy list's rectangle: 130 is not a multiple of 16, so the edges end
// at x + 127 and the right-hand corners, drawn last, sit at x + 114.
TEST_F(FrameTest, ChipsAtTheEdgesOfA130WideWindow) {
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 170, 130, 70));
    window.Draw();
    // Uses window-local coordinates, and outside the window only the sentinel may show. Corners
    // win over edges and edges over the gradient, which is sampled through SourceRow with h = 70.
    const auto expected = [](int px, int py) -> uint32_t {
        const int lx = px, ly = py - 170;
        if (lx >= 130 || ly < 0) return kSentinel;
        // The right chips start at 114 = 130 - 16 and the bottom chips at 54 = 70 - 16.
        const bool left = lx < 16, right = lx >= 114, top = ly < 16, bottom = ly >= 54;
        if (top && left) return kChipColors[0];
        if (top && right) return kChipColors[1];
        if (bottom && left) return kChipColors[2];
        if (bottom && right) return kChipColors[3];
        if (top) return kChipColors[4];
        if (bottom) return kChipColors[5];
        if (left) return kChipColors[6];
        if (right) return kChipColors[7];
        return GradientRow(SourceRow(ly, 70));
    };
    EXPECT_TRUE(RegionMatches({0, 160, 150, 80}, expected));
}

// The information window's rectangle: 25 high, so one side chip per side at y
// and the bottom corners and bottom edge at y + 9, over the top ones. No
// background row is left uncovered.
TEST_F(FrameTest, ChipsAtTheEdgesOfA25HighWindow) {
    CInfoWindow window;
    ASSERT_TRUE(window.Create(20, 5, 280, 25));
    window.Draw();
    const auto expected = [](int px, int py) -> uint32_t {
        const int lx = px - 20, ly = py - 5;
        if (lx < 0 || lx >= 280 || ly < 0 || ly >= 25) return kSentinel;
        // The bottom chips start at 25 - 16 = 9 and cover rows 9 to 24 over the top ones, so rows
        // 0 to 8 keep the top chips. Corners fill columns 0 to 15 and 264 to 279, and edges fill
        // the rest.
        const bool upper = ly < 9;
        if (lx < 16) return upper ? kChipColors[0] : kChipColors[2];
        if (lx >= 264) return upper ? kChipColors[1] : kChipColors[3];
        return upper ? kChipColors[4] : kChipColors[5];
    };
    EXPECT_TRUE(RegionMatches({10, 0, 300, 40}, expected));
}

struct Probe {
    int x;
    int y;
    int chip;
};

struct SmallCase {
    const char* name;
    int w;
    int h;
    int absentA;  // chip indices that must not be drawn
    int absentB;
    std::vector<Probe> probes;  // what shows where the chips overlap
};

void PrintTo(const SmallCase& c, std::ostream* os) {
    *os << c.name;
}

class SmallWindowTest : public WindowTest, public testing::WithParamInterface<SmallCase> {};

// The far corners and edges sit 16 pixels before the far side, so they reach
// outside a window smaller than a chip, over the near ones.
TEST_P(SmallWindowTest, DrawsNoEdgeChipsInTheShortDirection) {
    const SmallCase& c = GetParam();
    CMsgWindow window;
    ASSERT_TRUE(window.Create(100, 100, c.w, c.h));
    window.Draw();
    int absent = 0;
    // Counts pixels of either forbidden chip colour over the whole screen, where any such pixel
    // fails the case.
    for (uint32_t p : Snapshot(kWholeScreen))
        absent += p == kChipColors[c.absentA] || p == kChipColors[c.absentB];
    EXPECT_EQ(absent, 0);
    for (const Probe& p : c.probes) {
        EXPECT_EQ(kit::test::Pixel(p.x, p.y), kChipColors[p.chip]) << "at (" << p.x << "," << p.y << ")";
    }
}

// At w = 10 the right chips start at 94 = 100 + 10 - 16 and cover 94 to 109, over the left chips
// at 100 to 115, so only 110 to 115 show a left chip. At h = 10 the same happens vertically from y
// = 94.
const SmallCase kSmallCases[] = {
    {"NarrowerThan16HasNoTopOrBottomEdge",
     10,
     40,
     4,
     5,
     {{94, 100, 1}, {110, 100, 0}, {100, 120, 7}, {110, 120, 6}, {94, 139, 3}, {109, 139, 3}, {110, 139, 2}}},
    {"LowerThan16HasNoSideEdge",
     40,
     10,
     6,
     7,
     {{100, 100, 2}, {100, 110, 0}, {120, 100, 5}, {120, 112, 4}, {124, 100, 3}, {124, 110, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Windows, SmallWindowTest, testing::ValuesIn(kSmallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, WindowOwnsItsNineImagesAcrossRepeatedCreate) {
    // The live image count rises by nine on Create and stays the same after a second Create, so
    // the first images are not left behind. It returns to the start count when the window is
    // destroyed.
    const int before = kit::test::LiveImageCount();
    auto window = std::make_unique<CMsgWindow>();
    EXPECT_EQ(kit::test::LiveImageCount(), before);
    ASSERT_TRUE(window->Create(0, 0, 100, 50));
    EXPECT_EQ(kit::test::LiveImageCount(), before + 9);
    ASSERT_TRUE(window->Create(10, 10, 60, 40));
    EXPECT_EQ(kit::test::LiveImageCount(), before + 9);
    window.reset();
    EXPECT_EQ(kit::test::LiveImageCount(), before);
}

TEST_F(FrameTest, WindowNeverCreatedDeletesNoOneElsesImage) {
    // A window that never ran Create must not delete an image it did not make when it is
    // destroyed.
    const int other = kit::MakeImage(4, 4, false);
    ASSERT_NE(other, -1);
    const int before = kit::test::LiveImageCount();
    { CMsgWindow window; }
    EXPECT_EQ(kit::test::LiveImageCount(), before);
}

TEST_F(FrameTest, CreateLeavesTheBackScreenAsDrawTarget) {
    // Create is entered with an offscreen draw target, and the line drawn afterwards must still
    // land on the screen that Pixel reads.
    const int offscreen = kit::MakeImage(320, 240, false);
    ASSERT_EQ(kit::SetDrawTarget(offscreen), 0);
    CMsgWindow window;
    ASSERT_TRUE(window.Create(0, 0, 64, 64));
    kit::DrawLine(200, 100, 210, 100, 0xABCDEF, 1);
    EXPECT_EQ(kit::test::Pixel(205, 100), 0xABCDEFu);
}

TEST_F(FrameTest, MissingChipImageEndsTheProgramNamingThePath) {
    // Without the chip image, Create must end the process with code 255 and the load-failure text.
    // Brackets and dots are escaped because EXPECT_EXIT matches a regular expression.
    std::remove(kChipPath);
    const std::string message = std::string(reinterpret_cast<const char*>(u8"画像読み込み失敗 \\[")) +
                                "\\./res/graphs_02/wnd_frame_chip\\.png\\]";
    EXPECT_EXIT(
        {
            CMsgWindow window;
            window.Create(0, 0, 100, 50);
        },
        testing::ExitedWithCode(255), message);
}

// Each class with something to show, drawn once shown and once hidden.
struct HiddenCase {
    const char* name;
    std::function<std::unique_ptr<CFrameWindow>(CCharacter** members, CEnemy** enemies)> make;
};

void PrintTo(const HiddenCase& c, std::ostream* os) {
    *os << c.name;
}

class HiddenWindowTest : public WindowTest, public testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenWindowTest, HiddenWindowDrawsNothingAtAll) {
    // Names and hit points give every class something to draw, and the enemy array holds one enemy
    // in slot 0 with nine null slots.
    CCharacter memberStore[4];
    CCharacter* members[4] = {&memberStore[0], &memberStore[1], &memberStore[2], &memberStore[3]};
    for (CCharacter& m : memberStore) {
        std::strcpy(m.charInfo.name, "Member");
        m.charInfo.hp = 42;
    }
    CEnemy enemy;
    enemy.enemyInfo.id = 1;
    std::strcpy(enemy.enemyInfo.name, "Slime");
    enemy.hp = 5;
    CEnemy* enemies[10] = {&enemy};

    std::unique_ptr<CFrameWindow> window = GetParam().make(members, enemies);
    window->Draw();
    int changed = 0;
    // The shown pass must change at least one pixel, or the hidden pass would show nothing.
    for (uint32_t p : Snapshot(kWholeScreen)) changed += p != kSentinel;
    ASSERT_GT(changed, 0) << "shown, the window must draw something";

    kit::test::ClearBackScreen(kSentinel);
    // visible = 0 must stop both the frame and the content, so every pixel stays the sentinel.
    window->visible = 0;
    window->Draw();
    EXPECT_TRUE(RegionMatches(kWholeScreen, [](int, int) { return kSentinel; }));
}

// Each factory creates and fills one window class and returns it through the CFrameWindow base, so
// Draw and visible are reached only through that base.
const HiddenCase kHiddenCases[] = {
    {"MessageWindow",
     [](CCharacter**, CEnemy**) {
         auto w = std::make_unique<CMsgWindow>();
         w->Create(0, 170, 130, 70);
         w->SetText("Text");
         return std::unique_ptr<CFrameWindow>(std::move(w));
     }},
    {"InfoWindow",
     [](CCharacter**, CEnemy**) {
         auto w = std::make_unique<CInfoWindow>();
         w->Create(20, 5, 280, 25);
         w->SetText("勝利した");
         return std::unique_ptr<CFrameWindow>(std::move(w));
     }},
    {"EnemyList",
     [](CCharacter**, CEnemy** enemies) {
         auto w = std::make_unique<CEnemyPartyWindow>();
         w->enemies = enemies;
         w->Create(0, 170, 130, 70);
         w->UpdateEnemyList();
         return std::unique_ptr<CFrameWindow>(std::move(w));
     }},
    {"CommandMenu",
     [](CCharacter**, CEnemy**) {
         auto w = std::make_unique<CMenuWindow>();
         w->Create(25, 170, 90, 70);
         w->AddItem(1, "たたかう", 0);
         return std::unique_ptr<CFrameWindow>(std::move(w));
     }},
    {"ItemWindow",
     [](CCharacter**, CEnemy**) {
         auto w = std::make_unique<CItemWindow>();
         w->Create(0, 175, 320, 65);
         return std::unique_ptr<CFrameWindow>(std::move(w));
     }},
    {"PartyWindow",
     [](CCharacter** members, CEnemy**) {
         auto w = std::make_unique<CPlayerPartyWindow>();
         w->Create(130, 170, 190, 70);
         w->SetCharacters(members);
         w->gauges[0]->value = 100;
         return std::unique_ptr<CFrameWindow>(std::move(w));
     }},
};

INSTANTIATE_TEST_SUITE_P(Windows, HiddenWindowTest, testing::ValuesIn(kHiddenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
