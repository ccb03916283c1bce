/*
 * Installs test handlers into the shared slots that the file dialogs and message boxes check, and
 * exposes a dialog's window and controls. A handler stays in place until it is replaced, and an
 * empty handler restores the real dialogs.
 */
#include "platform/dlg/testing/dlg_test.h"

#include <utility>

#include "platform/dlg/dialog_impl.h"
#include "platform/dlg/stand_ins.h"

namespace dlg::test {

void SetFileDialogHandler(FileDialogHandler handler) {
    detail::FileDialogStandIn() = std::move(handler);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    detail::MessageBoxStandIn() = std::move(handler);
}

QWidget* WindowOf(const Dialog& dialog) {
    return DialogAccess::Of(dialog).window.data();
}

QWidget* ControlOf(const Dialog& dialog, int id) {
    const auto& controls = DialogAccess::Of(dialog).controls;
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

}  // namespace dlg::test
