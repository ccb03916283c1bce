// Text files written in text mode ("\n" reaches the disk as CR LF) that
// replace their target only once they are complete: the text goes to a new
// file beside the target, and Commit syncs it and puts it in the target's
// place in one step (exchanged with the old file, which is then removed).
// A write that fails, or a writer dropped before Commit, removes the new file
// and leaves the target exactly as it was.
// The replacement stands as the old file stood: owner, group, mode (set-id
// bits included), access list, and every extended attribute the saver can
// see, but for those that /etc/xattr.conf says never to copy. Root sees them
// all; other users do not see trusted ones, and those are lost. The new file
// is made for the saver alone and takes all this before its first byte, so
// no one the old file kept out can ever open it. The first write then drops
// what the kernel drops at any write, also in place: a file capability, and
// the set-id bits unless the saver is root.
// A new file at a name that was free is made as it will stay: mode 0666 less
// the umask, and the folder's default access list.
// The target itself is emptied and written in place instead where a
// replacement would change what the file is or cannot be made: the file has
// other names (hard links), a new file cannot take its owner, group, access
// list or one of its attributes (one the saver may not set, or not read), or
// the folder will not take a new file (though the target may be written). A
// failure there, or a writer dropped before Commit, leaves it holding what
// was flushed so far.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/dlg/save_target.h"
#include "platform/unique_fd.h"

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
    // Another user may lay a trap in a sticky folder that every user may
    // write in, such as /tmp. There a link or file is refused, at any step of
    // the path, unless it belongs to the saver or to the folder's owner. One
    // there with other names (hard links) is refused whoever owns it.
    bool Create(const std::string& path);

    // Queues text; "\n" becomes CR LF. Nothing reaches the file before Flush
    // or Commit.
    void WriteString(const std::string& text);

    // Writes what is queued to the new file (in place: to the target). Throws
    // FileError naming the target (DiskFull when space runs out); a new file
    // is then removed.
    void Flush();

    // Flushes, syncs and closes the new file, and puts it in the target's
    // place in one step. In place, it flushes, syncs and closes the target.
    // Throws FileError as Flush does. It also throws when the target's name
    // no longer holds what Create found there: another file, a FIFO, or
    // anything at a name that was free. What is there is left as it was.
    // A second racing rename can leave another file under the new file's
    // hidden name. That file may be the user's old one, so it is kept, and one
    // line on standard error names it.
    // A file system that cannot exchange two names in one step (NFS) gets a
    // check and then a rename. Something put at the target's name between the
    // two is then replaced.
    void Commit();

    const std::string& Path() const { return path_; }

private:
    [[noreturn]] void Fail(int error);
    void Discard();
    void DropNewFile();
    bool OpenInPlace(const struct stat& checked);
    void ReplaceTarget();
    void TakeFreeName();
    void RenameAfterCheck(const struct stat* expected);
    bool HoldsNewFile() const;
    void SyncFolder();

    platform::UniqueFd fd_;
    bool inPlace_ = false;
    std::string path_;           // as given, cp932
    detail::SaveTarget target_;  // what Create found: the folder, the name, the old file
    struct stat new_ {};         // the new file, once Commit has it complete
    std::string newName_;        // the new file's hidden name beside the target, while it has it
    std::string pending_;
};

}  // namespace dlg
