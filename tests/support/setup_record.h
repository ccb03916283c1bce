#pragma once

#include <cstdint>

#include "common/records.h"

namespace test_support {

struct MemberValues {
    int32_t hp;
    int32_t maxHp;
    int32_t atb;
    int32_t attack;
};

// Every byte zero but the field and enemy-party ids.
BATTLE_SETUP_ST EmptySetup(int32_t fieldId, int32_t enemyPartyId);

// A battle set-up with members 1 to 4 named "M1" to "M4", all with the same
// values, in the front row; every other byte zero.
BATTLE_SETUP_ST FourMemberSetup(int32_t fieldId, int32_t enemyPartyId, const MemberValues& values);

}  // namespace test_support
