/*
 * Each window keeps eight frame chips and one gradient image as kit image handles. Create loads
 * and builds them, Draw stretches the gradient over the rectangle and lays the chips around it,
 * and ReleaseImages frees them both on a repeated Create and in the destructor.
 */
#include "battle/windows/frame_window.h"

#include "battle/program.h"
#include "platform/kit/kit.h"

namespace {

constexpr const char* kChipPath = "./res/graphs_02/wnd_frame_chip.png";
constexpr int kChip = 16;

}  // namespace

CFrameWindow::~CFrameWindow() {
    ReleaseImages();
}

void CFrameWindow::ReleaseImages() {
    for (int32_t& chip : chips) {
        if (chip != 0) kit::DeleteImage(chip);
        // Zeroing each handle keeps a later release, from another Create or the destructor, from
        // deleting the same image twice.
        chip = 0;
    }
    if (background != 0) kit::DeleteImage(background);
    background = 0;
}

bool CFrameWindow::Create(int32_t left, int32_t top, int32_t w, int32_t h) {
    x = left;
    y = top;
    width = w;
    height = h;
    ReleaseImages();

    // The file holds nine tiles across; only the first eight are chips, so
    // only those are loaded (a ninth handle would have no owner).
    if (kit::LoadTiledImage(kChipPath, 8, 9, 1, kChip, kChip, chips) != 0) {
        ErrorExit("画像読み込み失敗 [%s]", kChipPath);
    }

    // Thirty bands of 8 rows are painted. Above row 120, red and green fall from 128 toward 0 on
    // full blue (band 0 gives 128,128,255 and band 112 gives 8,8,255). From row 120 down, blue
    // alone falls from 247 at row 120 to 135 at row 232.
    background = kit::MakeImage(320, 240, false);
    kit::SetDrawTarget(background);
    for (int k = 0; k < 30; ++k) {
        const int lineY = 8 * k;
        int color;
        if (lineY < 120) {
            const int v = 128 * (120 - lineY) / 120;
            color = kit::MakeColor(v, v, 255);
        } else {
            color = kit::MakeColor(0, 0, 367 - lineY);
        }
        kit::DrawLine(0, lineY, 320, lineY, color, 8);
    }
    kit::SetDrawTarget(kit::kBackScreen);
    return true;
}

void CFrameWindow::Draw() {
    if (visible == 0) return;
    kit::DrawImageStretched(x, y, x + width, y + height, background, false);

    // Edges cover the largest multiple of 16 that fits; the corners, drawn
    // last, cover the rest.
    const int cols = width / kChip;
    // For a width of 100, cols is 6 and the top edge covers 0 to 96. The right-hand corners at x +
    // 84 then cover the last 16 pixels.
    const int rows = height / kChip;
    for (int i = 0; i < cols; ++i) {
        kit::DrawImage(x + kChip * i, y, chips[4], true);
        kit::DrawImage(x + kChip * i, y + height - kChip, chips[5], true);
    }
    for (int j = 0; j < rows; ++j) {
        kit::DrawImage(x, y + kChip * j, chips[6], true);
        kit::DrawImage(x + width - kChip, y + kChip * j, chips[7], true);
    }
    kit::DrawImage(x, y, chips[0], true);
    kit::DrawImage(x + width - kChip, y, chips[1], true);
    kit::DrawImage(x, y + height - kChip, chips[2], true);
    kit::DrawImage(x + width - kChip, y + height - kChip, chips[3], true);
}
