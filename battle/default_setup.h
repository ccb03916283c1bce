// The party of the default battle, read from ./res/default.csv.
#pragma once

#include "common/records.h"

// Fills partySize, money and the four charInfo records of setup and nothing
// else; slots without a member line keep what setup held. Ends the program
// when the file cannot be read. Returns true.
bool LoadDefaultSetup(BATTLE_SETUP_ST* setup);
