/*
 * The window owns four gauges from construction to destruction and only borrows the member
 * pointers. SetCharacters positions and loads the gauges, and Draw walks the four rows, showing
 * name and hit points where a member is set and a gauge in every row.
 */
#include "battle/windows/player_party_window.h"

#include <cstdio>

#include "battle/character.h"
#include "battle/program.h"
#include "battle/windows/atb_gauge.h"
#include "platform/kit/kit.h"

namespace {

constexpr const char* kGaugePath = "./res/graphs_02/atb_gauge.png";

}  // namespace

CPlayerPartyWindow::CPlayerPartyWindow() {
    for (CAtbGauge*& gauge : gauges) gauge = new CAtbGauge;
}

CPlayerPartyWindow::~CPlayerPartyWindow() {
    for (CAtbGauge* gauge : gauges) delete gauge;
}

bool CPlayerPartyWindow::SetCharacters(CCharacter** slots) {
    // A null slots array leaves all four members null, so Draw shows only the gauges.
    for (int i = 0; i < 4; ++i) characters[i] = slots != nullptr ? slots[i] : nullptr;
    for (int i = 0; i < 4; ++i) {
        CAtbGauge& gauge = *gauges[i];
        // Positions come from x and y at this call; moving the window later leaves the gauges
        // where they were.
        gauge.x = x + 120;
        gauge.y = y + 8 + 15 * i;
        // A second call must not leave the first copy without an owner.
        if (gauge.image != 0) kit::DeleteImage(gauge.image);
        gauge.image = kit::LoadImage(kGaugePath);
        if (gauge.image == -1) ErrorExit("画像読み込み失敗 [%s]", kGaugePath);
        gauge.value = 0;
    }
    return true;
}

void CPlayerPartyWindow::Draw() {
    if (visible == 0) return;
    CFrameWindow::Draw();
    for (int i = 0; i < 4; ++i) {
        const int rowY = y + 8 + 15 * i;
        if (const CCharacter* member = characters[i]) {
            const CHAR_INFO_ST& info = member->charInfo;
            char text[sizeof info.name + 1];
            // The name array may be full; never read past it.
            snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof info.name), info.name);
            kit::DrawText(x + 10, rowY, text, COLOR_WHITE);
            // The hit points reuse the name buffer, right-aligned in five columns.
            snprintf(text, sizeof text, "%5d", info.hp);
            kit::DrawText(x + 85, rowY, text, COLOR_WHITE);
        }
        gauges[i]->Draw();
    }
}
