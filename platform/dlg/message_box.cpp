#include "platform/dlg/message_box.h"

#include <cerrno>
#include <climits>

#include <unistd.h>
#include <QMessageBox>

#include "platform/dlg/application.h"
#include "platform/dlg/cp932.h"
#include "platform/dlg/dialog_impl.h"

namespace dlg {
namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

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
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name =
        n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(program_invocation_name);
    name = name.substr(name.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    Handler() = std::move(handler);
}

int ShowMessageBox(const Dialog* owner, const std::string& text, MessageIcon icon) {
    MessageBoxRequest request{ProgramName(), text, icon};
    if (Handler()) return Handler()(request);
    if (owner == nullptr && Application::Instance() != nullptr) owner = Application::Instance()->MainWindow();
    QWidget* parent = owner ? DialogAccess::Of(*owner).window.data() : nullptr;
    if (parent != nullptr) parent = parent->window();
    QMessageBox box(ToolkitIcon(icon), detail::DecodeCp932(request.caption), detail::DecodeCp932(text),
                    QMessageBox::Ok, parent);
    box.exec();
    return kResultOk;
}

}  // namespace dlg
