// The item window: a menu the item command opens and nothing fills. Shown, it
// is an empty frame; up and down do nothing and Z closes it.
#pragma once

#include "battle/windows/menu_window.h"

class CItemWindow : public CMenuWindow {
public:
    CItemWindow() = default;
};
