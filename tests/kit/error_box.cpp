// Opens the kit's window titled by the argument and shows the error box with a
// Japanese text. Once the box has gone it says whether the window was asked to
// close ("window closed" or "window open"), then prints "box closed".
#include <cstdio>

#include "platform/kit/kit.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TITLE\n", argv[0]);
        return 2;
    }
    kit::SetWindowTitle(argv[1]);
    kit::SetWindowScale(2.0, -1.0);
    if (kit::Init() != 0) return 3;
    kit::ProcessMessages();
    kit::Flip();
    kit::ShowErrorBox("ERROR", "画像読み込み失敗 [./res/graphs_02/cursor.png]");
    std::printf(kit::ProcessMessages() != 0 ? "window closed\n" : "window open\n");
    kit::Shutdown();
    std::printf("box closed\n");
    return 0;
}
