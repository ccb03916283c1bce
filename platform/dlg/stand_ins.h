// Where a test stands in for the user: the file dialogs and the message boxes
// consult these before they show anything. Only the test face
// (platform/dlg/testing) sets them. Internal to platform/dlg.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/dlg/file_dialog.h"
#include "platform/dlg/message_box.h"

namespace dlg::detail {

// Answers an open or save dialog: the name chosen, or nothing for Cancel.
// Empty: the real dialog.
std::function<std::optional<std::string>(const FileDialogRequest&)>& FileDialogStandIn();

// A box as it would be shown.
struct MessageBoxRequest {
    std::string caption;  // cp932
    std::string text;     // cp932
    MessageIcon icon;
};

// Takes a box instead of showing it; its result is the box's. Empty: real boxes.
std::function<int(const MessageBoxRequest&)>& MessageBoxStandIn();

}  // namespace dlg::detail
