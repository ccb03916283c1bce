/*
 * Shows modal message boxes captioned with the program name. When a handler is set in
 * MessageBoxStandIn, it receives the box and its result is returned instead. Otherwise the box is
 * owned by the owner's top-level window, or by the application's main window when no owner is
 * given.
 */
#include "platform/dlg/message_box.h"

#include <cerrno>
#include <climits>

#include <unistd.h>
#include <QMessageBox>

#include "platform/dlg/application.h"
#include "platform/dlg/cp932.h"
#include "platform/dlg/dialog_impl.h"
#include "platform/dlg/stand_ins.h"

namespace dlg {

namespace detail {

std::function<int(const MessageBoxRequest&)>& MessageBoxStandIn() {
    static std::function<int(const MessageBoxRequest&)> standIn;
    return standIn;
}

}  // namespace detail

namespace {

QMessageBox::Icon ToolkitIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

std::string ProgramName() {
    char path[PATH_MAX];
    // Reads the executable's own path; if that fails, it falls back to the name the program was
    // started under.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name =
        n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(program_invocation_name);
    name = name.substr(name.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // A dot at position 0 is not an extension: ".rc" stays as it is, while "olv.bin" becomes
    // "olv".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

int ShowMessageBox(const Dialog* owner, const std::string& text, MessageIcon icon) {
    const std::string caption = ProgramName();
    if (const auto& standIn = detail::MessageBoxStandIn()) return standIn({caption, text, icon});
    if (owner == nullptr && Application::Instance() != nullptr) owner = Application::Instance()->MainWindow();
    QWidget* parent = owner ? DialogAccess::Of(*owner).window.data() : nullptr;
    if (parent != nullptr) parent = parent->window();
    QMessageBox box(ToolkitIcon(icon), detail::DecodeCp932(caption), detail::DecodeCp932(text),
                    QMessageBox::Ok, parent);
    box.exec();
    // The box has only an OK button, so closing it in any way counts as OK.
    return kResultOk;
}

}  // namespace dlg
