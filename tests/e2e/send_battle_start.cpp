// Sends one battle start message to the running battle program, as the editor
// does: the party of ./res/default.csv with the given field and enemy party.
//   e2e_send_battle_start FIELD_ID ENEMY_PARTY_ID
// Exit status 0 when a window titled "Olvarin" took the message, 1 when none
// was found, 2 on a usage or file error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/party_file.h"
#include "common/records.h"
#include "common/shared_values.h"
#include "common/text_file.h"
#include "platform/winmsg/winmsg.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FIELD_ID ENEMY_PARTY_ID\n", argv[0]);
        return 2;
    }
    BATTLE_SETUP_ST setup;
    std::memset(&setup, 0, sizeof setup);
    setup.fieldInfo.id = std::atoi(argv[1]);
    setup.enemyPartyInfo.id = std::atoi(argv[2]);

    std::vector<char> line(kBattleLineBytes);
    if (!ReadPartyFile(kDefaultSetupPath, line, setup)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], kDefaultSetupPath);
        return 2;
    }

    const auto window = winmsg::FindWindow(kBattleWindowTitle);
    if (!window) {
        std::fprintf(stderr, "%s: no window titled %s\n", argv[0], kBattleWindowTitle);
        return 1;
    }
    winmsg::SendCopyData(*window, 0, BATTLE_SETUP_DATA_ID, sizeof setup, &setup);
    return 0;
}
