// Files read for the kit's loaders, which never hand a path to a library: a
// FIFO would block the open, a device would never end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace kit::detail {

// Reads all of path into bytes. The file is opened without waiting and kept
// only when it is a regular file (a link to one is followed) of at most
// maxBytes, also while it is read. On failure error says why.
bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
                     std::string& error);

// A regular file opened once, as ReadRegularFile opens it, and read by offset
// from then on. Whatever is later put at its path is never read: the
// descriptor stays on the file that was checked. Reads stop at the size it
// had when opened, also when it has grown since.
class RegularFile {
public:
    // Null with error set when the file is refused or cannot be opened.
    static std::shared_ptr<const RegularFile> Open(const std::string& path, uint64_t maxBytes,
                                                   std::string& error);
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The size checked at the open.
    uint64_t Size() const { return size_; }
    // The size it has now, which may be less when it has been cut or emptied
    // since (never more than Size()); Size() when it cannot be told. Like a
    // read, it may wait on the file system. Safe from any thread.
    uint64_t SizeNow() const;
    // Up to bytes from offset; fewer at the end (0 past it, or where the file
    // has shrunk). -1 with errno set on a read error. Safe from any thread.
    ssize_t ReadAt(void* buffer, size_t bytes, uint64_t offset) const;
    // The whole file as checked; false with error set on a read error.
    bool ReadAll(std::vector<unsigned char>& bytes, std::string& error) const;

private:
    RegularFile(platform::UniqueFd fd, uint64_t size) : fd_(std::move(fd)), size_(size) {}

    platform::UniqueFd fd_;
    uint64_t size_;
};

}  // namespace kit::detail
