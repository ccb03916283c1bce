// Text files written in text mode ("\n" reaches the disk as CR LF) that
// replace their target only once they are complete: the text goes to a new
// file beside the target, and Commit syncs it and renames it over the target.
// A write that fails, or a writer dropped before Commit, removes the new file
// and leaves the target exactly as it was.
#pragma once

#include <string>

namespace dlg {

class TextFileWriter {
public:
    TextFileWriter() = default;
    ~TextFileWriter();  // an uncommitted new file is removed
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Starts the new file for path (cp932). False when it cannot be created:
    // a folder that does not exist or that we may not write in, a path that
    // names a folder, an existing file we may not write. A symbolic link is
    // followed: the file it points at is the one replaced.
    bool Create(const std::string& path);

    // Queues text; "\n" becomes CR LF. Nothing reaches the file before Flush
    // or Commit.
    void WriteString(const std::string& text);

    // Writes what is queued to the new file. Throws FileError naming the
    // target (DiskFull when space runs out); the new file is then removed.
    void Flush();

    // Flushes, syncs and closes the new file and renames it over the target.
    // Throws FileError as Flush does, the target then untouched.
    void Commit();

    const std::string& Path() const { return path_; }

private:
    [[noreturn]] void Fail(int error);
    void Discard();

    int fd_ = -1;
    std::string path_;        // as given, cp932
    std::string targetName_;  // the file system's names from here on
    std::string newName_;
    std::string pending_;
};

}  // namespace dlg
