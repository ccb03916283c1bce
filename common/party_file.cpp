#include "common/party_file.h"

#include <cstring>

#include "common/csv.h"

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
    for (int i = 0; i < kCharInfoValueCount; ++i) values[i] = GetCsvInt(cursor);
}

std::string FormatPartyHeaderLine(int32_t partySize, int32_t money) {
    return std::to_string(partySize) + "," + std::to_string(money) + "\n";
}

std::string FormatPartyMemberLine(const CHAR_INFO_ST& info) {
    std::string line = std::to_string(info.id) + ",";
    line.append(info.name, strnlen(info.name, sizeof info.name));
    const int32_t* values = CharInfoValues(info);
    for (int i = 0; i < kCharInfoValueCount; ++i) line += ", " + std::to_string(values[i]);
    line += "\n";
    return line;
}
