// Actions of a combatant and their parameters.
#pragma once

#include <cstdint>

constexpr int32_t ACTION_IDLE = 0;
constexpr int32_t ACTION_ENTER = 1;
constexpr int32_t ACTION_ATTACK = 2;

constexpr int32_t ACTION_CODE_CHAR_ATTACK = 1001;
constexpr int32_t ACTION_CODE_ENEMY_ATTACK = 1002;

struct ACTION_PARAM_ST {
    int32_t code;
    int32_t target;
    int32_t power;
};
