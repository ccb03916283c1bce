// Where a save lands: the path walked one name at a time, as the kernel walks
// it for an open that follows links, but through folder descriptors and with
// a rule of our own for folders that every user may write in.
// Internal to platform/dlg.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace dlg::detail {

using platform::UniqueFd;

struct SaveTarget {
    // The folder that holds the name, open as a path only. Every later step
    // works relative to it, so a folder swapped for another on the way (a
    // rename, a link put in its place) cannot redirect the save.
    UniqueFd folder;
    // One name in that folder: no "/", never "." or "..".
    std::string name;
    // What stands at the name when the walk ended; never a link. Empty when
    // nothing does.
    std::optional<struct stat> existing;
    // That very file, open as a path only, when existing holds it. Through
    // it the file's attributes can be read even when its name has since been
    // given to another file.
    UniqueFd file;
};

// Walks path (the file system's names), following links up to the kernel's
// limit of 40. Empty when the path leads nowhere a file can be saved: a folder
// on the way is missing, not a folder or not open to the saver; the path
// names a folder; a link leads nowhere (dangling, a loop, too many links).
//
// In a sticky folder that every user may write in, as /tmp is, another user
// can plant a name for the saver to stumble on. So there:
// - a link is followed only when it belongs to the saver (the effective
//   user) or to the folder's owner;
// - a name already taken at the end of the walk is used only when what holds
//   it belongs to one of these two;
// - a link or file with other names (hard links) is refused, whoever owns it.
// Otherwise the walk is refused. This holds whatever the machine's own
// protections are.
std::optional<SaveTarget> FindSaveTarget(const std::string& path);

}  // namespace dlg::detail
