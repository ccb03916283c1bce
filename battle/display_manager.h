// The screen side of a battle: the six windows, the combatants' per-frame
// update and draw, the cursor and mark, and the command-menu state machine.
#pragma once

#include <cstdint>
#include <list>

class CFrameWindow;
class CMenuWindow;
class CEnemyPartyWindow;
class CInfoWindow;
class CItemWindow;
class CPlayerPartyWindow;
class CField;
class CCharacter;
class CEnemy;
class CManipulator;

constexpr int32_t MENU_STATE_WAIT = 0;
constexpr int32_t MENU_STATE_COMMAND = 1;
constexpr int32_t MENU_STATE_ITEM = 3;
constexpr int32_t MENU_STATE_TARGET = 4;

constexpr int32_t CMD_FIGHT = 1;
constexpr int32_t CMD_ITEM = 2;
constexpr int32_t CMD_GUARD = 3;
constexpr int32_t CMD_PASS = 4;
constexpr int32_t CMD_CHANGE = 5;
constexpr int32_t CMD_ESCAPE = 6;

class CDisplayManager {
public:
    CDisplayManager() = default;
    virtual ~CDisplayManager();
    CDisplayManager(const CDisplayManager&) = delete;
    CDisplayManager& operator=(const CDisplayManager&) = delete;

    void Setup(CCharacter** characterSlots, CEnemy** enemySlots, int32_t count, CField* battleField);
    void Update(CManipulator* manipulator);
    void Draw();

    // Command menu and target choice.
    void UpdateMenu(CManipulator* manipulator);
    void HandleMenuKeys(CManipulator* manipulator);
    void HandleTargetKeys(CManipulator* manipulator);
    void EndCommandPhase();

    std::list<CFrameWindow*> windowList;
    std::list<CMenuWindow*> focusStack;
    CEnemyPartyWindow* enemyPartyWindow = nullptr;
    CMenuWindow* commandMenu = nullptr;
    CMenuWindow* subMenu = nullptr;
    CInfoWindow* infoWindow = nullptr;
    CItemWindow* itemWindow = nullptr;
    CPlayerPartyWindow* playerPartyWindow = nullptr;
    CField* field = nullptr;
    CCharacter* characters[4] = {};
    CEnemy* enemies[10] = {};
    int32_t enemyCount = 0;
    int32_t markImage = 0;
    int32_t markX = 0;
    int32_t markY = 0;
    int32_t currentActor = -1;
    int32_t cursorImage = 0;
    int32_t menuState = MENU_STATE_WAIT;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t targetIndex = 0;
    int32_t selectedCommand = 0;

private:
    // UpdateMenu's handler of each menu state.
    void UpdateWaitState();
    void UpdateCommandState(CManipulator* manipulator);
    void UpdateItemState(CManipulator* manipulator);
    void UpdateTargetState(CManipulator* manipulator);

    // Ends the turn of an acting member that no longer counts as alive; true then.
    bool EndTurnIfActorFell();
    void OpenTurn(int32_t actor);
    void OpenSubMenu();
    // Ends the turn and queues the member again (S, "パス", Z on the command menu).
    void PassTurnOn();
    // X in the command menus: the item under the focused menu's cursor.
    void DecideCommand();
    void BeginTargetChoice();
};
