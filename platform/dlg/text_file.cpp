#include "platform/dlg/text_file.h"

#include <sys/stat.h>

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
    if (!file_ || size == 0) return false;
    std::FILE* f = file_.get();
    size_t n = 0;
    while (n + 1 < size) {
        int c = std::getc(f);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::getc(f);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, f);
            }
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (std::ferror(f)) throw FileError(FileError::Cause::Other, path_);
    if (n == 0 && size > 1) return false;
    buf[n] = '\0';
    return true;
}

void TextFile::Close() {
    if (!file_) return;
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0) throw FileError(FileError::Cause::Other, path_);
}

}  // namespace dlg
