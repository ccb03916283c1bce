#include "battle/windows/info_window.h"

#include "battle/program.h"
#include "platform/kit/kit.h"

void CInfoWindow::Draw() {
    if (visible == 0) return;
    CFrameWindow::Draw();
    kit::SetFontSize(14);
    kit::SetFontThickness(1);
    kit::DrawText(x + 10, y + 5, lines[0], COLOR_WHITE);
    kit::SetFontSize(11);
    kit::SetFontThickness(1);
    kit::SetFontSpacing(-1);
}
