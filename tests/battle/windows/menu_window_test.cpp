// Menu windows: rows, cursor rules, keys and their sounds, drawing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/key_codes.h"
#include "battle/program.h"
#include "battle/windows/item_window.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/windows/window_fixture.h"
#include "tests/support/screen_pixels.h"

namespace {

// Returns the path of every logged sound in log order. It also fails the test if any entry is not
// a Play in Background mode, so comparing the paths checks how each sound was started too. The log
// is only read, not cleared, so a later call returns the earlier entries as well.
std::vector<std::string> PlayedPaths() {
    std::vector<std::string> out;
    for (const kit::test::SoundEvent& e : kit::test::SoundLog()) {
        EXPECT_EQ(e.kind, kit::test::SoundEvent::Play);
        EXPECT_EQ(e.mode, kit::PlayMode::Background);
        out.push_back(e.path);
    }
    return out;
}

// One key press on a menu built from the listed rows. It holds the cursor set beforehand, the
// value OnKey should return, the cursor and visible flag afterwards, and the sound paths expected
// in order.
struct KeyCase {
    const char* name;
    std::vector<int> rows;  // rows holding an item
    int cursor;
    int key;
    // OnKey's return value. Z is the only key in the table that gives false, and it also hides the
    // menu.
    bool result;
    int cursorAfter;
    int visibleAfter;
    std::vector<std::string> sounds;
};

// Lets gtest print a case by its name rather than by the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuKeyTest : public WindowTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeyTest, MovesTheCursorOrClosesWithItsSound) {
    const KeyCase& c = GetParam();
    CMenuWindow menu;
    ASSERT_TRUE(menu.Create(25, 170, 90, 70));
    // Row r gets id r + 1, so no filled row has id -1, and the row check below can tell filled
    // rows from empty ones.
    for (int row : c.rows) menu.AddItem(row + 1, "item", row);
    // The cursor is set after the items, because the first AddItem moves the cursor onto its own
    // row.
    menu.cursor = c.cursor;
    // Only the sounds of this one key press are compared.
    kit::test::ClearSoundLog();

    EXPECT_EQ(menu.OnKey(c.key), c.result);
    EXPECT_EQ(menu.cursor, c.cursorAfter);
    EXPECT_EQ(menu.visible, c.visibleAfter);
    EXPECT_EQ(PlayedPaths(), c.sounds);
    // No key may change the rows. All eight rows are checked, and Z's hiding keeps them too.
    for (int row = 0; row < 8; ++row) {
        const bool filled = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
        EXPECT_EQ(menu.items[row].id, filled ? row + 1 : -1) << "row " << row;
    }
}

const std::vector<std::string> kCursorSound = {kCursorPath};
const std::vector<std::string> kCancelSound = {kCancelPath};
const std::vector<std::string> kSilence = {};

// Up and Down move to the nearest filled row in their direction and play the cursor sound. For
// example, with rows {0, 3} and the cursor on 0, Down lands on 3 and skips the empty rows 1 and 2.
// At the last filled row in a direction the key stays silent. With no cursor (-1), Down goes to
// the first filled row and Up does nothing. Z hides the menu and plays the cancel sound even when
// the menu is empty.
const KeyCase kKeyCases[] = {
    {"Rows0And3DownSkipsTheEmptyRows", {0, 3}, 0, kKeyDown, true, 3, 1, kCursorSound},
    {"Rows0And3DownAtRow3DoesNothing", {0, 3}, 3, kKeyDown, true, 3, 1, kSilence},
    {"Rows0And3UpSkipsTheEmptyRows", {0, 3}, 3, kKeyUp, true, 0, 1, kCursorSound},
    {"Rows0And3UpAtRow0DoesNothing", {0, 3}, 0, kKeyUp, true, 0, 1, kSilence},
    {"Rows0To3DownOneRow", {0, 1, 2, 3}, 1, kKeyDown, true, 2, 1, kCursorSound},
    {"Rows0To3UpOneRow", {0, 1, 2, 3}, 2, kKeyUp, true, 1, 1, kCursorSound},
    {"Rows0To3DownAtRow3DoesNothing", {0, 1, 2, 3}, 3, kKeyDown, true, 3, 1, kSilence},
    {"Rows0To3UpAtRow0DoesNothing", {0, 1, 2, 3}, 0, kKeyUp, true, 0, 1, kSilence},
    {"DownReachesRow7", {0, 7}, 0, kKeyDown, true, 7, 1, kCursorSound},
    {"DownAtRow7DoesNothing", {0, 7}, 7, kKeyDown, true, 7, 1, kSilence},
    {"EmptyMenuDownDoesNothing", {}, -1, kKeyDown, true, -1, 1, kSilence},
    {"EmptyMenuUpDoesNothing", {}, -1, kKeyUp, true, -1, 1, kSilence},
    {"NoCursorDownGoesToTheFirstItem", {2, 5}, -1, kKeyDown, true, 2, 1, kCursorSound},
    {"NoCursorUpDoesNothing", {2, 5}, -1, kKeyUp, true, -1, 1, kSilence},
    {"OtherKeysDoNothing", {0, 3}, 0, kKeyX, true, 0, 1, kSilence},
    {"LeftIsNotTheMenusKey", {0, 1}, 1, kKeyLeft, true, 1, 1, kSilence},
    {"ZHidesAndKeepsItemsAndCursor", {0, 3}, 3, kKeyZ, false, 3, 0, kCancelSound},
    {"ZClosesAnEmptyMenu", {}, -1, kKeyZ, false, -1, 0, kCancelSound},
};

INSTANTIATE_TEST_SUITE_P(Windows, MenuKeyTest, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

class MenuTest : public WindowTest {};

// A default window has all eight rows empty with empty texts, no cursor, and covers the whole 320
// x 240 screen while visible.
TEST_F(MenuTest, ConstructedEmptyWithoutCursorOnTheWholeScreen) {
    CItemWindow menu;
    EXPECT_EQ(menu.cursor, -1);
    for (const MENU_ITEM_ST& item : menu.items) {
        EXPECT_EQ(item.id, -1);
        EXPECT_STREQ(item.text, "");
    }
    EXPECT_EQ(menu.x, 0);
    EXPECT_EQ(menu.y, 0);
    EXPECT_EQ(menu.width, 320);
    EXPECT_EQ(menu.height, 240);
    EXPECT_EQ(menu.visible, 1);
    EXPECT_TRUE(menu.IsMenu());
}

// Only the first item added moves the cursor. Row 0, added second, does not take it even though it
// lies above row 3.
TEST_F(MenuTest, FirstItemAddedTakesTheCursorLaterOnesLeaveIt) {
    CMenuWindow menu;
    menu.AddItem(2, "アイテム", 3);
    EXPECT_EQ(menu.cursor, 3);
    menu.AddItem(1, "たたかう", 0);
    EXPECT_EQ(menu.cursor, 3);
    EXPECT_EQ(menu.items[0].id, 1);
    EXPECT_STREQ(menu.items[0].text, "たたかう");
}

// ClearItems sets every id and the cursor back to -1 but keeps the text bytes. The next AddItem
// counts as the first item again and takes the cursor.
TEST_F(MenuTest, ClearItemsEmptiesEveryRowButLeavesTheTexts) {
    CMenuWindow menu;
    menu.AddItem(1, "たたかう", 0);
    menu.AddItem(2, "アイテム", 3);
    menu.ClearItems();
    EXPECT_EQ(menu.cursor, -1);
    for (const MENU_ITEM_ST& item : menu.items) EXPECT_EQ(item.id, -1);
    EXPECT_STREQ(menu.items[3].text, "アイテム");
    menu.AddItem(3, "ぼうぎょ", 1);
    EXPECT_EQ(menu.cursor, 1);
}

// Rows 8 and -1 lie outside 0 to 7, so neither fills a row nor sets the cursor.
TEST_F(MenuTest, RowsOutsideTheMenuAreIgnored) {
    CMenuWindow menu;
    menu.AddItem(1, "x", 8);
    menu.AddItem(1, "x", -1);
    EXPECT_EQ(menu.cursor, -1);
    for (const MENU_ITEM_ST& item : menu.items) EXPECT_EQ(item.id, -1);
}

// 70 one-byte letters keep 63 bytes. After 62 letters, the two-byte character would need bytes 63
// and 64, so it is dropped whole, leaving 62 bytes rather than 63 with half a character.
TEST_F(MenuTest, LongTextsAreCutTo63BytesOfWholeCharacters) {
    CMenuWindow menu;
    menu.AddItem(1, std::string(70, 'A').c_str(), 0);
    EXPECT_EQ(std::strlen(menu.items[0].text), 63u);
    menu.AddItem(1, (std::string(62, 'A') + "勝").c_str(), 1);
    EXPECT_EQ(std::string(menu.items[1].text), std::string(62, 'A'));
}

// Up from 12 finds row 6, the nearest filled row above. Down finds no filled row past 12 and
// leaves the cursor where it is.
TEST_F(MenuTest, ACursorOutsideTheRowsIsNotFollowed) {
    CMenuWindow menu;
    menu.AddItem(1, "a", 6);
    menu.cursor = 12;
    EXPECT_TRUE(menu.OnKey(kKeyUp));
    EXPECT_EQ(menu.cursor, 6);
    menu.cursor = 12;
    EXPECT_TRUE(menu.OnKey(kKeyDown));
    EXPECT_EQ(menu.cursor, 12);
}

// The reference draws each shown text at x 115 + 10 and y 170 + 8 + 15 × row, so rows 0, 2 and 3
// fall at y 178, 208 and 223. Row 1 has id 0 and row 4 has id -1, and neither of them is drawn.
TEST_F(MenuTest, DrawsTheRowsWithAnIdAboveZeroFifteenPixelsApart) {
    CMenuWindow menu;
    ASSERT_TRUE(menu.Create(115, 170, 90, 70));
    menu.Draw();
    kit::DrawText(125, 178, "ぼうぎょ", kWhite);
    kit::DrawText(125, 208, "チェンジ", kWhite);
    kit::DrawText(125, 223, "にげる", kWhite);
    const std::vector<uint32_t> expected = Snapshot(kWholeScreen);

    kit::test::ClearBackScreen(kSentinel);
    menu.AddItem(3, "ぼうぎょ", 0);
    menu.AddItem(0, "not drawn", 1);
    menu.AddItem(5, "チェンジ", 2);
    menu.AddItem(6, "にげる", 3);
    menu.AddItem(4, "cleared", 4);
    // The id is set to -1 after the add, so this row keeps its text but counts as empty.
    menu.items[4].id = -1;
    menu.Draw();
    EXPECT_TRUE(RegionMatches(kWholeScreen, expected));
}

TEST_F(MenuTest, ClearedMenuDrawsOnlyItsFrame) {
    CMenuWindow menu;
    ASSERT_TRUE(menu.Create(25, 170, 90, 70));
    menu.Draw();
    const std::vector<uint32_t> expected = Snapshot(kWholeScreen);
    kit::test::ClearBackScreen(kSentinel);
    menu.AddItem(1, "たたかう", 0);
    menu.AddItem(2, "アイテム", 3);
    // The texts are still in the rows after ClearItems, but with every id at -1 the drawing must
    // equal the bare frame.
    menu.ClearItems();
    menu.Draw();
    EXPECT_TRUE(RegionMatches(kWholeScreen, expected));
}

// An item window with no rows takes Up and Down without any cursor or sound. Z still returns
// false, hides the window and plays the cancel sound, which is the only entry in the log.
TEST_F(MenuTest, ItemWindowStaysEmptyAndClosesOnZ) {
    CItemWindow window;
    ASSERT_TRUE(window.Create(0, 175, 320, 65));
    EXPECT_TRUE(window.OnKey(kKeyDown));
    EXPECT_TRUE(window.OnKey(kKeyUp));
    EXPECT_EQ(window.cursor, -1);
    EXPECT_TRUE(PlayedPaths().empty());
    EXPECT_FALSE(window.OnKey(kKeyZ));
    EXPECT_EQ(window.visible, 0);
    EXPECT_EQ(PlayedPaths(), kCancelSound);
}

// With both handles at -1, the keys still move the cursor and close the menu, but no sound is
// logged.
TEST_F(MenuTest, MissingEffectSoundsPlayNothing) {
    CMenuWindow menu;
    menu.AddItem(1, "a", 0);
    menu.AddItem(2, "b", 1);
    g_cursorSound = -1;
    g_cancelSound = -1;
    EXPECT_TRUE(menu.OnKey(kKeyDown));
    EXPECT_EQ(menu.cursor, 1);
    EXPECT_FALSE(menu.OnKey(kKeyZ));
    EXPECT_TRUE(PlayedPaths().empty());
}

}  // namespace
