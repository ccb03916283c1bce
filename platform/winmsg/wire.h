// The byte layout of one message and its answer, and the socket names that
// stand for window titles. All numbers are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace winmsg::detail {

// "WMSG", message, wParam, dwData, flags, cbData.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 8 + 4 + 4;
constexpr size_t kAnswerSize = 8;
constexpr uint32_t kFlagNullData = 1u;

struct Header {
    uint32_t message = 0;
    uint64_t wParam = 0;
    uint64_t dwData = 0;
    uint32_t flags = 0;
    uint32_t size = 0;
};

std::array<unsigned char, kHeaderSize> EncodeHeader(const Header& header);
// False when the bytes do not start with the magic.
bool DecodeHeader(const unsigned char* bytes, Header& header);

std::array<unsigned char, kAnswerSize> EncodeAnswer(int64_t result);
int64_t DecodeAnswer(const unsigned char* bytes);

// Lowercase hex of the title's bytes after ASCII lowercasing; other bytes
// (UTF-8 sequences) are kept as they are.
std::string TitleKey(const std::string& titleUtf8);

// The process id of a directory entry that is a socket of the title with this
// key (the key, ".", then a decimal process id); none for any other name. A
// longer title's key never matches because it goes on with hex digits where
// "." is required.
std::optional<unsigned long long> SocketPidOf(const std::string& name, const std::string& key);

std::string SocketName(const std::string& key, long pid);

// The name a socket is bound under until it listens: as long as its final
// name, so that every title that fits one fits the other, and no name that
// SocketPidOf takes.
std::string HiddenSocketName(const std::string& key, long pid);

}  // namespace winmsg::detail
