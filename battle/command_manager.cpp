/*
 * Keeps the battle commands first in, first out: Push appends, PopFront takes the oldest, Clear
 * empties.
 */
#include "battle/command_manager.h"

void CCommandManager::Clear() {
    commandList.clear();
}

void CCommandManager::Push(const BATTLE_COMMAND_ST& command) {
    commandList.push_back(command);
}

bool CCommandManager::PopFront(BATTLE_COMMAND_ST& command) {
    if (commandList.empty()) return false;
    command = commandList.front();
    commandList.pop_front();
    return true;
}
