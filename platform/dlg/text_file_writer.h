// Text files written in text mode ("\n" reaches the disk as CR LF) that
// replace their target only once they are complete: the text goes to a new
// file beside the target, and Commit syncs it and renames it over the target.
// A write that fails, or a writer dropped before Commit, removes the new file
// and leaves the target exactly as it was. The replacement keeps what the old
// file was: its owner, group and mode.
// The target itself is emptied and written in place instead where a
// replacement would change what the file is or cannot be made: the file has
// other names (hard links), a new file cannot take its owner, group or mode,
// or the folder will not take a new file (though the target may be written).
// A failure there, or a writer dropped before Commit, leaves it holding what
// was flushed so far.
#pragma once

#include <string>

struct stat;

namespace dlg {

class TextFileWriter {
public:
    TextFileWriter() = default;
    ~TextFileWriter();  // an uncommitted new file is removed
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Starts the new file for path (cp932). False when it cannot be created,
    // and nothing on disk is changed: a folder that does not exist, a path
    // that names a folder, anything at the path that is not a regular file (a
    // FIFO, a device, a socket), an existing file we may not write, a folder
    // we may not write in unless it already holds the target as a regular
    // file we may write (then written in place). A symbolic link is followed
    // and never replaced: the file it points at is the one written, and a
    // link that leads nowhere (dangling, or a loop) is refused.
    bool Create(const std::string& path);

    // Queues text; "\n" becomes CR LF. Nothing reaches the file before Flush
    // or Commit.
    void WriteString(const std::string& text);

    // Writes what is queued to the new file (in place: to the target). Throws
    // FileError naming the target (DiskFull when space runs out); a new file
    // is then removed.
    void Flush();

    // Flushes, syncs and closes the new file and renames it over the target
    // (in place: flushes, syncs and closes the target). Throws FileError as
    // Flush does, and when something other than a regular file has taken the
    // target's place meanwhile; only a target written in place is then
    // changed.
    void Commit();

    const std::string& Path() const { return path_; }

private:
    [[noreturn]] void Fail(int error);
    void Discard();
    bool OpenInPlace(const struct stat& checked);

    int fd_ = -1;
    bool inPlace_ = false;
    std::string path_;        // as given, cp932
    std::string targetName_;  // the file system's names from here on
    std::string newName_;
    std::string pending_;
};

}  // namespace dlg
