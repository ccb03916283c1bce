// The editor's two dialog templates.
#pragma once

#include "platform/dlg/dialog_template.h"

// Template 102: the main dialog.
const dlg::DialogTemplate& MainDialogTemplate();
// Template 129: the character page, a child dialog inside the tab control.
const dlg::DialogTemplate& TabCharTemplate();
