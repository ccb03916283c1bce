/*
 * Runs the open and save dialogs. RunFileDialog asks the handler held by FileDialogStandIn when
 * one is set, and otherwise shows a non-native QFileDialog. It then treats an empty answer as
 * Cancel and, for saves only, adds the default extension. ParseFileFilter turns a bar-separated
 * filter string into the FileFilter list that a request carries.
 */
#include "platform/dlg/file_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/dlg/cp932.h"
#include "platform/dlg/dialog_impl.h"
#include "platform/dlg/file_names.h"
#include "platform/dlg/stand_ins.h"

namespace dlg {

namespace detail {

std::function<std::optional<std::string>(const FileDialogRequest&)>& FileDialogStandIn() {
    static std::function<std::optional<std::string>(const FileDialogRequest&)> standIn;
    return standIn;
}

}  // namespace detail

namespace {

std::string WithDefaultExtension(std::string path, const std::string& extension) {
    // When the path has no "/", npos + 1 wraps to 0, so the whole path is searched; dots in folder
    // names are ignored. With "csv", "/tmp/a.b/out" becomes "/tmp/a.b/out.csv" and "out.txt" stays
    // as it is.
    const size_t nameStart = path.find_last_of('/') + 1;
    if (!extension.empty() && path.find('.', nameStart) == std::string::npos) path += "." + extension;
    return path;
}

// The toolkit takes a filter as "text (patterns)", and shows the text alone
// when asked to hide the details; "*.*" means every name.
QString ToolkitFilter(const FileFilter& filter) {
    // "*" is used instead of "*.*" so that names without a dot are listed too. {"CSV(*.csv)",
    // "*.csv"} gives "CSV(*.csv) (*.csv)", which the dialog shows as the text alone.
    const QString pattern =
        filter.pattern == "*.*" ? QStringLiteral("*") : detail::DecodeCp932(filter.pattern);
    return detail::DecodeCp932(filter.text) + " (" + pattern + ")";
}

std::optional<std::string> RunToolkitDialog(const Dialog* owner, const FileDialogRequest& request) {
    QWidget* parent = owner ? DialogAccess::Of(*owner).window.data() : nullptr;
    // The dialog is owned by the top-level window that holds the owner's window, since that window
    // may itself be a child dialog.
    QFileDialog dialog(parent ? parent->window() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (request.kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);  // a name that does not exist fails later, at the open
    }
    QStringList filters;
    for (const FileFilter& filter : request.filters) filters << ToolkitFilter(filter);
    dialog.setNameFilters(filters);
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(
            QFile::decodeName(QByteArray::fromStdString(detail::ToFileSystemName(request.initialFolder))));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // QFile::encodeName gives the file system's bytes, which are then converted back to cp932.
    return detail::FromFileSystemName(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Only parts closed by a "|" are kept; any text after the last bar is dropped.
    for (size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1) {
        parts.push_back(filter.substr(start, bar - start));
    }
    std::vector<FileFilter> filters;
    // Parts pair up as text and pattern, and an odd last part is dropped. "a|b||c|d|" gives one
    // filter, because the empty third part stops the list.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;  // "||" ends the list
        filters.push_back({parts[i], parts[i + 1]});
    }
    return filters;
}

std::optional<std::string> RunFileDialog(const Dialog* owner, const FileDialogRequest& request) {
    const auto& standIn = detail::FileDialogStandIn();
    std::optional<std::string> chosen = standIn ? standIn(request) : RunToolkitDialog(owner, request);
    if (!chosen || chosen->empty()) return std::nullopt;
    if (request.kind == FileDialogKind::Save) return WithDefaultExtension(*chosen, request.defaultExtension);
    return chosen;
}

}  // namespace dlg
