/*
 * SetText stores the cut text once, then fits a copy into each of the four lines by the window
 * width. Draw shows those lines.
 */
#include "battle/windows/msg_window.h"

#include <cstring>

#include "battle/program.h"
#include "battle/windows/cp932_cut.h"
#include "platform/kit/kit.h"

void CMsgWindow::Draw() {
    if (visible == 0) return;
    CFrameWindow::Draw();
    for (int i = 0; i < 4; ++i) {
        if (lines[i][0] != '\0') kit::DrawText(x + 10, y + 8 + 15 * i, lines[i], COLOR_WHITE);
    }
}

void CMsgWindow::SetText(const char* str) {
    if (str == nullptr) str = "";
    const size_t kept = Cp932CutLength(str, strnlen(str, sizeof text - 1));
    memcpy(text, str, kept);
    text[kept] = '\0';

    for (char* line : lines) {
        memcpy(line, text, kept + 1);
        size_t length = kept;
        while (length > 1 && kit::TextWidth(line, static_cast<int>(length)) + 20 > width) --length;
        line[Cp932CutLength(line, length)] = '\0';
    }
}
