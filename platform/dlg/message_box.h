// Modal message boxes, captioned with the program file's name without its
// extension, owned by a dialog (or the application's main window).
#pragma once

#include <string>

namespace dlg {

class Dialog;

enum class MessageIcon { None, Information, Warning, Stop };

// The result of a box with its one OK button.
constexpr int kResultOk = 1;

// Shows text (cp932) and returns once the user has closed the box.
int ShowMessageBox(const Dialog* owner, const std::string& text, MessageIcon icon);

// The program file's name without directory and extension.
std::string ProgramName();

}  // namespace dlg
