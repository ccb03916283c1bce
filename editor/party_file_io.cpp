/*
 * Parses into a zeroed local record and copies it to setup only after ReadPartyLines succeeds.
 */
#include "editor/party_file_io.h"

#include <cstring>

bool ReadPartySetup(const PartyLineSource& readLine, PARTY_SETUP_ST& setup) {
    PARTY_SETUP_ST read;
    std::memset(&read, 0, sizeof read);
    char line[kPartyLineBufferSize];
    if (!ReadPartyLines(readLine, line, read.partySize, read.money, read.charInfo)) return false;
    setup = read;
    return true;
}
