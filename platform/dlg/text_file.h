// Text files read in text mode: CR LF on disk arrives as "\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/text_file.h"

namespace dlg {

class TextFile {
public:
    TextFile() = default;
    ~TextFile();  // closes quietly if still open
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens an existing file for reading; false when it cannot be opened
    // (missing, no access), is not a regular file (a folder, a FIFO, a
    // device, a link to one of these) or is larger than 64 MiB. Never waits.
    bool OpenForReading(const std::string& path);

    // Reads the next line, its "\n" included, up to size - 1 bytes, and
    // terminates it; a longer line arrives in pieces. Returns false at the end
    // of the file with buf untouched. Throws FileError on a read error, and
    // once the file has grown past 64 MiB since it was opened.
    bool ReadLine(char* buf, size_t size);

    // Throws FileError when closing fails.
    void Close();

    const std::string& Path() const { return path_; }

private:
    FilePtr file_;
    std::string path_;
    uint64_t consumed_ = 0;
};

}  // namespace dlg
