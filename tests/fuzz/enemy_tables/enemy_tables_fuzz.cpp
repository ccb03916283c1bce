// The enemy-table loader on fuzzed tables: byte 0 is the enemy party id (as a
// signed byte), the rest holds EnemyPartyTable.csv, ArrangeTable.csv and
// EnemyTable.csv separated by "--8<--\n". The battle is built from them through
// the set-up, as a battle start does, and a few frames are drawn.
#include <cstdint>
#include <string_view>
#include <vector>

#include "battle/battle_system.h"
#include "battle/enemy.h"
#include "common/shared_values.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartBattleProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto partyId = static_cast<int8_t>(data[0]);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string_view> files = fuzz::Split(rest, "--8<--\n");
    fuzz::WriteFile(kEnemyPartyTablePath, files[0]);
    fuzz::WriteFile(kArrangeTablePath, files.size() > 1 ? files[1] : std::string_view{});
    fuzz::WriteFile(kEnemyTablePath, files.size() > 2 ? files[2] : std::string_view{});

    CBattleSystem* battle = CBattleSystem::GetInstance();
    const BATTLE_SETUP_ST setup = fuzz::PlainSetup(partyId);
    bool built = false;
    // A missing party, arrangement or picture ends the real program here.
    fuzz::Guarded([&] {
        battle->StartBattle(&setup);
        built = true;
    });
    if (!built) return 0;
    if (battle->enemyCount < 0 || battle->enemyCount > 10) fuzz::Fail("enemy count outside 0 to 10");
    for (int i = 0; i < 10; ++i) {
        if ((battle->enemies[i] != nullptr) != (i < battle->enemyCount))
            fuzz::Fail("enemy slots do not match the count");
    }
    fuzz::RunFrames(4, rest.substr(0, 6));
    return 0;
}
