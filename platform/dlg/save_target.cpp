#include "platform/dlg/save_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace dlg::detail {
namespace {

// The kernel follows at most 40 links in one walk; so does this one.
constexpr int kMaxLinks = 40;

// The names still to walk, the next one last.
using Names = std::vector<std::string>;

// Puts the names of path in front of those still to walk. A path that ends in
// "/" names a folder, so a "." is added after its last name. The walk then
// needs that name to be a folder. If the "." is the walk's last name, the
// walk refuses the path, as it refuses any path that names a folder.
void PushNames(const std::string& path, Names& pending) {
    Names names;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (!path.empty() && path.back() == '/') names.push_back(".");
    pending.insert(pending.end(), names.rbegin(), names.rend());
}

UniqueFd OpenRoot() {
    return UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// A folder where any user may make names and only their owner may remove them:
// another user's entry there may be a trap laid for the saver.
bool IsSharedStickyFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// Whether the saver may rely on an entry of folder: a link to follow, or what
// holds the name to be written. In a shared sticky folder it must belong to
// the saver or the folder's owner. It must also have no other name. Anyone
// may put a hard link there to the saver's own file or link, and that entry
// belongs to the saver. The kernel's guard against such links
// (fs.protected_hardlinks) may be off.
bool MayTrust(int folder, const struct stat& entry) {
    struct stat st;
    if (::fstat(folder, &st) != 0) return false;
    if (!IsSharedStickyFolder(st)) return true;
    if (!S_ISDIR(entry.st_mode) && entry.st_nlink > 1) return false;
    return entry.st_uid == ::geteuid() || entry.st_uid == st.st_uid;
}

}  // namespace

std::optional<SaveTarget> FindSaveTarget(const std::string& path) {
    if (path.empty()) return std::nullopt;
    UniqueFd folder =
        path.front() == '/' ? OpenRoot() : UniqueFd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    Names pending;
    PushNames(path, pending);
    int links = 0;
    // Set once the last name was a link: every name after it comes from that
    // link, and a missing one means the link leads nowhere. Such a link is
    // refused, not given a new file to point at.
    bool lastWasLink = false;

    while (folder && !pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        if (name == "." || name == "..") {
            if (last) return std::nullopt;  // names a folder
            // As the kernel does, ".." leaves the folder the walk has reached,
            // which after a link is where the link led.
            if (name == "..") {
                folder = UniqueFd(::openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            }
            continue;
        }
        // Opened as the entry itself, a link included, and looked at through
        // that descriptor: what is checked is what is used. A path-only open
        // never waits on a FIFO or wakes a device.
        UniqueFd entry(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry) {
            if (last && errno == ENOENT && !lastWasLink) {
                return SaveTarget{std::move(folder), name, std::nullopt, UniqueFd()};
            }
            return std::nullopt;
        }
        struct stat st;
        if (::fstat(entry.Get(), &st) != 0) return std::nullopt;
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks || !MayTrust(folder.Get(), st)) return std::nullopt;
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(entry.Get(), "", target, sizeof target);
            if (length <= 0 || length >= static_cast<ssize_t>(sizeof target)) return std::nullopt;
            const std::string text(target, static_cast<size_t>(length));
            if (last) lastWasLink = true;
            PushNames(text, pending);
            if (text.front() == '/') folder = OpenRoot();
            continue;
        }
        if (last) {
            if (!MayTrust(folder.Get(), st)) return std::nullopt;
            return SaveTarget{std::move(folder), name, st, std::move(entry)};
        }
        if (!S_ISDIR(st.st_mode)) return std::nullopt;
        folder = std::move(entry);
    }
    return std::nullopt;
}

}  // namespace dlg::detail
