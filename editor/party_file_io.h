// Reading the party set-up file (party size, money, four members) without the
// dialog: the load handler reads through it, and so can any other caller
// that holds the file's lines or bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/records.h"

struct PARTY_SETUP_ST {
    int32_t partySize;
    int32_t money;
    CHAR_INFO_ST charInfo[4];
};

// Each line goes through one buffer of this size: a longer line arrives in
// pieces, each read as a line of its own.
constexpr size_t kPartyLineBufferSize = 1024;

// A text-mode line read: the next line, its "\n" included, up to size - 1
// bytes, terminated; false at the end of the file. It may throw, and the
// error then leaves ReadPartySetup with setup unchanged.
using PartyLineReader = std::function<bool(char* buf, size_t size)>;

// Line 1 gives the party size and the money, the next four lines members 0 to
// 3; later lines are not read. A member without a line is an empty record (all
// zero), and no line is parsed twice. Returns false, setup unchanged, when the
// source holds no line at all.
bool ReadPartySetup(const PartyLineReader& readLine, PARTY_SETUP_ST& setup);

// The same over a file's bytes as they lie on disk: CR LF arrives as "\n".
bool ParsePartySetup(std::string_view fileBytes, PARTY_SETUP_ST& setup);
