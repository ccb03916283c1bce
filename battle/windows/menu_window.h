// Framed windows with up to eight rows of items and a cursor row. The cursor
// image itself is drawn by the display manager.
#pragma once

#include <cstdint>

#include "battle/windows/frame_window.h"

// One row of a menu; id -1 marks an empty row.
struct MENU_ITEM_ST {
    int32_t id;
    char text[64];
};

class CMenuWindow : public CFrameWindow {
public:
    CMenuWindow();

    // Sets row (0 to 7; others are ignored) to {id, text cut to 63 bytes}. An
    // item added while there is no cursor row takes the cursor.
    void AddItem(int32_t id, const char* text, int32_t row);
    // Empties every row (their texts stay but are neither drawn nor
    // selectable) and removes the cursor.
    void ClearItems();
    // One key press in DirectInput numbering. Up and down move the cursor to
    // the previous or next non-empty row without wrapping, with the cursor
    // effect only when it moves; Z plays the cancel effect, hides the menu and
    // returns false (the menu has closed). Everything else returns true.
    bool OnKey(int32_t key);

    // Frame, then the text of each row whose id is above 0.
    void Draw() override;
    bool IsMenu() override { return true; }

    MENU_ITEM_ST items[8];
    int32_t cursor = -1;  // 0 to 7; -1 = no cursor row
};
