/*
 * Rows live in a fixed array of eight. AddItem fills them, OnKey moves the cursor over rows whose
 * id is not -1 or hides the window, and Draw paints the texts. The cursor row is only stored here.
 */
#include "battle/windows/menu_window.h"

#include <cstring>

#include "battle/key_codes.h"
#include "battle/program.h"
#include "battle/windows/cp932_cut.h"
#include "platform/kit/kit.h"

namespace {

constexpr int32_t kRows = 8;

}  // namespace

CMenuWindow::CMenuWindow() {
    // Texts start empty so that a row never added still holds a terminated string.
    for (MENU_ITEM_ST& item : items) {
        item.id = -1;
        item.text[0] = '\0';
    }
}

void CMenuWindow::AddItem(int32_t id, const char* text, int32_t row) {
    if (row < 0 || row >= kRows) return;
    MENU_ITEM_ST& item = items[row];
    item.id = id;
    if (text == nullptr) text = "";
    // At most 63 bytes are measured, and a trailing lone lead byte is dropped, so the copy plus
    // its terminator fits the 64-byte array.
    const size_t length = Cp932CutLength(text, strnlen(text, sizeof item.text - 1));
    memcpy(item.text, text, length);
    item.text[length] = '\0';
    if (cursor == -1) cursor = row;
}

void CMenuWindow::ClearItems() {
    for (MENU_ITEM_ST& item : items) item.id = -1;
    cursor = -1;
}

bool CMenuWindow::OnKey(int32_t key) {
    switch (key) {
        case kKeyZ:
            kit::PlaySound(g_cancelSound, kit::PlayMode::Background);
            // The cursor row is kept, so a later show finds the same row selected.
            visible = 0;
            return false;
        case kKeyUp:
            // cursor is public; a value above 7 must not read past the rows.
            for (int32_t r = (cursor > kRows ? kRows : cursor) - 1; r >= 0; --r) {
                if (items[r].id != -1) {
                    kit::PlaySound(g_cursorSound, kit::PlayMode::Background);
                    cursor = r;
                    break;
                }
            }
            return true;
        case kKeyDown:
            // A cursor of -1 or lower starts the search at row 0.
            for (int32_t r = (cursor < -1 ? -1 : cursor) + 1; r < kRows; ++r) {
                if (items[r].id != -1) {
                    kit::PlaySound(g_cursorSound, kit::PlayMode::Background);
                    cursor = r;
                    break;
                }
            }
            return true;
        default:
            return true;
    }
}

void CMenuWindow::Draw() {
    if (visible == 0) return;
    CFrameWindow::Draw();
    for (int32_t r = 0; r < kRows; ++r) {
        if (items[r].id > 0) kit::DrawText(x + 10, y + 8 + 15 * r, items[r].text, COLOR_WHITE);
    }
}
