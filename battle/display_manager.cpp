/*
 * Runs the screen side of a battle. Setup copies the battle system's slot pointers, reloads the
 * cursor and mark images and rebuilds every window, including the hidden menus, then resets the
 * menu state. Update is called by the battle system each frame. It advances enemies and the party,
 * copies the ATB gauges into the party window and queues full-gauge members for turns and enemies
 * for attacks, then runs the menu state machine. Draw paints either the start screen or the field,
 * the actors, the windows and the cursor for the current menu state.
 */
#include "battle/display_manager.h"

#include <string>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/enemy.h"
#include "battle/field.h"
#include "battle/int_math.h"
#include "battle/manipulator.h"
#include "battle/number_animation.h"
#include "battle/program.h"
#include "battle/windows/atb_gauge.h"
#include "battle/windows/enemy_party_window.h"
#include "battle/windows/frame_window.h"
#include "battle/windows/info_window.h"
#include "battle/windows/item_window.h"
#include "battle/windows/menu_window.h"
#include "battle/windows/player_party_window.h"
#include "common/shared_values.h"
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

// Deletes the previous battle's window through the base class, as every
// window is deleted, and puts a new one in its place.
template <typename Window>
Window* Replace(Window*& member) {
    delete static_cast<CFrameWindow*>(member);
    member = new Window;
    return member;
}

// Only the displayed value is clamped: 130 shows as 100 and -5 as 0; the member's own gauge is
// unchanged.
int32_t LimitGauge(int32_t atb) {
    if (atb > kGaugeFull) return kGaugeFull;
    if (atb < 0) return 0;
    return atb;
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
    // The copies stay valid until the next StartBattle replaces the actors, and that call runs
    // Setup again.
    for (int i = 0; i < 4; ++i) characters[i] = characterSlots[i];
    for (int i = 0; i < 10; ++i) enemies[i] = enemySlots[i];
    enemyCount = count;

    ReloadImage(&cursorImage, kCursorPath);
    ReloadImage(&markImage, kMarkPath);

    // The list holds the old windows, so it is cleared before they are replaced. The push order
    // below is also the drawing order.
    windowList.clear();
    // The enemy list keeps the battle system's own slots, not this copy: they
    // stay at one address for the whole run.
    Replace(enemyPartyWindow)->enemies = enemySlots;
    enemyPartyWindow->Create(0, 170, 130, 70);
    windowList.push_back(enemyPartyWindow);

    Replace(playerPartyWindow);
    // The party is attached only when the window was created.
    if (playerPartyWindow->Create(130, 170, 190, 70)) playerPartyWindow->SetCharacters(characterSlots);
    windowList.push_back(playerPartyWindow);

    auto addHidden = [this](CFrameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
        window->Create(x, y, width, height);
        window->visible = 0;
        windowList.push_back(window);
    };
    addHidden(Replace(commandMenu), 25, 170, 90, 70);
    addHidden(Replace(subMenu), 115, 170, 90, 70);
    addHidden(Replace(infoWindow), 20, 5, 280, 25);
    addHidden(Replace(itemWindow), 0, 175, 320, 65);

    // Clears any half-chosen command and turn from the previous battle.
    focusStack.clear();
    menuState = MENU_STATE_WAIT;
    currentActor = -1;
    selectedCommand = 0;
    targetIndex = 0;
}

void CDisplayManager::Update(CManipulator* manipulator) {
    CBattleSystem* battle = CBattleSystem::GetInstance();
    // The null checks cover a win or loss before any Setup. After a win or loss nothing updates
    // any more, so actors freeze where they stand.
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

    // Every enemy slot below enemyCount and all four party slots must hold an actor here.
    for (int32_t i = 0; i < enemyCount; ++i) enemies[i]->Update();
    for (CCharacter* member : characters) member->Update();

    for (int32_t i = 0; i < 4; ++i)
        playerPartyWindow->gauges[i]->value = LimitGauge(characters[i]->charInfo.atb);
    enemyPartyWindow->UpdateEnemyList();

    for (int32_t i = 0; i < 4; ++i) {
        // The member choosing a command is skipped. A full gauge stays full until a command
        // empties it, so AddReady sees it again every frame and ignores the repeats.
        if (i != currentActor && characters[i]->charInfo.atb == kGaugeFull) battle->AddReady(i);
    }
    for (int32_t i = 0; i < enemyCount; ++i) {
        // Resetting the gauge at once makes each full gauge queue exactly one attack; target 0
        // leaves the choice to ExecuteCommand.
        if (enemies[i]->enemyInfo.atb == kGaugeFull) {
            battle->PushCommand(COMMAND_TYPE_ENEMY, i, 0);
            enemies[i]->enemyInfo.atb = 0;
        }
    }

    // Runs after the gauges, so a member whose gauge filled this frame can open its turn now.
    UpdateMenu(manipulator);
}

void CDisplayManager::Draw() {
    const int32_t state = CBattleSystem::GetInstance()->state;
    if (state == BATTLE_STATE_WAIT_START) {
        kit::DrawText(105, 115, "waiting start message", COLOR_WHITE);
        // Built once, on the first draw of the start screen.
        static const std::string startHint = std::string("press any key to start with ") + kDefaultSetupPath;
        kit::DrawText(65, 135, startHint.c_str(), COLOR_WHITE);
        return;
    }

    kit::DrawImage(0, 0, field->image, false);
    for (int32_t i = 0; i < enemyCount; ++i) {
        // A fallen enemy vanishes once its damage number ends; fallen members stay drawn, with the
        // down tile.
        if (IsEnemyAlive(enemies[i])) enemies[i]->Draw();
    }
    for (CCharacter* member : characters) {
        kit::DrawImage(member->x, member->y, member->sprites[member->spriteIndex], true);
        member->number->Draw();
    }

    for (CFrameWindow* window : windowList) window->Draw();
    // Menus and the cursor are drawn only while the battle runs.
    if (state != BATTLE_STATE_BATTLE) return;

    switch (menuState) {
        case MENU_STATE_COMMAND: {
            if (focusStack.empty()) return;
            if (focusStack.back()->cursor == -1) {
                ErrorBox("カーソル制御エラー");
                // The kit reads battle start messages only between frames, so
                // none arrives while the box is open; were the menus replaced
                // meanwhile, nothing of the old ones may be touched.
                if (menuState != MENU_STATE_COMMAND || focusStack.empty()) return;
                CMenuWindow* menu = focusStack.back();
                // A cursor of -1 is reported, then moved to the first row so drawing can go on.
                if (menu->cursor == -1) menu->cursor = 0;
            }
            const CMenuWindow* menu = focusStack.back();
            // Eight pixels left of the menu, rows 15 pixels apart from 8 below its top: row 2 of
            // the command menu at y 170 gives (17, 208). The sum is formed in 64 bits and clamped,
            // so it cannot overflow.
            cursorX = AddClamped(menu->x, -8);
            cursorY =
                ClampToInt32(static_cast<int64_t>(menu->y) + 8 + 15 * static_cast<int64_t>(menu->cursor));
            kit::DrawImage(cursorX, cursorY, cursorImage, true);
            kit::DrawImage(markX, markY, markImage, true);
            break;
        }
        case MENU_STATE_TARGET: {
            // No cursor is drawn for a target outside the ten slots or on an empty one.
            if (targetIndex < 0 || targetIndex >= 10 || enemies[targetIndex] == nullptr) return;
            const CEnemy* enemy = enemies[targetIndex];
            cursorX = AddClamped(enemy->homeX, -8);
            // Vertically centred on the enemy: homeY 100 and height 40 give y 112. The cursorX set
            // here is the reference that target keys search from in the next frame.
            cursorY = ClampToInt32(static_cast<int64_t>(enemy->homeY) + enemy->height / 2 - 8);
            kit::DrawImage(cursorX, cursorY, cursorImage, true);
            break;
        }
        default:
            break;
    }
}
