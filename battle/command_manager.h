// The command queue: decided actions of party members and enemies, oldest first.
#pragma once

#include <cstdint>
#include <list>

// type of an enemy's attack; a party member's command carries its menu command id.
constexpr int32_t COMMAND_TYPE_ENEMY = 100;

struct BATTLE_COMMAND_ST {
    int32_t type;
    int32_t actor;   // party member 0-3, or enemy slot 0-9 for COMMAND_TYPE_ENEMY
    int32_t target;  // enemy slot; for an enemy, a party member, 0 = choose when executed
};

class CCommandManager {
public:
    CCommandManager() = default;
    virtual ~CCommandManager() = default;
    CCommandManager(const CCommandManager&) = delete;
    CCommandManager& operator=(const CCommandManager&) = delete;

    // Frees every queued command.
    void Clear();
    void Push(const BATTLE_COMMAND_ST& command);
    // Takes the oldest command out; false when the queue is empty.
    bool PopFront(BATTLE_COMMAND_ST& command);

    std::list<BATTLE_COMMAND_ST> commandList;
};
