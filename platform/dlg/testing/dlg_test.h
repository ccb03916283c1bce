// The dialog layer's test face: stand-ins for the user at the standard file
// dialogs and at message boxes, and the toolkit widgets behind a dialog. Only
// tests link dlg_test_api; the programs cannot include this.
#pragma once

#ifndef OLV_DLG_TEST_API
#error "platform/dlg/testing/dlg_test.h is for tests: link dlg_test_api"
#endif

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "platform/dlg/dialog.h"
#include "platform/dlg/file_dialog.h"
#include "platform/dlg/message_box.h"
#include "platform/dlg/stand_ins.h"

namespace dlg::test {

// While a handler is set, it stands for the user at the open and save dialogs
// and answers the name chosen (before the default extension is added) or
// nothing for Cancel. An empty handler restores the real dialogs.
using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogRequest&)>;
void SetFileDialogHandler(FileDialogHandler handler);

using MessageBoxRequest = detail::MessageBoxRequest;  // caption, text (cp932) and icon

// While a handler is set, boxes are handed to it instead of being shown, and
// its result is returned. An empty handler restores real boxes.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// Null while the dialog is not built.
QWidget* WindowOf(const Dialog& dialog);
// The control with this id among the dialog's own controls; null if none.
QWidget* ControlOf(const Dialog& dialog, int id);

}  // namespace dlg::test
