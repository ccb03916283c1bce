// Records exchanged byte for byte between the battle program and the editor:
// sizes and offsets are part of the message and file formats.
#pragma once

#include <cstddef>
#include <cstdint>

struct FIELD_INFO_ST {
    int32_t id;
    char name[129];  // at most 128 bytes of cp932 and the terminator
};

struct ENEMY_PARTY_INFO_ST {
    int32_t id;
    char name[129];
};

struct CHAR_INFO_ST {
    int32_t id;  // 1 to 4 selects the sprite sheet; 0 when never filled in
    char name[33];
    int32_t level;
    int32_t jobLevel;
    int32_t position;  // 0 front row, anything else back row
    int32_t exp;
    int32_t hp;
    int32_t mp;
    int32_t atb;  // gauge start value
    int32_t attack;
    int32_t defense;
    int32_t magicDefense;
    int32_t evade;
    int32_t magicEvade;
    int32_t weight;
    int32_t maxHp;
    int32_t maxMp;
    int32_t strength;
    int32_t vitality;
    int32_t agility;
    int32_t magic;
    int32_t spirit;
    int32_t luck;
    int32_t poison;
    int32_t toad;
    int32_t paralysis;
    int32_t mini;
    int32_t petrify;
    int32_t blind;
    int32_t zombie;
    int32_t silence;
};

struct BATTLE_SETUP_ST {
    FIELD_INFO_ST fieldInfo;
    ENEMY_PARTY_INFO_ST enemyPartyInfo;
    int32_t money;
    int32_t partySize;
    CHAR_INFO_ST charInfo[4];
};

// dwData of the copy-data message that carries a BATTLE_SETUP_ST.
constexpr uint64_t BATTLE_SETUP_DATA_ID = 100;

static_assert(sizeof(FIELD_INFO_ST) == 136);
static_assert(offsetof(FIELD_INFO_ST, name) == 4);
static_assert(sizeof(ENEMY_PARTY_INFO_ST) == 136);
static_assert(sizeof(CHAR_INFO_ST) == 156);
static_assert(offsetof(CHAR_INFO_ST, name) == 4);
static_assert(offsetof(CHAR_INFO_ST, level) == 40);
static_assert(offsetof(CHAR_INFO_ST, luck) == 120);
static_assert(offsetof(CHAR_INFO_ST, poison) == 124);
static_assert(offsetof(CHAR_INFO_ST, silence) == 152);
static_assert(sizeof(BATTLE_SETUP_ST) == 904);
static_assert(offsetof(BATTLE_SETUP_ST, enemyPartyInfo) == 136);
static_assert(offsetof(BATTLE_SETUP_ST, money) == 272);
static_assert(offsetof(BATTLE_SETUP_ST, partySize) == 276);
static_assert(offsetof(BATTLE_SETUP_ST, charInfo) == 280);

// The 29 integer members of a party member line, in file and record order.
constexpr int kCharInfoValueCount = 29;
inline int32_t* CharInfoValues(CHAR_INFO_ST& info) { return &info.level; }
inline const int32_t* CharInfoValues(const CHAR_INFO_ST& info) { return &info.level; }
static_assert(offsetof(CHAR_INFO_ST, silence) ==
              offsetof(CHAR_INFO_ST, level) + (kCharInfoValueCount - 1) * sizeof(int32_t));
