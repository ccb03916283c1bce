// What the fuzz targets share: a private working folder holding a copy of the
// project's res/, the kit in test mode, and fatal errors that throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "battle/battle_system.h"
#include "common/records.h"

namespace fuzz {

// What ErrorExit raises inside a fuzz target instead of ending the process.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Once per process: makes a fresh folder under $TMPDIR (removed at exit), copies
// the project's res/ into it and makes it the working directory. Aborts when
// that fails: no input can be judged without it.
void EnterWorkDir();

// Routes ErrorExit to a FatalError throw.
void ThrowOnFatalError();

// The kit in test mode and the battle program's own start-up, with its
// sounds from the copy of res/.
void StartKit();

// The start of every target that runs the battle program: the working folder,
// fatal errors thrown, and the kit started.
void StartBattleProgram();

// Writes bytes to path, replacing the file.
void WriteFile(const char* path, std::string_view bytes);

// Splits text at every occurrence of separator; always at least one part.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// A set-up every table and picture of res/ holds: field 1, the given party,
// members 1 to 4 with modest values.
BATTLE_SETUP_ST PlainSetup(int32_t enemyPartyId);

// Runs body, which may start a battle; a fatal error inside it is caught and
// leaves the battle system marked half built, as the real program never goes
// on from there. A battle set-up that completes inside body makes it whole.
template <typename Body>
void Guarded(Body&& body);

// Runs frames of the battle program with the key table changed every frame
// from script (cycled); keys are held for one frame and released for the next,
// so each one counts as pressed. Nothing while the battle is half built; a
// fatal error inside (a battle started from the start screen) is caught.
void RunFrames(int count, std::string_view script);

namespace detail {
void SetBroken(bool broken);
}  // namespace detail

template <typename Body>
void Guarded(Body&& body) {
    // No state is ever -1; only a set-up that reaches its end sets a state.
    CBattleSystem* battle = CBattleSystem::GetInstance();
    const int32_t before = battle->state;
    battle->state = -1;
    try {
        body();
    } catch (const FatalError&) {
        battle->state = before;
        detail::SetBroken(true);
        return;
    }
    if (battle->state == -1) {
        battle->state = before;
    } else {
        detail::SetBroken(false);
    }
}

// Stops the process in a way the fuzzer reports as a finding.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
