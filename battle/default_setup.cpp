/*
 * Fills a battle setup from the default party file, ending the program through ErrorExit when it
 * cannot be read.
 */
#include "battle/default_setup.h"

#include "battle/program.h"
#include "common/party_file.h"
#include "common/shared_values.h"
#include "common/text_file.h"

bool LoadDefaultSetup(BATTLE_SETUP_ST* setup) {
    char line[kBattleLineBytes];
    if (!ReadPartyFile(kDefaultSetupPath, line, *setup))
        ErrorExit("ファイル読み込み失敗 [%s]", kDefaultSetupPath);
    return true;
}
