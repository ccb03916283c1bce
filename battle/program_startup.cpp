/*
 * Brings the battle program up to its first frame. The kit's settings are set before Init, and the
 * font, the battle system, the sounds and the window hook follow it. Each step is reported to the
 * options' afterStep callback.
 */
#include "battle/program_startup.h"

#include "battle/battle_system.h"
#include "battle/program.h"
#include "battle/window_hook.h"
#include "common/shared_values.h"
#include "platform/kit/kit.h"

namespace {

void AfterStep(const StartupOptions& options, const char* step) {
    // An empty std::function means no callback is made.
    if (options.afterStep) options.afterStep(step);
}

void LoadMusic(CBattleSystem& battle) {
    battle.bgmHandles[0] = kit::LoadSound("./res/sounds_01/battle_001.mp3", 3, kit::SoundUse::Music);
    battle.bgmHandles[1] = kit::LoadSound("./res/sounds_01/battle_002.mp3", 3, kit::SoundUse::Music);
    battle.bgmHandles[2] = kit::LoadSound("./res/sounds_01/battle_003.mp3", 3, kit::SoundUse::Music);
}

void LoadEffects() {
    g_decideSound = kit::LoadSound("./res/sounds_02/001.mp3", 3, kit::SoundUse::Effect);
    g_cancelSound = kit::LoadSound("./res/sounds_02/002.mp3", 3, kit::SoundUse::Effect);
    g_cursorSound = kit::LoadSound("./res/sounds_02/003.mp3", 3, kit::SoundUse::Effect);
}

}  // namespace

StartupOutcome StartUpBattleProgram(const StartupOptions& options) {
    StartupOutcome outcome;
    kit::SetRunWhenInactive(true);
    kit::SetMouseVisible(false);
    kit::SetDrawTarget(kit::kBackScreen);
    kit::SetWindowed(true);
    kit::SetCloseBoxOnly(true);
    kit::SetWindowTitle(kBattleWindowTitle);
    // The 320 by 240 screen, at 32 bits and 60 Hz, is shown in a window at twice its size.
    kit::SetWindowScale(2.0, -1.0);
    kit::SetScreenMode(320, 240, 32, 60);
    kit::SetRandomSeed(options.randomSeed);
    // Opened while Init brings the window up; the font step selects it.
    kit::SetDefaultFontFace(kDefaultFontFace);

    // When Init fails, none of the later steps run, and both fields of the outcome stay false.
    if (kit::Init() == -1) return outcome;
    outcome.kitStarted = true;
    AfterStep(options, "init");

    kit::SetFontSize(11);
    kit::SetFontThickness(1);
    kit::SetFontSpacing(-1);
    // SetFontFace returns 0 when the face is found.
    outcome.fontFound = kit::SetFontFace(kDefaultFontFace) == 0;
    AfterStep(options, "font");

    CBattleSystem* battle = CBattleSystem::GetInstance();
    AfterStep(options, "battle_system");
    LoadMusic(*battle);
    AfterStep(options, "music");
    LoadEffects();
    AfterStep(options, "effects");
    // The hook is set last, so a battle-start message can only arrive once the battle system and
    // its sounds exist.
    kit::SetWindowHook(WindowHook);
    AfterStep(options, "hook");
    return outcome;
}
