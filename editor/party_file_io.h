// The load button's reading of a party set-up file (party size, money, four
// members), without the dialog: the handler reads through it from the opened
// file, and so can any other caller that holds a line source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/party_file.h"
#include "common/records.h"

struct PARTY_SETUP_ST {
    int32_t partySize;
    int32_t money;
    CHAR_INFO_ST charInfo[4];
};

// Each line goes through one buffer of this size: a longer line arrives in
// pieces, each read as a line of its own.
constexpr size_t kPartyLineBufferSize = 1024;

// Line 1 gives the party size and the money, the next four lines members 0 to
// 3; later lines are not read. A member without a line is an empty record (all
// zero), and no line is parsed twice. Returns false, setup unchanged, when the
// source holds no line at all; a source that throws leaves setup unchanged too.
bool ReadPartySetup(const PartyLineSource& readLine, PARTY_SETUP_ST& setup);
