/*
 * Reads and writes the party set-up file: a header of party size and money, then member lines of
 * id, name and the 29 integer values in record order. ReadPartyLines drives any line source
 * through the two line parsers, and ReadPartyFile feeds it a TextLineReader, with the caller's
 * buffer deciding where long lines split.
 */
#include "common/party_file.h"

#include <cstring>

#include "common/csv.h"
#include "common/text_file.h"

void ReadPartyHeaderLine(char* line, int32_t& partySize, int32_t& money) {
    char* cursor = line;
    partySize = GetCsvInt(cursor);
    money = GetCsvInt(cursor);
}

void ReadPartyMemberLine(char* line, CHAR_INFO_ST& info) {
    char* cursor = line;
    info.id = GetCsvInt(cursor);
    GetCsvToken(cursor, info.name, sizeof info.name);
    int32_t* values = CharInfoValues(info);
    // Filled through the int32 run that starts at level, so the file order must match the record's
    // member order.
    for (int i = 0; i < kCharInfoValueCount; ++i) values[i] = GetCsvInt(cursor);
}

std::string FormatPartyHeaderLine(int32_t partySize, int32_t money) {
    return std::to_string(partySize) + "," + std::to_string(money) + "\n";
}

std::string FormatPartyMemberLine(const CHAR_INFO_ST& info) {
    std::string line = std::to_string(info.id) + ",";
    line.append(info.name, strnlen(info.name, sizeof info.name));
    const int32_t* values = CharInfoValues(info);
    // Each value follows ", "; GetCsvInt skips the blank again on reading.
    for (int i = 0; i < kCharInfoValueCount; ++i) line += ", " + std::to_string(values[i]);
    line += "\n";
    return line;
}

bool ReadPartyLines(const PartyLineSource& readLine, std::span<char> line, int32_t& partySize, int32_t& money,
                    std::span<CHAR_INFO_ST, 4> members) {
    if (line.empty() || !readLine(line.data(), line.size())) return false;
    ReadPartyHeaderLine(line.data(), partySize, money);
    for (CHAR_INFO_ST& member : members) {
        if (!readLine(line.data(), line.size())) break;
        ReadPartyMemberLine(line.data(), member);
    }
    return true;
}

bool ReadPartyFile(const char* path, std::span<char> line, BATTLE_SETUP_ST& setup) {
    TextLineReader reader(path);
    if (!reader.IsOpen()) return false;
    ReadPartyLines([&reader](char* buf, size_t size) { return reader.ReadLine(buf, size); }, line,
                   setup.partySize, setup.money, setup.charInfo);
    // A read error must not pass for a short file.
    return !reader.Failed();
}
