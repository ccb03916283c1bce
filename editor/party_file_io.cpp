#include "editor/party_file_io.h"

#include <cstring>

#include "common/party_file.h"

bool ReadPartySetup(const PartyLineReader& readLine, PARTY_SETUP_ST& setup) {
    PARTY_SETUP_ST read;
    std::memset(&read, 0, sizeof read);
    char line[kPartyLineBufferSize];
    if (!readLine(line, sizeof line)) return false;
    ReadPartyHeaderLine(line, read.partySize, read.money);
    for (CHAR_INFO_ST& member : read.charInfo) {
        if (!readLine(line, sizeof line)) break;
        ReadPartyMemberLine(line, member);
    }
    setup = read;
    return true;
}

bool ParsePartySetup(std::string_view fileBytes, PARTY_SETUP_ST& setup) {
    size_t pos = 0;
    const PartyLineReader readLine = [&](char* buf, size_t size) {
        if (pos >= fileBytes.size() || size == 0) return false;
        size_t n = 0;
        while (n + 1 < size && pos < fileBytes.size()) {
            char c = fileBytes[pos++];
            if (c == '\r' && pos < fileBytes.size() && fileBytes[pos] == '\n') c = fileBytes[pos++];
            buf[n++] = c;
            if (c == '\n') break;
        }
        buf[n] = '\0';
        return true;
    };
    return ReadPartySetup(readLine, setup);
}
