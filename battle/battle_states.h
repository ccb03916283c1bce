// The states of a battle, the values of CBattleSystem::state.
#pragma once

#include <cstdint>

constexpr int32_t BATTLE_STATE_WAIT_START = 0;  // start screen, no battle yet
constexpr int32_t BATTLE_STATE_BATTLE = 1;
constexpr int32_t BATTLE_STATE_WIN = 2;
constexpr int32_t BATTLE_STATE_LOSE = 3;
