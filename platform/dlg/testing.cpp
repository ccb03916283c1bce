/*
 * Gives tests the widgets behind a dialog: its window, which is null when there is none, and a
 * control looked up without going through Control(), which throws.
 */
#include "platform/dlg/testing.h"

#include "platform/dlg/dialog_impl.h"

namespace dlg {

namespace testing {

QWidget* WindowOf(const Dialog& dialog) {
    return DialogAccess::Of(dialog).window.data();
}

QWidget* ControlOf(const Dialog& dialog, int id) {
    const auto& controls = DialogAccess::Of(dialog).controls;
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

}  // namespace testing
}  // namespace dlg
