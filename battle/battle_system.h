// The battle program's one singleton: states, the frame update, battle set-up,
// the ready and command queues, and everything a battle consists of.
#pragma once

#include <cstdint>
#include <list>

#include "battle/battle_states.h"
#include "common/records.h"

class CField;
class CDisplayManager;
class CManipulator;
class CCommandManager;
class CCharacter;
class CEnemy;

// Alive: the damage number is showing or hit points are above 0.
// Busy: the damage number is showing or an action is under way.
bool IsEnemyAlive(const CEnemy* enemy);
bool IsEnemyBusy(const CEnemy* enemy);

class CBattleSystem {
public:
    // Created on first use; destroyed at process exit, after the kit's
    // shut-down, where its image and sound deletions do nothing.
    static CBattleSystem* GetInstance();

    virtual ~CBattleSystem();
    CBattleSystem(const CBattleSystem&) = delete;
    CBattleSystem& operator=(const CBattleSystem&) = delete;

    // Puts the singleton back as the first GetInstance makes it: on its start
    // screen, with no battle, no music handles, and a fresh field, display
    // manager, keyboard state and command queue. What it held is deleted as
    // the destructor deletes it, so it is called only while the kit is shut
    // down (those deletions then do nothing): by a harness that runs the
    // program's start-up more than once in one process.
    void ReturnToStartScreen();

    void Update();
    // setup null: the default battle (field 1, enemy party 3, party from
    // ./res/default.csv). Copies what it needs; ends the program on a data error.
    int32_t StartBattle(const BATTLE_SETUP_ST* setup);
    int32_t ApplySetup(const BATTLE_SETUP_ST* setup);
    void CreateCharacters(const BATTLE_SETUP_ST* setup);
    void CreateEnemies(int32_t partyId);
    void UnloadResources();
    bool IsCharAlive(const CCharacter* member) const;
    bool IsCharBusy(const CCharacter* member) const;

    // Queues and command execution.
    bool IsBusy() const;
    void ExecuteCommand();
    void PushCommand(int32_t type, int32_t actor, int32_t target);
    void AddReady(int32_t member);
    int32_t PopReady();
    int32_t SelectEnemyTarget() const;
    int32_t GetFirstLivingEnemy() const;

    int32_t state = BATTLE_STATE_WAIT_START;
    CField* field = nullptr;
    CDisplayManager* displayManager = nullptr;
    CManipulator* manipulator = nullptr;
    CCommandManager* commandManager = nullptr;
    std::list<int32_t> readyQueue;
    int32_t money = 0;
    int32_t partySize = 0;
    CCharacter* characters[4] = {};
    int32_t enemyCount = 0;
    CEnemy* enemies[10] = {};
    int32_t bgmHandles[3] = {-1, -1, -1};  // battle, victory, defeat music

private:
    CBattleSystem();
    void CreateParts();
    void DeleteParts();
};
