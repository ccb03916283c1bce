// The battle program: start-up, the frame loop and shut-down.
#include <ctime>

#include "battle/battle_system.h"
#include "battle/frame_loop.h"
#include "battle/program.h"
#include "battle/window_hook.h"
#include "platform/kit/kit.h"

namespace {

void LoadSounds(CBattleSystem& battle) {
    // A sound that fails to load stays -1 and is silently never heard.
    battle.bgmHandles[0] = kit::LoadSound("./res/sounds_01/battle_001.mp3", 3);
    battle.bgmHandles[1] = kit::LoadSound("./res/sounds_01/battle_002.mp3", 3);
    battle.bgmHandles[2] = kit::LoadSound("./res/sounds_01/battle_003.mp3", 3);
    g_decideSound = kit::LoadSound("./res/sounds_02/001.mp3", 3);
    g_cancelSound = kit::LoadSound("./res/sounds_02/002.mp3", 3);
    g_cursorSound = kit::LoadSound("./res/sounds_02/003.mp3", 3);
}

}  // namespace

int main() {
    kit::SetRunWhenInactive(true);
    kit::SetMouseVisible(false);
    kit::SetDrawTarget(kit::kBackScreen);
    kit::SetWindowed(true);
    kit::SetCloseBoxOnly(true);
    kit::SetWindowTitle("Olvarin");
    kit::SetWindowScale(2.0, -1.0);
    kit::SetScreenMode(320, 240, 32, 60);
    kit::SetRandomSeed(static_cast<uint32_t>(std::time(nullptr)));

    if (kit::Init() == -1) return -1;

    kit::SetFontSize(11);
    kit::SetFontThickness(1);
    kit::SetFontSpacing(-1);
    kit::SetFontFace("ＭＳ ゴシック");

    CBattleSystem* battle = CBattleSystem::GetInstance();
    LoadSounds(*battle);
    kit::SetWindowHook(WindowHook);

    while (RunFrame()) {
    }

    kit::Shutdown();
    return 0;
}
