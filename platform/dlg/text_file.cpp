/*
 * Reads a text file line by line. Opening drops any earlier file and resets the byte count.
 * ReadLine adds to that count and turns read errors, or growth past kMaxTextFileBytes, into
 * FileError. Close reports a failed close the same way.
 */
#include "platform/dlg/text_file.h"

#include "platform/dlg/errors.h"
#include "platform/dlg/file_names.h"

namespace dlg {

TextFile::~TextFile() = default;

bool TextFile::OpenForReading(const std::string& path) {
    file_.reset();
    path_ = path;
    consumed_ = 0;
    file_ = OpenRegularFile(detail::ToFileSystemName(path).c_str(), kMaxTextFileBytes);
    return file_ != nullptr;
}

bool TextFile::ReadLine(char* buf, size_t size) {
    if (!file_) return false;
    if (ReadTextLine(file_.get(), buf, size, &consumed_)) {
        // Grown past the bound since it was opened: no file keeps a reader busy without end.
        if (consumed_ > kMaxTextFileBytes) throw FileError(FileError::Cause::Other, path_);
        return true;
    }
    if (std::ferror(file_.get())) throw FileError(FileError::Cause::Other, path_);
    return false;
}

void TextFile::Close() {
    if (!file_) return;
    // The file is released first, so it is not closed a second time even when fclose fails and
    // throws.
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0) throw FileError(FileError::Cause::Other, path_);
}

}  // namespace dlg
