// Modal message boxes, captioned with the program file's name without its
// extension, owned by a dialog (or the application's main window).
#pragma once

#include <functional>
#include <string>

namespace dlg {

class Dialog;

enum class MessageIcon { None, Information, Warning, Stop };

// The result of a box with its one OK button.
constexpr int kResultOk = 1;

struct MessageBoxRequest {
    std::string caption;  // cp932
    std::string text;     // cp932
    MessageIcon icon;
};

// Shows text (cp932) and returns once the user has closed the box.
int ShowMessageBox(const Dialog* owner, const std::string& text, MessageIcon icon);

// Seam for tests: while a handler is set, boxes are handed to it instead of
// being shown, and its result is returned. An empty handler restores real boxes.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// The program file's name without directory and extension.
std::string ProgramName();

}  // namespace dlg
