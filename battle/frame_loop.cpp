/*
 * Runs one frame: window messages, battle update, draw and flip, stopping once the messages report
 * closing.
 */
#include "battle/frame_loop.h"

#include "battle/battle_system.h"
#include "battle/display_manager.h"
#include "platform/kit/kit.h"

bool RunFrame() {
    if (kit::ProcessMessages() != 0) return false;
    CBattleSystem* battle = CBattleSystem::GetInstance();
    battle->Update();
    battle->displayManager->Draw();
    kit::Flip();
    return true;
}
