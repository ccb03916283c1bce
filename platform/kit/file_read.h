// Whole files read for the kit's loaders, which never hand a path to a
// library: a FIFO would block the open, a device would never end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit::detail {

// Reads all of path into bytes. The file is opened without waiting and kept
// only when it is a regular file (a link to one is followed) of at most
// maxBytes, also while it is read. On failure error says why.
bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
                     std::string& error);

}  // namespace kit::detail
