// The party set-up file: line 1 "partySize,money", then one line per member:
// id, name, then the 29 values from level to silence, each after ", ".
#pragma once

#include <string>

#include "common/records.h"

// Reads line 1 into partySize and money.
void ReadPartyHeaderLine(char* line, int32_t& partySize, int32_t& money);

// Reads one member line into info. The name keeps at most 32 bytes; a name that
// no separator ends leaves info.name as it was.
void ReadPartyMemberLine(char* line, CHAR_INFO_ST& info);

std::string FormatPartyHeaderLine(int32_t partySize, int32_t money);
std::string FormatPartyMemberLine(const CHAR_INFO_ST& info);
