/*
 * Implements the helpers the fuzz targets share: a working folder with a copy of res/, fatal
 * errors turned into FatalError throws, the kit started in test mode, input files written and
 * split, and a frame runner. The file-scope flag broken is shared with Guarded through
 * detail::SetBroken. Guarded sets it when a set-up throws and clears it when one completes;
 * RunFrames draws nothing while it is set and sets it when a frame throws.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "battle/battle_system.h"
#include "battle/frame_loop.h"
#include "battle/key_codes.h"
#include "battle/program.h"
#include "battle/program_startup.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/support/setup_record.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

// Left and removed at process exit.
std::unique_ptr<test_support::TempWorkDir> workDir;
// True while the battle system is half built.
bool broken = false;

[[noreturn]] void ThrowFatal(const char* text) {
    throw FatalError(text);
}

// The keys the battle reacts to, and none at all.
constexpr uint8_t kScriptKeys[] = {kKeyX, kKeyZ, kKeyS, kKeyUp, kKeyDown, kKeyLeft, kKeyRight, 0x00};

}  // namespace

void EnterWorkDir() {
    // Later calls keep the first folder, so res/ is copied once per process.
    if (workDir) return;
    try {
        workDir = std::make_unique<test_support::TempWorkDir>("olv-fuzz");
    } catch (const std::exception&) {
        Fail("cannot make a working folder");
    }
    std::error_code error;
    // The relative target lands in the working folder just entered, so the battle program's ./res
    // paths read the copy.
    fs::copy(OLV_SOURCE_RES, "res", fs::copy_options::recursive, error);
    if (error) Fail("cannot copy res/ into the working folder");
}

void ThrowOnFatalError() {
    SetFatalErrorHandler(ThrowFatal);
}

void StartKit() {
    kit::test::EnableTestMode();
    const StartupOutcome outcome = StartUpBattleProgram({});
    if (!outcome.kitStarted) Fail("the kit does not start in test mode");
    // This build keeps literals in UTF-8: the face must still be the one named.
    if (outcome.fontFound && !kit::test::CurrentFace().openedAhead)
        Fail("the battle program selected another face than the one Init opened ahead");
}

void StartBattleProgram() {
    EnterWorkDir();
    ThrowOnFatalError();
    StartKit();
}

void WriteFile(const char* path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write an input file");
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        // Skips the separator itself; input ending in it gives an empty last part, e.g.
        // "a--8<--\n" gives {"a", ""}.
        text.remove_prefix(at + separator.size());
    }
    parts.push_back(text);
    return parts;
}

BATTLE_SETUP_ST PlainSetup(int32_t enemyPartyId) {
    return test_support::FourMemberSetup(1, enemyPartyId, {200, 200, 90, 30});
}

namespace detail {
void SetBroken(bool value) {
    broken = value;
}
}  // namespace detail

void RunFrames(int count, std::string_view script) {
    uint8_t keys[256] = {};
    for (int frame = 0; frame < count && !broken; ++frame) {
        std::memset(keys, 0, sizeof keys);
        // Only even frames press a key, so each odd frame releases it. Frame 4 reads script[2 %
        // size].
        if (!script.empty() && frame % 2 == 0) {
            const auto pick = static_cast<uint8_t>(script[(frame / 2) % script.size()]);
            // sizeof kScriptKeys is 8, so pick 7 selects 0x00, which the next line clears, leaving
            // no key held.
            keys[kScriptKeys[pick % sizeof kScriptKeys]] = 1;
            keys[0] = 0;
        }
        kit::test::SetKeys(keys);
        try {
            if (!RunFrame()) Fail("the test-mode window closed by itself");
        } catch (const FatalError&) {
            // Also stops the frames of later calls until Guarded sees a set-up complete.
            broken = true;
        }
    }
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzz
