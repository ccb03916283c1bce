// One party member in battle.
#pragma once

#include <cstdint>

#include "battle/action.h"
#include "common/records.h"

class CNumberAnimation;

class CCharacter {
public:
    CCharacter();
    virtual ~CCharacter();  // deletes the 15 sprite images and the number
    CCharacter(const CCharacter&) = delete;
    CCharacter& operator=(const CCharacter&) = delete;

    void SetAction(int32_t newAction);
    void SetAction(int32_t newAction, const ACTION_PARAM_ST& params);
    void Update();
    void TakeDamage(int32_t amount);

    CHAR_INFO_ST charInfo{};
    int32_t guard = 0;
    const char* imagePath = nullptr;
    int32_t homeX = 0;
    int32_t homeY = 0;
    int32_t sprites[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t spriteIndex = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t action = ACTION_IDLE;
    uint32_t counter = 0;
    ACTION_PARAM_ST actionParam{};
    CNumberAnimation* number;

private:
    void Strike();  // the blow at the height of an attack
};
