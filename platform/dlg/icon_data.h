// Internal to platform/dlg.
#pragma once

#include <QIcon>

#include "platform/dlg/icon.h"

namespace dlg {

struct Icon::Data {
    QIcon icon;
};

}  // namespace dlg
