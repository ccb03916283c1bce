#include "battle/default_setup.h"

#include "battle/program.h"
#include "common/party_file.h"
#include "common/text_file.h"

namespace {

constexpr size_t kLineSize = 32768;

}  // namespace

bool LoadDefaultSetup(BATTLE_SETUP_ST* setup) {
    TextLineReader reader(kDefaultSetupPath);
    if (!reader.IsOpen()) ErrorExit("ファイル読み込み失敗 [%s]", kDefaultSetupPath);
    char line[kLineSize];
    if (reader.ReadLine(line, sizeof line)) {
        ReadPartyHeaderLine(line, setup->partySize, setup->money);
        for (CHAR_INFO_ST& member : setup->charInfo) {
            if (!reader.ReadLine(line, sizeof line)) break;
            ReadPartyMemberLine(line, member);
        }
    }
    // A read error must not pass for a short file.
    if (reader.Failed()) ErrorExit("ファイル読み込み失敗 [%s]", kDefaultSetupPath);
    return true;
}
