// The enemy list at the bottom left: the living enemies by kind, one kind per
// line, refreshed every frame.
#pragma once

#include "battle/windows/msg_window.h"

class CEnemy;

class CEnemyPartyWindow : public CMsgWindow {
public:
    CEnemyPartyWindow() = default;

    // Refills the four lines: the kinds with an enemy above 0 hit points in
    // ascending id order, "name" for one, "name count" for more. The name is
    // that of the lowest slot of the kind. Only the first four kinds fit.
    void UpdateEnemyList();

    // The battle's ten enemy slots (null where empty); not owned, outlives
    // the window. Null: no enemies.
    CEnemy** enemies = nullptr;
};
