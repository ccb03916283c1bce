/*
 * Reads files only through descriptors that OpenRegularFd has checked and sized. ReadRegularFile
 * reads to end of file into a buffer sized from that check, treating growth past maxBytes as too
 * large; RegularFile keeps the descriptor and checked size and serves positioned reads bounded by
 * that size.
 */
#include "platform/kit/file_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/text_file.h"
#include "platform/unique_fd.h"

namespace kit::detail {

bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
                     std::string& error) {
    uint64_t size = 0;
    const platform::UniqueFd file(OpenRegularFd(path.c_str(), maxBytes, &error, &size));
    if (!file) return false;
    // One byte more than allowed tells a file that grew since it was opened.
    std::vector<unsigned char> data(static_cast<size_t>(size) + 1);
    size_t have = 0;
    for (;;) {
        // A full buffer doubles, capped at maxBytes + 1, and the loop stops once that extra byte
        // is held. A 10-byte file under a 100-byte cap that keeps growing goes 11, 22, 44, 88, 101
        // and then fails as too large.
        if (have == data.size()) {
            if (data.size() > maxBytes) break;
            data.resize(std::min<uint64_t>(maxBytes + 1, data.size() * 2));
        }
        const ssize_t n = ::read(file.Get(), data.data() + have, data.size() - have);
        // Interrupted by a signal before reading anything: retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > maxBytes) {
        error = TooLargeReason(maxBytes);
        return false;
    }
    // A file that shrank since the open yields just the bytes that were there.
    data.resize(have);
    bytes = std::move(data);
    return true;
}

std::shared_ptr<const RegularFile> RegularFile::Open(const std::string& path, uint64_t maxBytes,
                                                     std::string& error) {
    uint64_t size = 0;
    platform::UniqueFd fd(OpenRegularFd(path.c_str(), maxBytes, &error, &size));
    if (!fd) return nullptr;
    return std::shared_ptr<const RegularFile>(new RegularFile(std::move(fd), size));
}

ssize_t RegularFile::ReadAt(void* buffer, size_t bytes, uint64_t offset) const {
    if (offset >= size_) return 0;
    // Offsets stay under the file cap, so they fit off_t whatever its width.
    const size_t part = static_cast<size_t>(std::min<uint64_t>(bytes, size_ - offset));
    for (;;) {
        // pread leaves the descriptor's shared offset alone, so reads on several threads do not
        // disturb each other.
        const ssize_t n = ::pread(fd_.Get(), buffer, part, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

uint64_t RegularFile::SizeNow() const {
    struct stat info;
    // The minimum keeps the answer within what ReadAt will ever serve.
    if (::fstat(fd_.Get(), &info) != 0 || info.st_size < 0) return size_;
    return std::min<uint64_t>(size_, static_cast<uint64_t>(info.st_size));
}

bool RegularFile::ReadAll(std::vector<unsigned char>& bytes, std::string& error) const {
    std::vector<unsigned char> data(static_cast<size_t>(size_));
    size_t have = 0;
    while (have < data.size()) {
        const ssize_t n = ReadAt(data.data() + have, data.size() - have, have);
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;  // shrunk since it was opened
        have += static_cast<size_t>(n);
    }
    data.resize(have);
    bytes = std::move(data);
    return true;
}

}  // namespace kit::detail
