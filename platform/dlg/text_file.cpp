#include "platform/dlg/text_file.h"

#include <sys/stat.h>

#include "common/text_file.h"
#include "platform/dlg/errors.h"
#include "platform/dlg/file_names.h"

namespace dlg {

TextFile::~TextFile() = default;

bool TextFile::OpenForReading(const std::string& path) {
    file_.reset();
    path_ = path;
    std::FILE* f = std::fopen(detail::ToFileSystemName(path).c_str(), "rb");
    if (f == nullptr) return false;
    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    file_.reset(f);
    return true;
}

bool TextFile::ReadLine(char* buf, size_t size) {
    if (!file_) return false;
    if (ReadTextLine(file_.get(), buf, size)) return true;
    if (std::ferror(file_.get())) throw FileError(FileError::Cause::Other, path_);
    return false;
}

void TextFile::Close() {
    if (!file_) return;
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0) throw FileError(FileError::Cause::Other, path_);
}

}  // namespace dlg
