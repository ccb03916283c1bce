// One enemy in battle.
#pragma once

#include <cstdint>

#include "battle/action.h"

class CNumberAnimation;

// One row of EnemyTable.csv as the enemy holds it.
struct ENEMY_INFO_ST {
    int32_t id;
    char name[33];
    int32_t column3;
    int32_t maxHp;
    int32_t maxMp;
    int32_t atb;
    int32_t attack;
    int32_t rest[21];  // columns 8 to 28
};

class CEnemy {
public:
    CEnemy();
    virtual ~CEnemy();  // deletes the picture and the number
    CEnemy(const CEnemy&) = delete;
    CEnemy& operator=(const CEnemy&) = delete;

    void LoadEnemyImage();
    void SetAction(int32_t newAction);
    void SetAction(int32_t newAction, const ACTION_PARAM_ST& params);
    void Update();
    void Draw();
    void TakeDamage(int32_t amount);

    int32_t image = -1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t flash = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t action = ACTION_IDLE;
    uint32_t counter = 0;
    ACTION_PARAM_ST actionParam{};
    ENEMY_INFO_ST enemyInfo{};
    int32_t hp = 0;
    int32_t mp = 0;
    int32_t homeX = 0;
    int32_t homeY = 0;
    CNumberAnimation* number;

private:
    void Strike();  // the blow at the height of an attack
};
