#include "battle/default_setup.h"

#include "battle/program.h"
#include "common/party_file.h"

namespace {

constexpr size_t kLineSize = 32768;

}  // namespace

bool LoadDefaultSetup(BATTLE_SETUP_ST* setup) {
    char line[kLineSize];
    if (!ReadPartyFile(kDefaultSetupPath, line, *setup))
        ErrorExit("ファイル読み込み失敗 [%s]", kDefaultSetupPath);
    return true;
}
