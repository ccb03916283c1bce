/*
 * Packs a message header and its answer into fixed little-endian byte arrays and back, and builds
 * the socket file names for a window title. EncodeHeader and DecodeHeader use the same field
 * offsets, 32 bytes in all, and DecodeHeader reads kHeaderSize bytes from its pointer. TitleKey
 * makes the key, SocketName and HiddenSocketName append a pid, and SocketPidOf reads the pid back.
 */
#include "platform/winmsg/wire.h"

#include <cstring>

namespace winmsg::detail {
namespace {

constexpr unsigned char kMagic[4] = {'W', 'M', 'S', 'G'};

template <typename T>
void PutLittle(unsigned char* out, T value) {
    // Byte i holds bits 8*i and up, so the least significant byte comes first: 0x0102 as uint16_t
    // becomes 02 01.
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

template <typename T>
T GetLittle(const unsigned char* in) {
    T value = 0;
    // The cast to T comes before the shift so that shifts up to 56 happen in 64 bits, not int.
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(in[i]) << (8 * i);
    return value;
}

}  // namespace

std::array<unsigned char, kHeaderSize> EncodeHeader(const Header& header) {
    std::array<unsigned char, kHeaderSize> bytes{};
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    PutLittle(bytes.data() + 4, header.message);
    PutLittle(bytes.data() + 8, header.wParam);
    PutLittle(bytes.data() + 16, header.dwData);
    PutLittle(bytes.data() + 24, header.flags);
    PutLittle(bytes.data() + 28, header.size);
    return bytes;
}

bool DecodeHeader(const unsigned char* bytes, Header& header) {
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
    header.message = GetLittle<uint32_t>(bytes + 4);
    header.wParam = GetLittle<uint64_t>(bytes + 8);
    header.dwData = GetLittle<uint64_t>(bytes + 16);
    header.flags = GetLittle<uint32_t>(bytes + 24);
    header.size = GetLittle<uint32_t>(bytes + 28);
    return true;
}

std::array<unsigned char, kAnswerSize> EncodeAnswer(int64_t result) {
    std::array<unsigned char, kAnswerSize> bytes{};
    // Going through uint64_t keeps the two's-complement bits, so -1 becomes eight 0xFF bytes and
    // DecodeAnswer gives -1 back.
    PutLittle(bytes.data(), static_cast<uint64_t>(result));
    return bytes;
}

int64_t DecodeAnswer(const unsigned char* bytes) {
    return static_cast<int64_t>(GetLittle<uint64_t>(bytes));
}

std::string TitleKey(const std::string& titleUtf8) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    key.reserve(titleUtf8.size() * 2);
    for (unsigned char c : titleUtf8) {
        // Every byte, ASCII or not, becomes two hex digits; "Ab" gives "6162".
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        key += kDigits[c >> 4];
        key += kDigits[c & 0x0F];
    }
    return key;
}

std::optional<unsigned long long> SocketPidOf(const std::string& name, const std::string& key) {
    // At least one digit must follow the key and the dot.
    if (name.size() <= key.size() + 1) return std::nullopt;
    if (name.compare(0, key.size(), key) != 0 || name[key.size()] != '.') return std::nullopt;
    unsigned long long pid = 0;
    for (size_t i = key.size() + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        // Saturates rather than wraps: a pid no process could have stays the
        // largest, so among sockets bound at the same time it is taken as the
        // newest and tried first.
        const unsigned digit = static_cast<unsigned>(name[i] - '0');
        pid = pid > (~0ull - digit) / 10 ? ~0ull : pid * 10 + digit;
    }
    return pid;
}

std::string SocketName(const std::string& key, long pid) {
    return key + "." + std::to_string(pid);
}

std::string HiddenSocketName(const std::string& key, long pid) {
    // The '~' in place of '.' makes SocketPidOf reject this name.
    return key + "~" + std::to_string(pid);
}

}  // namespace winmsg::detail
