// The party set-up file: line 1 "partySize,money", then one line per member:
// id, name, then the 29 values from level to silence, each after ", ".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/records.h"

// Reads line 1 into partySize and money.
void ReadPartyHeaderLine(char* line, int32_t& partySize, int32_t& money);

// Reads one member line into info. The name keeps at most 32 bytes; a name that
// no separator ends leaves info.name as it was.
void ReadPartyMemberLine(char* line, CHAR_INFO_ST& info);

std::string FormatPartyHeaderLine(int32_t partySize, int32_t money);
std::string FormatPartyMemberLine(const CHAR_INFO_ST& info);

// A text-mode line read: the next line, its "\n" included, up to size - 1
// bytes, terminated; false when no line is left, buf then untouched. It may
// throw; the error then leaves ReadPartyLines with the lines read so far
// written.
using PartyLineSource = std::function<bool(char* buf, size_t size)>;

// The one reader of party files. Reads through line, a buffer whose size the
// caller chooses (a longer line arrives in pieces, each read as a line of its
// own): line 1 into partySize and money, the next four lines into members 0 to
// 3. It stops at the first line the source does not give: members without a
// line keep what they held, and no line is read twice or after the fifth.
// False when the source gave no line at all; nothing is written then.
bool ReadPartyLines(const PartyLineSource& readLine, std::span<char> line, int32_t& partySize, int32_t& money,
                    std::span<CHAR_INFO_ST, 4> members);

// The party file at path read as the battle program reads its default party:
// partySize, money and the four charInfo records of setup, nothing else. False
// when the file cannot be opened (a missing file, or one that is not a regular
// file of at most kMaxTextFileBytes) or a read fails; setup may then hold what
// was read before the failure. An empty file reads as no line at all: true,
// setup untouched.
bool ReadPartyFile(const char* path, std::span<char> line, BATTLE_SETUP_ST& setup);
