// Access to the toolkit widgets behind a dialog, for tests only.
#pragma once

#include <QWidget>

#include "platform/dlg/dialog.h"

namespace dlg::testing {

// Null while the dialog is not built.
QWidget* WindowOf(const Dialog& dialog);
// The control with this id among the dialog's own controls; null if none.
QWidget* ControlOf(const Dialog& dialog, int id);

}  // namespace dlg::testing
