#include "platform/dlg/text_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "platform/dlg/errors.h"
#include "platform/dlg/file_names.h"

namespace dlg {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside the target, unlikely to be taken; O_EXCL settles any
// clash that remains. Writers run on the user-interface thread only.
std::string NewFileName(const std::string& target) {
    static unsigned counter = 0;
    static std::mt19937_64 random{std::random_device{}()};
    // Cut so that a target name near the file system's limit still leaves room.
    return FolderOf(target) + "/." + NameOf(target).substr(0, 200) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(random() % 1000000) + ".new";
}

// The folder will not take a new file, though a file already in it may still
// be written. A full disk or quota (ENOSPC, EDQUOT) is not such a refusal:
// there the in-place write would stake the old contents on a disk that may not
// hold the new ones.
bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The new file takes the old one's owner, group and mode. False when it
// cannot: another owner, or a group not the saver's, cannot be given away.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_uid != old.st_uid || st.st_gid != old.st_gid) {
        // Checked again: some file systems accept a change of owner and ignore it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 || ::fstat(fd, &st) != 0) return false;
        if (st.st_uid != old.st_uid || st.st_gid != old.st_gid) return false;
    }
    // After the owner: a change of owner clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

FileError::Cause CauseOf(int error) {
    return error == ENOSPC || error == EDQUOT ? FileError::Cause::DiskFull : FileError::Cause::Other;
}

}  // namespace

TextFileWriter::~TextFileWriter() {
    Discard();
}

void TextFileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    inPlace_ = false;
    if (!newName_.empty()) ::unlink(newName_.c_str());
    newName_.clear();
    pending_.clear();
}

bool TextFileWriter::Create(const std::string& path) {
    Discard();
    path_ = path;
    targetName_ = detail::ToFileSystemName(path);
    if (targetName_.empty() || targetName_.back() == '/') return false;

    struct stat st;
    if (::lstat(targetName_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link that leads nowhere (dangling, a loop) is refused: replacing it
        // would put a file where the user's link was.
        char resolved[PATH_MAX];
        if (::realpath(targetName_.c_str(), resolved) == nullptr) return false;
        targetName_ = resolved;
    }
    const bool exists = ::stat(targetName_.c_str(), &st) == 0;
    // A target that cannot be looked at is not replaced either.
    if (!exists && errno != ENOENT) return false;
    // Only a regular file is ever replaced: a FIFO, device or socket would be
    // swapped for a file (a device node for good). And replacing by rename
    // would get past a file's own write protection; an existing file must be
    // writable as it would be for an in-place write.
    if (exists && (!S_ISREG(st.st_mode) || ::access(targetName_.c_str(), W_OK) != 0)) return false;
    // A replacement would leave the file's other names holding the old text.
    if (exists && st.st_nlink > 1) return OpenInPlace(st);

    int createError = 0;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        newName_ = NewFileName(targetName_);
        fd_ = ::open(newName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        createError = fd_ < 0 ? errno : 0;
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        newName_.clear();
        return exists && FolderRefusesNewFiles(createError) && OpenInPlace(st);
    }
    if (exists && !TakeOwnerAndMode(fd_, st)) {
        // Rather than hand the file to the saver, it is written where it is.
        Discard();
        return OpenInPlace(st);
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
    const int fd = ::open(targetName_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != checked.st_dev ||
        st.st_ino != checked.st_ino || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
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
    if (fd_ < 0) return;
    size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    pending_.clear();
}

void TextFileWriter::Commit() {
    if (fd_ < 0) return;
    Flush();
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    if (inPlace_) {
        inPlace_ = false;
        return;
    }
    // Something other than a regular file may have taken the target's place
    // since Create: it is not replaced either.
    struct stat st;
    if (::lstat(targetName_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) Fail(EEXIST);
    if (::rename(newName_.c_str(), targetName_.c_str()) != 0) Fail(errno);
    newName_.clear();
    // Makes the rename itself durable; the file is already complete either way.
    const int folder = ::open(FolderOf(targetName_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void TextFileWriter::Fail(int error) {
    Discard();
    throw FileError(CauseOf(error), path_);
}

}  // namespace dlg
