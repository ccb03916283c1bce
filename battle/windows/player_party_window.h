// The party window: each member's name, hit points and active-time gauge.
#pragma once

#include <cstdint>

#include "battle/windows/menu_window.h"

class CAtbGauge;
class CCharacter;

class CPlayerPartyWindow : public CMenuWindow {
public:
    CPlayerPartyWindow();  // four new gauges
    // Deletes the four gauges (each releases its image), then the window's own
    // images go as for every window.
    ~CPlayerPartyWindow() override;

    // Keeps the four member pointers of the battle's slots (not owned) and
    // places gauge i at (x + 120, y + 8 + 15i), each with its own copy of the
    // gauge image and value 0. Call after Create. Ends the program when the
    // image cannot be loaded; otherwise true.
    bool SetCharacters(CCharacter** slots);

    // Frame, then per row i at y + 8 + 15i: name at x + 10, "%5d" hit points
    // at x + 85, gauge i; every row, fallen members too.
    void Draw() override;

    CAtbGauge* gauges[4];
    CCharacter* characters[4] = {};
};
