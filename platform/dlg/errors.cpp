/*
 * Builds the texts of the layer's errors; a file error's text names the file by its full path,
 * which is worked out when the error is constructed.
 */
#include "platform/dlg/errors.h"

#include <climits>
#include <cstdlib>

#include <unistd.h>

#include "platform/dlg/file_names.h"

namespace dlg {
namespace {

// The full path of a cp932 path, in cp932.
std::string FullPath(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath succeeds only for an existing path and resolves links and ".."; otherwise an
    // absolute path is kept as given and a relative one is joined to the working folder.
    if (::realpath(detail::ToFileSystemName(path).c_str(), resolved) != nullptr) {
        return detail::FromFileSystemName(resolved);
    }
    if (!path.empty() && path[0] == '/') return path;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        std::string full = detail::FromFileSystemName(cwd) + "/" + path;
        std::free(cwd);
        return full;
    }
    return path;
}

std::string FileErrorText(FileError::Cause cause, const std::string& path) {
    const char* format = cause == FileError::Cause::DiskFull
                             ? "%1 へのアクセス中にディスクがいっぱいになりました。"
                             : "%1 へのアクセス中に不明なエラーが発生しました。";
    std::string text = format;
    // Both formats contain "%1", so find always finds it.
    text.replace(text.find("%1"), 2, FullPath(path));
    return text;
}

}  // namespace

const char* OutOfMemoryText() {
    return "メモリが不足しています。";
}

InvalidArgument::InvalidArgument() : Error("引数が正しくありません。") {}

FileError::FileError(Cause cause, const std::string& path)
    : Error(FileErrorText(cause, path)), cause_(cause) {}

}  // namespace dlg
