/*
 * Runs the battle singleton's lifetime and its frame loop. CreateParts makes the display manager,
 * input state, command queue and field, and DeleteParts frees them along with the actors and
 * music. Each Update reads the keyboard and lets the display manager advance actors and menus. In
 * the start state, any key starts the default battle; during a battle, the next queued command
 * runs only when nobody is busy, and victory and defeat are then checked. StartBattle goes through
 * ApplySetup, which unloads the old images, loads the field picture and rebuilds the party and
 * enemies, before the display manager is handed the new slots.
 */
#include "battle/battle_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/default_setup.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "battle/enemy_tables.h"
#include "battle/field.h"
#include "battle/manipulator.h"
#include "battle/number_animation.h"
#include "battle/program.h"
#include "battle/windows/info_window.h"
#include "platform/kit/kit.h"

namespace {

constexpr int32_t kDefaultFieldId = 1;
constexpr int32_t kDefaultEnemyPartyId = 3;
constexpr int kBattleMusic = 0;
constexpr int kVictoryMusic = 1;
constexpr int kDefeatMusic = 2;

constexpr int kSpriteCount = 15;
constexpr int kSpriteSize = 27;
constexpr const char* kSpriteSheets[4] = {
    "./res/graphs_04/player_001.png",
    "./res/graphs_04/player_002.png",
    "./res/graphs_04/player_003.png",
    "./res/graphs_04/player_004.png",
};

// nullptr for an id that names no field.
const char* FieldImagePath(int32_t fieldId) {
    switch (fieldId) {
        case 1:
            return "./res/graphs_02/field_01.png";
        case 2:
            return "./res/graphs_02/field_02.png";
        default:
            return nullptr;
    }
}

}  // namespace

// An enemy at 0 hit points still counts as alive while its damage number plays, so it stays drawn,
// targetable and unbeaten until the number ends.
bool IsEnemyAlive(const CEnemy* enemy) {
    return enemy != nullptr && (enemy->number->active != 0 || enemy->hp > 0);
}

bool IsEnemyBusy(const CEnemy* enemy) {
    return enemy != nullptr && (enemy->number->active != 0 || enemy->action != ACTION_IDLE);
}

CBattleSystem* CBattleSystem::GetInstance() {
    // A constructor that throws leaves it unconstructed; the next call retries.
    static CBattleSystem instance;
    return &instance;
}

CBattleSystem::CBattleSystem() {
    CreateParts();
}

CBattleSystem::~CBattleSystem() {
    DeleteParts();
}

void CBattleSystem::CreateParts() {
    displayManager = new CDisplayManager;
    manipulator = new CManipulator;
    commandManager = new CCommandManager;
    field = new CField;
}

// Leaves every pointer dangling: ReturnToStartScreen nulls the slots and handles and makes new
// parts right after, and the destructor touches nothing more.
void CBattleSystem::DeleteParts() {
    // -1 marks a slot with no sound loaded.
    for (int32_t handle : bgmHandles) {
        if (handle != -1) kit::DeleteSound(handle);
    }
    for (CCharacter* member : characters) delete member;
    for (CEnemy* enemy : enemies) delete enemy;
    delete field;
    delete manipulator;
    delete commandManager;
    delete displayManager;
}

void CBattleSystem::ReturnToStartScreen() {
    DeleteParts();
    state = BATTLE_STATE_WAIT_START;
    readyQueue.clear();
    money = 0;
    partySize = 0;
    // Must be nulled, since CreateCharacters and CreateEnemies delete whatever the slots still
    // hold.
    std::fill(std::begin(characters), std::end(characters), nullptr);
    enemyCount = 0;
    std::fill(std::begin(enemies), std::end(enemies), nullptr);
    std::fill(std::begin(bgmHandles), std::end(bgmHandles), -1);
    CreateParts();
}

void CBattleSystem::Update() {
    // While the window is inactive, the key table and hold counts keep last frame's values.
    if (kit::IsWindowActive()) {
        kit::GetKeyTable(manipulator->keys);
        // holdFrames counts the consecutive frames a key is down: 0 while up, 1 on the frame it
        // goes down (the value the menus test as a press). It saturates at INT32_MAX, so a held
        // key never overflows.
        for (int k = 0; k < 256; ++k) {
            int32_t& held = manipulator->holdFrames[k];
            if (manipulator->keys[k] == 0) {
                held = 0;
            } else if (held < INT32_MAX) {
                ++held;
            }
        }
    }

    // Runs before the state switch, so actors and gauges advance, and enemy commands are queued,
    // before this frame's command can run.
    displayManager->Update(manipulator);

    switch (state) {
        case BATTLE_STATE_WAIT_START: {
            const uint8_t* keys = manipulator->keys;
            if (std::any_of(keys, keys + 256, [](uint8_t k) { return k != 0; })) StartBattle(nullptr);
            break;
        }
        case BATTLE_STATE_BATTLE: {
            // A command runs only when no member or enemy is acting or showing a number, so one
            // attack plays out fully before the next starts.
            if (!IsBusy()) ExecuteCommand();
            bool won = true;
            // Stays true with no enemies at all; a null slot counts as fallen for both checks.
            for (int32_t i = 0; i < enemyCount; ++i) won = won && !IsEnemyAlive(enemies[i]);
            bool lost = true;
            for (const CCharacter* member : characters) lost = lost && !IsCharAlive(member);
            // Both in one frame: the defeat wins, and only its music sounds.
            CInfoWindow* info = displayManager->infoWindow;
            if (won) {
                state = BATTLE_STATE_WIN;
                if (info != nullptr) {
                    info->SetText("勝利した");
                    info->visible = 1;
                }
                // Battle music stops on either outcome; the victory music is skipped when the
                // party also fell.
                kit::StopSound(bgmHandles[kBattleMusic]);
                if (!lost) kit::PlaySound(bgmHandles[kVictoryMusic], kit::PlayMode::Loop);
            }
            if (lost) {
                state = BATTLE_STATE_LOSE;
                if (info != nullptr) {
                    info->SetText("敗北した");
                    info->visible = 1;
                }
                kit::StopSound(bgmHandles[kBattleMusic]);
                kit::PlaySound(bgmHandles[kDefeatMusic], kit::PlayMode::Loop);
            }
            break;
        }
        default:
            break;
    }
}

// The queues are emptied first, so no turn or command of the previous battle survives. Always
// returns 0; a bad setup ends the program inside ApplySetup.
int32_t CBattleSystem::StartBattle(const BATTLE_SETUP_ST* setup) {
    readyQueue.clear();
    commandManager->Clear();
    BATTLE_SETUP_ST defaultSetup;
    if (setup == nullptr) {
        // Zeroed first, because LoadDefaultSetup leaves slots without a member line as they were.
        std::memset(&defaultSetup, 0, sizeof defaultSetup);
        defaultSetup.fieldInfo.id = kDefaultFieldId;
        LoadDefaultSetup(&defaultSetup);
        defaultSetup.enemyPartyInfo.id = kDefaultEnemyPartyId;
        setup = &defaultSetup;
    }
    ApplySetup(setup);
    // Must follow ApplySetup: the display manager copies the slot pointers, which ApplySetup has
    // just replaced.
    displayManager->Setup(characters, enemies, enemyCount, field);
    state = BATTLE_STATE_BATTLE;
    kit::PlaySound(bgmHandles[kBattleMusic], kit::PlayMode::Loop);
    return 0;
}

// UnloadResources has to run while the old actors still sit in their slots, because it walks them;
// CreateCharacters and CreateEnemies replace them afterwards.
int32_t CBattleSystem::ApplySetup(const BATTLE_SETUP_ST* setup) {
    UnloadResources();
    field->fieldId = setup->fieldInfo.id;
    const char* path = FieldImagePath(field->fieldId);
    // Only ids 1 and 2 have a picture; any other id ends the program before an image is loaded.
    if (path == nullptr) ErrorExit("不正なField IDが指定されました[%d]", field->fieldId);
    field->image = kit::LoadImage(path);
    if (field->image == -1) ErrorExit("画像読み込み失敗 [%s]", path);
    CreateCharacters(setup);
    CreateEnemies(setup->enemyPartyInfo.id);
    return 0;
}

// Sounds are only stopped, not deleted, so the same music handles serve the next battle.
void CBattleSystem::UnloadResources() {
    for (CCharacter* member : characters) {
        if (member == nullptr) continue;
        for (int32_t sprite : member->sprites) kit::DeleteImage(sprite);
    }
    for (CEnemy* enemy : enemies) {
        if (enemy != nullptr) kit::DeleteImage(enemy->image);
    }
    kit::DeleteImage(field->image);
    for (int32_t handle : bgmHandles) {
        if (handle != -1) kit::StopSound(handle);
    }
}

// All four slots are rebuilt from setup->charInfo each battle. Each id must be 1-4 to pick one of
// the four sprite sheets, or the program ends.
void CBattleSystem::CreateCharacters(const BATTLE_SETUP_ST* setup) {
    money = setup->money;
    partySize = setup->partySize;
    for (int i = 0; i < 4; ++i) {
        delete characters[i];
        // The slot is nulled before new, so a throwing allocation cannot leave a deleted pointer
        // behind.
        characters[i] = nullptr;
        CCharacter* member = new CCharacter;
        characters[i] = member;
        member->charInfo = setup->charInfo[i];
        const int32_t id = member->charInfo.id;
        if (id < 1 || id > 4) {
            // No sheet exists for this id; name the file it would have been.
            char path[64];
            std::snprintf(path, sizeof path, "./res/graphs_04/player_%03d.png", id);
            ErrorExit("画像読み込み失敗 [%s]", path);
        }
        member->imagePath = kSpriteSheets[id - 1];
        if (kit::LoadTiledImage(member->imagePath, kSpriteCount, kSpriteCount, 1, kSpriteSize, kSpriteSize,
                                member->sprites) != 0) {
            ErrorExit("画像読み込み失敗 [%s]", member->imagePath);
        }
        // Each member stands 30 pixels below and 5 right of the previous one, the back row 30
        // further right: member 2 in front is at (240, 105), in the back at (270, 105).
        member->homeY = 45 + 30 * i;
        member->homeX = (member->charInfo.position == 0 ? 230 : 260) + 5 * i;
        member->x = member->homeX;
        member->y = member->homeY;
        // ACTION_ENTER places the member 50 pixels right of home, so it walks in.
        member->SetAction(ACTION_ENTER);
    }
}

// All ten slots are freed and nulled before LoadEnemyTables fills the first enemyCount of them.
void CBattleSystem::CreateEnemies(int32_t partyId) {
    for (CEnemy*& enemy : enemies) {
        delete enemy;
        enemy = nullptr;
    }
    LoadEnemyTables(partyId, enemies, enemyCount);
    for (int32_t i = 0; i < enemyCount; ++i) enemies[i]->SetAction(ACTION_ENTER);
}

// Uses the same rule as IsEnemyAlive: a running damage number keeps a member at 0 hit points alive
// until it ends.
bool CBattleSystem::IsCharAlive(const CCharacter* member) const {
    return member != nullptr && (member->number->active != 0 || member->charInfo.hp > 0);
}

bool CBattleSystem::IsCharBusy(const CCharacter* member) const {
    return member != nullptr && (member->number->active != 0 || member->action != ACTION_IDLE);
}
