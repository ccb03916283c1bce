// The ready queue, the command queue and command execution of CBattleSystem.
#include <algorithm>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/display_manager.h"
#include "battle/enemy.h"
#include "platform/kit/kit.h"

namespace {

// A back-row member is taken only on the third counted draw that lands on it
// or another back-row member.
constexpr int kBackRowDraws = 3;

}  // namespace

// Returns true while any party member, or any of the first enemyCount enemies, is mid-action or
// showing its damage number; empty slots count as idle.
bool CBattleSystem::IsBusy() const {
    for (const CCharacter* member : characters) {
        if (IsCharBusy(member)) return true;
    }
    for (int32_t i = 0; i < enemyCount; ++i) {
        if (IsEnemyBusy(enemies[i])) return true;
    }
    return false;
}

// Takes the oldest command and silently drops it when the actor is out of range or has fallen.
// Only CMD_FIGHT and COMMAND_TYPE_ENEMY start an attack; any other type is popped and discarded.
void CBattleSystem::ExecuteCommand() {
    BATTLE_COMMAND_ST command;
    if (!commandManager->PopFront(command)) return;
    if (command.type == CMD_FIGHT) {
        if (command.actor < 0 || command.actor > 3) return;
        CCharacter* member = characters[command.actor];
        if (!IsCharAlive(member)) return;
        // The power is read from the attacker's attack value when the command runs, not when it
        // was chosen.
        member->SetAction(ACTION_ATTACK, {ACTION_CODE_CHAR_ATTACK, command.target, member->charInfo.attack});
    } else if (command.type == COMMAND_TYPE_ENEMY) {
        if (command.actor < 0 || command.actor >= enemyCount) return;
        CEnemy* enemy = enemies[command.actor];
        if (!IsEnemyAlive(enemy)) return;
        int32_t target = command.target;
        // Target 0 means the enemy chooses now; the display manager queues every enemy command
        // this way.
        if (target == 0) target = SelectEnemyTarget();
        // -1 means no party member is alive, so the attack is dropped.
        if (target == -1) return;
        enemy->SetAction(ACTION_ATTACK, {ACTION_CODE_ENEMY_ATTACK, target, enemy->enemyInfo.attack});
    }
}

void CBattleSystem::PushCommand(int32_t type, int32_t actor, int32_t target) {
    commandManager->Push({type, actor, target});
}

// The display manager offers each full gauge every frame, so a member already waiting is not added
// twice.
void CBattleSystem::AddReady(int32_t member) {
    if (std::find(readyQueue.begin(), readyQueue.end(), member) == readyQueue.end())
        readyQueue.push_back(member);
}

// The front entry is removed even when rejected, so an out-of-range or fallen member drops out of
// the queue and -1 is returned.
int32_t CBattleSystem::PopReady() {
    if (readyQueue.empty()) return -1;
    const int32_t member = readyQueue.front();
    readyQueue.pop_front();
    if (member < 0 || member > 3) return -1;
    return IsCharAlive(characters[member]) ? member : -1;
}

int32_t CBattleSystem::SelectEnemyTarget() const {
    // With nobody alive, the draw loop below could never end, so -1 is returned first.
    if (std::none_of(std::begin(characters), std::end(characters),
                     [this](const CCharacter* member) { return IsCharAlive(member); })) {
        return -1;
    }
    int backRowCount = 0;
    for (;;) {
        const int32_t drawn = kit::Random(3);
        const CCharacter* member = characters[drawn];
        if (!IsCharAlive(member)) continue;
        // A front-row member drawn alive is taken at once. A back-row one is taken only on the
        // third back-row hit: drawing back, back, back returns the third one drawn.
        if (member->charInfo.position == 0) return drawn;
        if (++backRowCount == kBackRowDraws) return drawn;
    }
}

// Returns the lowest living slot, or -1 when every enemy has fallen; Strike falls back on this.
int32_t CBattleSystem::GetFirstLivingEnemy() const {
    for (int32_t i = 0; i < enemyCount; ++i) {
        if (IsEnemyAlive(enemies[i])) return i;
    }
    return -1;
}
