/*
 * Builds battle set-up records for tests from an all-zero record, and writes the party part of a
 * record as the text of a saved party file.
 */
#include "tests/support/setup_record.h"

#include <cstdio>
#include <cstring>

namespace test_support {

BATTLE_SETUP_ST EmptySetup(int32_t fieldId, int32_t enemyPartyId) {
    BATTLE_SETUP_ST setup;
    // memset rather than value-initialization, so every byte, padding included, is zero.
    std::memset(&setup, 0, sizeof setup);
    setup.fieldInfo.id = fieldId;
    setup.enemyPartyInfo.id = enemyPartyId;
    return setup;
}

BATTLE_SETUP_ST DefaultBattleSetup() {
    return EmptySetup(1, 3);
}

BATTLE_SETUP_ST FourMemberSetup(int32_t fieldId, int32_t enemyPartyId, const MemberValues& values) {
    BATTLE_SETUP_ST setup = EmptySetup(fieldId, enemyPartyId);
    setup.partySize = 4;
    for (int i = 0; i < 4; ++i) {
        CHAR_INFO_ST& member = setup.charInfo[i];
        member.id = i + 1;
        // snprintf cuts the text to the field's size and always ends it with a NUL.
        std::snprintf(member.name, sizeof member.name, "M%d", i + 1);
        member.hp = values.hp;
        member.maxHp = values.maxHp;
        member.atb = values.atb;
        member.attack = values.attack;
    }
    return setup;
}

std::string SavedPartyFile(const BATTLE_SETUP_ST& setup) {
    std::string file = std::to_string(setup.partySize) + "," + std::to_string(setup.money) + "\r\n";
    // Covers every charInfo slot, not just partySize of them; an empty slot writes as "0,"
    // followed by zeros.
    for (const CHAR_INFO_ST& member : setup.charInfo) {
        file += std::to_string(member.id) + ",";
        // strnlen stops at the field's end even when a name fills the field without a NUL.
        file.append(member.name, strnlen(member.name, sizeof member.name));
        const int32_t* values = CharInfoValues(member);
        for (int v = 0; v < kCharInfoValueCount; ++v) file += ", " + std::to_string(values[v]);
        file += "\r\n";
    }
    return file;
}

}  // namespace test_support
