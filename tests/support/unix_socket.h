// Client side of a local stream socket, for tests that play a peer byte by byte.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// Connects to path; -1 when that fails. Otherwise the descriptor, which the
// caller closes.
int ConnectTo(const std::string& path);
// False once the peer stops taking bytes.
bool SendAll(int fd, const std::vector<unsigned char>& bytes);

}  // namespace test_support
