#include "platform/dlg/text_file_writer.h"

#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <type_traits>
#include <utility>

#include "platform/dlg/errors.h"
#include "platform/dlg/file_names.h"
#include "platform/dlg/message_box.h"

namespace dlg {

using platform::UniqueFd;

namespace {

// A hidden name beside the target, unlikely to be taken; O_EXCL settles any
// clash that remains. Writers run on the user-interface thread only.
std::string NewFileName(const std::string& target) {
    static unsigned counter = 0;
    static std::mt19937_64 random{std::random_device{}()};
    // Cut so that a target name near the file system's limit still leaves room.
    return "." + target.substr(0, 200) + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
           "-" + std::to_string(random() % 1000000) + ".new";
}

// The folder will not take a new file, though a file already in it may still
// be written. A full disk or quota (ENOSPC, EDQUOT) is not such a refusal:
// there the in-place write would stake the old contents on a disk that may not
// hold the new ones.
bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// A path to the file open as fd itself, whatever its name is now.
std::string PathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// What read gives, in a buffer of the size that a first call (no buffer)
// asks for. Asked again when the value grows between the two calls.
template <typename Read>
std::optional<std::string> ReadSized(Read read) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t got = read(value.data(), value.size());
        if (got >= 0 && static_cast<size_t>(got) <= value.size()) {
            value.resize(static_cast<size_t>(got));
            return value;
        }
        if (got < 0 && errno != ERANGE) return std::nullopt;
    }
}

// Gives the new file each extended attribute of the old one that the saver
// can see, as cp --preserve=all does. libattr's check leaves out the access
// lists (CopyAccessList copies those) and what /etc/xattr.conf says never to
// copy. An attribute the new file already holds with the same value is not
// set again: the system may have given it a security label. False when an
// attribute cannot be read or set.
// libattr's own copy functions do not fit. attr_copy_file lists with
// llistxattr, which stops at the /proc link instead of following it. And
// attr_copy_fd needs the old file open for reading, which a saver who may
// only write it cannot do.
bool CopyAttributes(const std::string& oldPath, int fd) {
    const std::optional<std::string> names =
        ReadSized([&](char* buffer, size_t size) { return ::listxattr(oldPath.c_str(), buffer, size); });
    if (!names) return errno == ENOTSUP;  // the file system keeps none
    size_t end = 0;
    for (size_t at = 0; at < names->size(); at = end + 1) {
        end = names->find('\0', at);
        if (end == std::string::npos) end = names->size();
        const std::string name = names->substr(at, end - at);
        if (name.empty() || attr_copy_check_permissions(name.c_str(), nullptr) == 0) continue;
        const std::optional<std::string> value = ReadSized([&](char* buffer, size_t size) {
            return ::getxattr(oldPath.c_str(), name.c_str(), buffer, size);
        });
        if (!value) {
            if (errno == ENODATA) continue;  // removed since it was listed
            return false;
        }
        const std::optional<std::string> held =
            ReadSized([&](char* buffer, size_t size) { return ::fgetxattr(fd, name.c_str(), buffer, size); });
        if (held == value) continue;
        if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    return true;
}

struct AclFree {
    void operator()(void* acl) const { acl_free(acl); }
};
using AccessList = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// Gives the new file the old one's access list. A list that says no more than
// the mode also clears what the new file took from the folder's default list.
// False when it cannot be read or set.
bool CopyAccessList(const std::string& oldPath, int fd) {
    const AccessList acl(acl_get_file(oldPath.c_str(), ACL_TYPE_ACCESS));
    if (!acl) return errno == ENOTSUP;  // the file system has none: the mode says it all
    return acl_set_fd(fd, acl.get()) == 0;
}

// Makes the new file stand as the old one stands: owner and group, extended
// attributes, access list, and then the mode. A change of owner clears the
// set-id bits and file capabilities, so the owner comes first and the mode
// last.
// The old file is read through oldFile, the path-only descriptor that the
// walk checked. Its /proc path reaches that very file, even where the saver
// may not read it. It never reaches another file put at the name since.
// Without /proc nothing can be read.
// False when anything cannot be carried over: another owner, or a group not
// the saver's, cannot be given away, and some attributes only root may set.
bool StandAsTheOldFile(int fd, int oldFile) {
    struct stat old;
    struct stat st;
    if (::fstat(oldFile, &old) != 0 || ::fstat(fd, &st) != 0) return false;
    if (st.st_uid != old.st_uid || st.st_gid != old.st_gid) {
        // Checked again: some file systems accept a change of owner and ignore it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 || ::fstat(fd, &st) != 0) return false;
        if (st.st_uid != old.st_uid || st.st_gid != old.st_gid) return false;
    }
    const std::string oldPath = PathOf(oldFile);
    return CopyAttributes(oldPath, fd) && CopyAccessList(oldPath, fd) &&
           ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The full path of name in folder, for a message; the name alone when the
// folder's path cannot be read.
std::string PathIn(int folder, const std::string& name) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink(PathOf(folder).c_str(), path, sizeof path);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) return name;
    const std::string full(path, static_cast<size_t>(length));
    return (full == "/" ? "" : full) + "/" + name;
}

FileError::Cause CauseOf(int error) {
    return error == ENOSPC || error == EDQUOT ? FileError::Cause::DiskFull : FileError::Cause::Other;
}

// Whether st is still the regular file that was checked: a FIFO or another
// file put at its name since then is not.
bool SameRegularFile(const struct stat& st, const struct stat& checked) {
    return S_ISREG(st.st_mode) && st.st_dev == checked.st_dev && st.st_ino == checked.st_ino;
}

}  // namespace

TextFileWriter::~TextFileWriter() {
    Discard();
}

void TextFileWriter::DropNewFile() {
    fd_.Reset();
    if (!newName_.empty()) ::unlinkat(target_.folder.Get(), newName_.c_str(), 0);
    newName_.clear();
}

void TextFileWriter::Discard() {
    DropNewFile();
    inPlace_ = false;
    pending_.clear();
    target_ = {};
}

bool TextFileWriter::Create(const std::string& path) {
    Discard();
    path_ = path;
    std::optional<detail::SaveTarget> target = detail::FindSaveTarget(detail::ToFileSystemName(path));
    if (!target) return false;
    target_ = std::move(*target);
    const int folder = target_.folder.Get();
    const std::optional<struct stat>& old = target_.existing;
    // Only Create reads the old file. Held longer, the descriptor would keep
    // the old file alive on disk after the commit removes it.
    const UniqueFd oldFile = std::move(target_.file);

    // Only a regular file is ever replaced: a FIFO, device or socket would be
    // swapped for a file (a device node for good). And replacing by rename
    // would get past a file's own write protection; an existing file must be
    // writable as it would be for an in-place write.
    if (old && (!S_ISREG(old->st_mode) || ::faccessat(folder, target_.name.c_str(), W_OK, 0) != 0)) {
        return false;
    }
    // A replacement would leave the file's other names holding the old text.
    if (old && old->st_nlink > 1) return OpenInPlace(*old);

    // Beside an old file, the new one is made for the saver alone. Whoever
    // opened it before it stands as the old file stands would keep a handle
    // to the text written later. At a free name there is nothing to match:
    // the file stands as it will stay (0666 less the umask, and the folder's
    // default access list) from its first moment.
    const mode_t mode = old ? 0600 : 0666;
    int createError = 0;
    for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
        newName_ = NewFileName(target_.name);
        const int fd = ::openat(folder, newName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        createError = fd < 0 ? errno : 0;
        fd_ = UniqueFd(fd);
        if (!fd_ && createError != EEXIST) break;
    }
    if (!fd_) {
        newName_.clear();
        return old && FolderRefusesNewFiles(createError) && OpenInPlace(*old);
    }
    if (old && !StandAsTheOldFile(fd_.Get(), oldFile.Get())) {
        // Rather than hand the file to the saver or drop what it holds, the
        // old file is written where it is.
        DropNewFile();
        return OpenInPlace(*old);
    }
    return true;
}

// Only the fallback, for it can lose the old contents: they are gone as soon as
// the file is emptied, so a full disk or a crash before Commit leaves the file
// short or empty.
bool TextFileWriter::OpenInPlace(const struct stat& checked) {
    // Non-blocking, so that a FIFO put in the file's place since the check
    // cannot hold the open, and not through a link put there; emptied only once
    // it is known to be the regular file that was checked.
    UniqueFd fd(
        ::openat(target_.folder.Get(), target_.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return false;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !SameRegularFile(st, checked) || ::ftruncate(fd.Get(), 0) != 0) {
        return false;
    }
    fd_ = std::move(fd);
    inPlace_ = true;
    return true;
}

void TextFileWriter::WriteString(const std::string& text) {
    for (char c : text) {
        if (c == '\n') pending_ += '\r';
        pending_ += c;
    }
}

void TextFileWriter::Flush() {
    if (!fd_) return;
    size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_.Get(), pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    pending_.clear();
}

void TextFileWriter::Commit() {
    if (!fd_) return;
    Flush();
    if (::fsync(fd_.Get()) != 0) Fail(errno);
    if (!inPlace_ && ::fstat(fd_.Get(), &new_) != 0) Fail(errno);
    // A failed close can mean the text did not reach the disk, so it is checked.
    if (::close(fd_.Release()) != 0) Fail(errno);
    if (inPlace_) {
        inPlace_ = false;
        return;
    }
    if (target_.existing) {
        ReplaceTarget();
    } else {
        TakeFreeName();
    }
    newName_.clear();
    SyncFolder();
}

// The new file and whatever holds the target's name trade places in one step,
// so that nothing put there since Create is lost: it is looked at afterwards,
// and anything but the file that Create checked is put back.
void TextFileWriter::ReplaceTarget() {
    const int folder = target_.folder.Get();
    const char* name = target_.name.c_str();
    if (::renameat2(folder, newName_.c_str(), folder, name, RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) return TakeFreeName();  // the target went meanwhile
        if (errno == EINVAL) return RenameAfterCheck(&*target_.existing);
        Fail(errno);
    }
    struct stat st;
    if (::fstatat(folder, newName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameRegularFile(st, *target_.existing)) {
        // Only our own new file is ever removed. If the swap back fails, or
        // the hidden name now holds something else, that name is kept. What it
        // holds may be the user's old file, so one line says where it is.
        if (::renameat2(folder, newName_.c_str(), folder, name, RENAME_EXCHANGE) != 0 || !HoldsNewFile()) {
            std::fprintf(stderr,
                         "%s: %s was not saved: another file took its name during the save, and "
                         "what stood at the name is kept at %s\n",
                         ProgramName().c_str(), PathIn(folder, target_.name).c_str(),
                         PathIn(folder, newName_).c_str());
            newName_.clear();
        }
        Fail(EEXIST);
    }
    // The save is done: the old file only lingers under the hidden name should
    // this fail.
    ::unlinkat(folder, newName_.c_str(), 0);
}

// A name that was free in Create is taken only while it still is: whatever has
// appeared there meanwhile stays.
void TextFileWriter::TakeFreeName() {
    const int folder = target_.folder.Get();
    const char* name = target_.name.c_str();
    if (::renameat2(folder, newName_.c_str(), folder, name, RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL) Fail(errno);
    // The file system takes no flags (NFS, for one). A second name never
    // replaces anything either; the hidden one then goes.
    if (::linkat(folder, newName_.c_str(), folder, name, 0) == 0) {
        ::unlinkat(folder, newName_.c_str(), 0);
        return;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) Fail(errno);
    RenameAfterCheck(nullptr);
}

// Only for a file system that takes neither flag nor a second name: the check
// and the rename are two steps, and what takes the name between them is
// replaced. This is the one place where that race stays open.
void TextFileWriter::RenameAfterCheck(const struct stat* expected) {
    const int folder = target_.folder.Get();
    const char* name = target_.name.c_str();
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (expected == nullptr || !SameRegularFile(st, *expected)) Fail(EEXIST);
    } else if (errno != ENOENT) {
        Fail(errno);
    }
    if (::renameat(folder, newName_.c_str(), folder, name) != 0) Fail(errno);
}

bool TextFileWriter::HoldsNewFile() const {
    struct stat st;
    return ::fstatat(target_.folder.Get(), newName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameRegularFile(st, new_);
}

// Makes the rename itself durable; the file is already complete either way.
void TextFileWriter::SyncFolder() {
    const UniqueFd folder(::openat(target_.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.Get());
}

void TextFileWriter::Fail(int error) {
    Discard();
    throw FileError(CauseOf(error), path_);
}

}  // namespace dlg
