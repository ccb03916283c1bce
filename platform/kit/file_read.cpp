#include "platform/kit/file_read.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/text_file.h"

namespace kit::detail {
namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
                     std::string& error) {
    uint64_t size = 0;
    const Fd file{OpenRegularFd(path.c_str(), maxBytes, &error, &size)};
    if (file.fd < 0) return false;
    // One byte more than allowed tells a file that grew since it was opened.
    std::vector<unsigned char> data(static_cast<size_t>(size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            if (data.size() > maxBytes) break;
            data.resize(std::min<uint64_t>(maxBytes + 1, data.size() * 2));
        }
        const ssize_t n = ::read(file.fd, data.data() + have, data.size() - have);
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
    data.resize(have);
    bytes = std::move(data);
    return true;
}

}  // namespace kit::detail
