// The battle program's default-party reader on a fuzzed ./res/default.csv,
// then the default battle built from it and a few frames drawn, so that the
// names and values read reach the windows.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "battle/battle_system.h"
#include "battle/default_setup.h"
#include "common/shared_values.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartBattleProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(kDefaultSetupPath, file);

    BATTLE_SETUP_ST setup;
    std::memset(&setup, 0x5A, sizeof setup);
    for (CHAR_INFO_ST& member : setup.charInfo) member.name[sizeof member.name - 1] = '\0';
    try {
        LoadDefaultSetup(&setup);
    } catch (const fuzz::FatalError&) {
        fuzz::Fail("a readable default party was reported as unreadable");
    }
    for (const CHAR_INFO_ST& member : setup.charInfo) {
        if (std::memchr(member.name, '\0', sizeof member.name) == nullptr)
            fuzz::Fail("name left unterminated");
    }

    // A member id without sprites ends the real program here.
    fuzz::Guarded([] { CBattleSystem::GetInstance()->StartBattle(nullptr); });
    fuzz::RunFrames(6, file.substr(0, 8));
    return 0;
}
