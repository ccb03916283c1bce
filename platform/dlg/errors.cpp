#include "platform/dlg/errors.h"

#include <climits>
#include <cstdlib>

#include <unistd.h>

namespace dlg {
namespace {

std::string FullPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    if (!path.empty() && path[0] == '/') return path;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        std::string full = std::string(cwd) + "/" + path;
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
    text.replace(text.find("%1"), 2, FullPath(path));
    return text;
}

}  // namespace

const char* OutOfMemoryText() { return "メモリが不足しています。"; }

InvalidArgument::InvalidArgument() : Error("引数が正しくありません。") {}

FileError::FileError(Cause cause, const std::string& path) : Error(FileErrorText(cause, path)), cause_(cause) {}

}  // namespace dlg
