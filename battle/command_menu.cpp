// The player's side of a turn: the command menus, target choice and what a
// decided command does.
#include <cstdint>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/key_codes.h"
#include "battle/manipulator.h"
#include "battle/program.h"
#include "battle/windows/item_window.h"
#include "battle/windows/menu_window.h"
#include "platform/kit/kit.h"

namespace {

constexpr int32_t kEnemySlots = 10;
constexpr int64_t kReach = 320;  // an enemy this far away or more is out of reach

bool Pressed(const CManipulator* manipulator, int key) {
    return manipulator->holdFrames[key] == 1;
}

void PlayEffect(int32_t sound) {
    kit::PlaySound(sound, kit::PlayMode::Background);
}

// The slot of the living enemy (by hit points alone) other than current that
// lies nearest to reference in one direction: at a distance from 0 up to but
// not including kReach, the lower slot on ties. -1 when there is none.
int32_t NearestEnemy(CEnemy* const* enemies, int32_t current, int32_t reference, bool toRight) {
    int32_t found = -1;
    int64_t best = kReach;
    for (int32_t i = 0; i < kEnemySlots; ++i) {
        const CEnemy* enemy = enemies[i];
        if (enemy == nullptr || enemy->hp <= 0 || i == current) continue;
        // 64 bits: home positions come unchecked from the arrangement table.
        const int64_t distance =
            toRight ? int64_t{enemy->homeX} - reference : int64_t{reference} - enemy->homeX;
        if (distance >= 0 && distance < best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

}  // namespace

void CDisplayManager::EndCommandPhase() {
    menuState = MENU_STATE_WAIT;
    commandMenu->visible = 0;
    subMenu->visible = 0;
    focusStack.clear();
}

void CDisplayManager::UpdateMenu(CManipulator* manipulator) {
    switch (menuState) {
        case MENU_STATE_WAIT:
            UpdateWaitState();
            return;
        case MENU_STATE_COMMAND:
            UpdateCommandState(manipulator);
            return;
        case MENU_STATE_ITEM:
            UpdateItemState(manipulator);
            return;
        case MENU_STATE_TARGET:
            UpdateTargetState(manipulator);
            return;
        default:
            return;
    }
}

void CDisplayManager::UpdateWaitState() {
    CBattleSystem* battle = CBattleSystem::GetInstance();
    // The next turn waits until the last actor has finished its move and its
    // own damage number.
    if (currentActor != -1 && battle->IsCharBusy(characters[currentActor])) return;
    const int32_t actor = battle->PopReady();
    if (actor != -1) OpenTurn(actor);
}

void CDisplayManager::UpdateCommandState(CManipulator* manipulator) {
    if (EndTurnIfActorFell()) return;
    HandleMenuKeys(manipulator);
    if (menuState != MENU_STATE_COMMAND || focusStack.empty()) return;

    // One of these a frame, in this order.
    if (Pressed(manipulator, kKeyRight) && focusStack.back() == commandMenu) {
        OpenSubMenu();
    } else if (Pressed(manipulator, kKeyLeft) && focusStack.back() == subMenu) {
        PlayEffect(g_cursorSound);
        focusStack.pop_back();
        subMenu->visible = 0;
    } else if (Pressed(manipulator, kKeyS)) {
        PlayEffect(g_cancelSound);
        PassTurnOn();
    } else if (Pressed(manipulator, kKeyX)) {
        DecideCommand();
    }
}

void CDisplayManager::UpdateItemState(CManipulator* manipulator) {
    // Whether the actor still stands is asked again back in the command menu.
    HandleMenuKeys(manipulator);
}

void CDisplayManager::UpdateTargetState(CManipulator* manipulator) {
    if (EndTurnIfActorFell()) return;
    HandleTargetKeys(manipulator);
    if (Pressed(manipulator, kKeyX)) {
        PlayEffect(g_decideSound);
        EndCommandPhase();
        CBattleSystem::GetInstance()->PushCommand(selectedCommand, currentActor, targetIndex);
        characters[currentActor]->charInfo.atb = 0;
    } else if (Pressed(manipulator, kKeyZ)) {
        menuState = MENU_STATE_COMMAND;
        PlayEffect(g_cancelSound);
    }
}

bool CDisplayManager::EndTurnIfActorFell() {
    if (CBattleSystem::GetInstance()->IsCharAlive(characters[currentActor])) return false;
    // The fallen member is not queued again.
    EndCommandPhase();
    return true;
}

void CDisplayManager::OpenTurn(int32_t actor) {
    CCharacter* member = characters[actor];
    menuState = MENU_STATE_COMMAND;
    markX = member->homeX + 2;
    markY = member->homeY - 12;
    currentActor = actor;
    member->guard = 0;
    commandMenu->ClearItems();
    commandMenu->AddItem(CMD_FIGHT, "たたかう", 0);
    commandMenu->AddItem(CMD_ITEM, "アイテム", 3);
    commandMenu->cursor = 0;
    focusStack.push_back(commandMenu);
    commandMenu->visible = 1;
}

void CDisplayManager::OpenSubMenu() {
    PlayEffect(g_cursorSound);
    subMenu->ClearItems();
    subMenu->AddItem(CMD_GUARD, "ぼうぎょ", 0);
    subMenu->AddItem(CMD_PASS, "パス", 1);
    subMenu->AddItem(CMD_CHANGE, "チェンジ", 2);
    subMenu->AddItem(CMD_ESCAPE, "にげる", 3);
    subMenu->cursor = 0;
    focusStack.push_back(subMenu);
    subMenu->visible = 1;
}

void CDisplayManager::PassTurnOn() {
    EndCommandPhase();
    // Back to the end of the ready queue with the gauge still full.
    CBattleSystem::GetInstance()->AddReady(currentActor);
}

void CDisplayManager::DecideCommand() {
    PlayEffect(g_decideSound);
    const CMenuWindow* menu = focusStack.back();
    // A row outside the menu chooses nothing rather than reading past it.
    selectedCommand = menu->cursor >= 0 && menu->cursor < 8 ? menu->items[menu->cursor].id : 0;
    CCharacter* member = characters[currentActor];
    switch (selectedCommand) {
        case CMD_FIGHT:
            BeginTargetChoice();
            break;
        case CMD_ITEM:
            menuState = MENU_STATE_ITEM;
            itemWindow->visible = 1;
            focusStack.push_back(itemWindow);
            break;
        case CMD_GUARD:
            EndCommandPhase();
            member->guard = 1;
            member->charInfo.atb = 0;
            break;
        case CMD_PASS:
            PassTurnOn();
            break;
        default:  // change and escape: the turn goes on
            break;
    }
}

void CDisplayManager::BeginTargetChoice() {
    menuState = MENU_STATE_TARGET;
    // From the right edge: the living enemy furthest right other than the last
    // target comes first.
    cursorX = 320;
    cursorY = 240;
    const int32_t first = NearestEnemy(enemies, targetIndex, cursorX, false);
    if (first != -1) targetIndex = first;
}

void CDisplayManager::HandleMenuKeys(CManipulator* manipulator) {
    for (int key : {kKeyUp, kKeyDown, kKeyZ}) {
        if (!Pressed(manipulator, key) || focusStack.empty()) continue;
        CMenuWindow* menu = focusStack.back();
        if (menu->OnKey(key)) continue;

        focusStack.pop_back();
        if (menuState == MENU_STATE_ITEM) {
            menuState = MENU_STATE_COMMAND;
        } else if (menuState == MENU_STATE_COMMAND && menu == commandMenu) {
            // Backing out of the command menu gives the turn up, as S does.
            PassTurnOn();
        }
    }
}

void CDisplayManager::HandleTargetKeys(CManipulator* manipulator) {
    // Where the cursor was drawn last frame: 8 pixels left of the target.
    const int32_t reference = cursorX;
    for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) {
        if (!Pressed(manipulator, key)) continue;
        const bool toRight = key == kKeyDown || key == kKeyRight;
        const int32_t next = NearestEnemy(enemies, targetIndex, reference, toRight);
        if (next != -1) targetIndex = next;
        PlayEffect(g_cursorSound);
    }
}
