#include "battle/display_manager.h"

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/enemy.h"
#include "battle/enemy_party_window.h"
#include "battle/field.h"
#include "battle/frame_window.h"
#include "battle/info_window.h"
#include "battle/item_window.h"
#include "battle/menu_window.h"
#include "battle/number_animation.h"
#include "battle/player_party_window.h"
#include "battle/program.h"
#include "platform/kit/kit.h"

namespace {

constexpr const char* kCursorPath = "./res/graphs_02/cursor.png";
constexpr const char* kMarkPath = "./res/graphs_02/mark.png";
constexpr int32_t kGaugeFull = 100;

// Replaces *image (0 = none) by the picture at path; ends the program when it
// cannot be loaded.
void ReloadImage(int32_t* image, const char* path) {
    if (*image != 0) kit::DeleteImage(*image);
    *image = kit::LoadImage(path);
    if (*image == -1) ErrorExit("画像読み込み失敗 [%s]", path);
}

}  // namespace

CDisplayManager::~CDisplayManager() {
    // At program exit the kit is already shut down; these deletions do nothing then.
    if (cursorImage != 0) kit::DeleteImage(cursorImage);
    if (markImage != 0) kit::DeleteImage(markImage);
    delete itemWindow;
    delete infoWindow;
    delete subMenu;
    delete commandMenu;
    delete enemyPartyWindow;
    delete playerPartyWindow;
}

void CDisplayManager::Setup(CCharacter** characterSlots, CEnemy** enemySlots, int32_t count,
                            CField* battleField) {
    field = battleField;
    for (int i = 0; i < 4; ++i) characters[i] = characterSlots[i];
    for (int i = 0; i < 10; ++i) enemies[i] = enemySlots[i];
    enemyCount = count;

    ReloadImage(&cursorImage, kCursorPath);
    ReloadImage(&markImage, kMarkPath);

    windowList.clear();
    // WINDOWS: build the six windows here, in draw order (enemy list, party
    // window, command menu, second menu, information window, item window):
    // delete the previous battle's, construct, Create, append to windowList;
    // the enemy list gets enemySlots, the party window characterSlots; all but
    // the first two hidden.

    focusStack.clear();
    menuState = MENU_STATE_WAIT;
    currentActor = -1;
    selectedCommand = 0;
    targetIndex = 0;
}

void CDisplayManager::Update(CManipulator* manipulator) {
    (void)manipulator;  // WINDOWS: handed to UpdateMenu below
    CBattleSystem* battle = CBattleSystem::GetInstance();
    switch (battle->state) {
        case BATTLE_STATE_BATTLE:
            break;
        case BATTLE_STATE_WIN:
        case BATTLE_STATE_LOSE:
            if (commandMenu != nullptr) commandMenu->visible = 0;
            if (subMenu != nullptr) subMenu->visible = 0;
            return;
        default:
            return;
    }

    for (int32_t i = 0; i < enemyCount; ++i) enemies[i]->Update();
    for (CCharacter* member : characters) member->Update();

    // WINDOWS: the party window's four gauges take the members' atb, limited
    // to 0..100; then enemyPartyWindow->UpdateEnemyList().

    for (int32_t i = 0; i < 4; ++i) {
        if (i != currentActor && characters[i]->charInfo.atb == kGaugeFull) battle->AddReady(i);
    }
    for (int32_t i = 0; i < enemyCount; ++i) {
        if (enemies[i]->enemyInfo.atb == kGaugeFull) {
            battle->PushCommand(COMMAND_TYPE_ENEMY, i, 0);
            enemies[i]->enemyInfo.atb = 0;
        }
    }

    // WINDOWS: UpdateMenu(manipulator).
}

void CDisplayManager::Draw() {
    const int32_t state = CBattleSystem::GetInstance()->state;
    if (state == BATTLE_STATE_WAIT_START) {
        kit::DrawText(105, 115, "waiting start message", COLOR_WHITE);
        kit::DrawText(65, 135, "press any key to start with ./res/default.csv", COLOR_WHITE);
        return;
    }

    kit::DrawImage(0, 0, field->image, false);
    for (int32_t i = 0; i < enemyCount; ++i) {
        if (IsEnemyAlive(enemies[i])) enemies[i]->Draw();
    }
    for (CCharacter* member : characters) {
        kit::DrawImage(member->x, member->y, member->sprites[member->spriteIndex], true);
        member->number->Draw();
    }

    // WINDOWS: every window of windowList through its Draw; then, only in
    // BATTLE_STATE_BATTLE, the cursor and mark by menuState.
}
