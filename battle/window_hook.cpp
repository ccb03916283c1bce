/*
 * Takes the battle-start copy-data message, copies the record out of the sender's buffer and hands
 * it to the battle system.
 */
#include "battle/window_hook.h"

#include <cstring>

#include "battle/battle_system.h"
#include "common/records.h"

namespace {

// The sender owns the bytes: a name without its terminator must not lead any
// reader past its array.
void TerminateNames(BATTLE_SETUP_ST& setup) {
    setup.fieldInfo.name[sizeof setup.fieldInfo.name - 1] = '\0';
    setup.enemyPartyInfo.name[sizeof setup.enemyPartyInfo.name - 1] = '\0';
    for (CHAR_INFO_ST& member : setup.charInfo) member.name[sizeof member.name - 1] = '\0';
}

}  // namespace

int64_t WindowHook(kit::WindowHandle, uint32_t message, uint64_t, intptr_t lParam) {
    if (message != kit::kCopyDataMessage) return 0;
    const auto* data = reinterpret_cast<const kit::CopyData*>(lParam);
    // Other messages and other ids return 0 and do nothing.
    if (data == nullptr || data->dwData != BATTLE_SETUP_DATA_ID) return 0;
    if (data->lpData == nullptr) {
        CBattleSystem::GetInstance()->StartBattle(nullptr);
        return 0;
    }
    // A payload longer than the record is read only up to the record's size.
    if (data->cbData < sizeof(BATTLE_SETUP_ST)) return 0;
    BATTLE_SETUP_ST setup;
    // Copied into a local record so that terminating the names never writes into the sender's
    // bytes.
    std::memcpy(&setup, data->lpData, sizeof setup);
    TerminateNames(setup);
    CBattleSystem::GetInstance()->StartBattle(&setup);
    return 0;
}
