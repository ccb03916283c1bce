// Opens the kit's window titled by the argument and shows the error box with a
// Japanese text; prints "box closed" once the box has been closed.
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
    kit::Shutdown();
    std::printf("box closed\n");
    return 0;
}
