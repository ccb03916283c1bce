#pragma once

#include <cstdint>
#include <string>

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

// The record the default battle reads its party into: field 1, enemy party 3,
// every other byte zero.
BATTLE_SETUP_ST DefaultBattleSetup();

// A battle set-up with members 1 to 4 named "M1" to "M4", all with the same
// values, in the front row; every other byte zero.
BATTLE_SETUP_ST FourMemberSetup(int32_t fieldId, int32_t enemyPartyId, const MemberValues& values);

// The bytes of a party file as the editor's save writes the party part of
// setup: "partySize,money", then per member "id,name" and its 29 values each
// after ", ", every line ended by CR LF. Spelled out here, apart from the
// programs' own writer, so that tests hold that writer to the format.
std::string SavedPartyFile(const BATTLE_SETUP_ST& setup);

}  // namespace test_support
