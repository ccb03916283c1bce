/*
 * Opens files only when they are regular and within a byte bound, and reads them line by line with
 * CR LF folded to LF. OpenRegularFd checks the opened descriptor, OpenRegularFile wraps it in a
 * stream, and TextLineReader keeps that stream, counts the bytes taken so a file grown past the
 * bound fails, and keeps the first failure.
 */
#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string TooLargeReason(uint64_t maxBytes) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    // 64 << 20 gives "larger than 64 MiB"; 1000 gives "larger than 1000 bytes".
    if (maxBytes >= kMiB && maxBytes % kMiB == 0)
        return "larger than " + std::to_string(maxBytes / kMiB) + " MiB";
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

int OpenRegularFd(const char* path, uint64_t maxBytes, std::string* fault, uint64_t* size) {
    std::string why;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    // The checks use fstat on the opened descriptor, so the file tested is the one that is read.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        why = TooLargeReason(maxBytes);
    } else {
        // A regular file never waits: reads go on as usual from here.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1) {
            if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
            return fd;
        }
        why = std::strerror(errno);
    }
    if (fd >= 0) ::close(fd);
    if (fault != nullptr) *fault = why;
    return -1;
}

FilePtr OpenRegularFile(const char* path, uint64_t maxBytes) {
    const int fd = OpenRegularFd(path, maxBytes);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    // When fdopen fails, the descriptor is still this function's to close.
    if (file == nullptr) ::close(fd);
    return FilePtr(file);
}

TextLineReader::TextLineReader(const std::string& path, uint64_t maxBytes)
    : file_(OpenRegularFile(path.c_str(), maxBytes)), maxBytes_(maxBytes) {}

bool ReadTextLine(std::FILE* f, char* buf, size_t size, uint64_t* consumed) {
    if (size == 0) return false;
    size_t n = 0;
    uint64_t taken = 0;
    // One lock for the line instead of one for every byte.
    flockfile(f);
    while (n + 1 < size) {
        int c = getc_unlocked(f);
        if (c == EOF) break;
        ++taken;
        // A CR not followed by LF stays a byte and the peeked byte is pushed back; a CR at the end
        // of the file stays a lone CR.
        if (c == '\r') {
            int next = getc_unlocked(f);
            if (next == '\n') {
                c = '\n';
                ++taken;
            } else if (next != EOF) {
                std::ungetc(next, f);
            }
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    funlockfile(f);
    if (consumed != nullptr) *consumed += taken;
    if (std::ferror(f)) return false;
    // With size 1 nothing can be read, and true comes back with an empty terminated buffer.
    if (n == 0 && size > 1) return false;
    buf[n] = '\0';
    return true;
}

bool TextLineReader::ReadLine(char* buf, size_t size) {
    if (!file_ || failed_) return false;
    if (ReadTextLine(file_.get(), buf, size, &consumed_)) {
        if (consumed_ <= maxBytes_) return true;
        failed_ = true;
        return false;
    }
    // End of file leaves failed_ false; only a stream error sticks, and later calls then return
    // false at once.
    failed_ = std::ferror(file_.get()) != 0;
    return false;
}
