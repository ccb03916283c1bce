// The CSV field reader on arbitrary lines. Byte 0 picks the token size; the
// rest is the line. Every number is checked against strtol's reading of the
// same field, and every token against the bytes it was cut from.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/csv.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kScratchSize = 32768;

char* Separator(char* cursor) {
    for (char sep : {',', '\r', '\n'}) {
        if (char* p = std::strchr(cursor, sep)) return p;
    }
    return nullptr;
}

int ReferenceInt(const char* start, const char* end) {
    if (static_cast<size_t>(end - start) > kScratchSize - 1) end = start + (kScratchSize - 1);
    const std::string field(start, end);
    errno = 0;
    const long value = std::strtol(field.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned destSize = 1u + data[0] % 48u;
    std::vector<char> line(data + 1, data + size);
    line.push_back('\0');
    char* const text = line.data();
    char* const nul = text + std::strlen(text);
    // Exactly destSize bytes on the heap, so one byte too many is caught.
    std::vector<char> dest(destSize);

    char* cursor = text;
    for (int field = 0; field < 200; ++field) {
        char* const before = cursor;
        char* const sep = Separator(before);
        if (field % 2 == 0) {
            std::memset(dest.data(), 'Z', dest.size());
            GetCsvToken(cursor, dest.data(), destSize);
            if (sep == nullptr) {
                if (cursor != before || dest[0] != 'Z')
                    fuzz::Fail("a token without separator changed something");
                break;
            }
            const size_t n = std::min<size_t>(static_cast<size_t>(sep - before), destSize - 1);
            if (cursor != sep + 1) fuzz::Fail("token: cursor not after the separator");
            if (std::memcmp(dest.data(), before, n) != 0 || dest[n] != '\0') fuzz::Fail("token: wrong bytes");
        } else {
            const int value = GetCsvInt(cursor);
            char* const end = sep != nullptr ? sep : nul;
            if (value != ReferenceInt(before, end)) fuzz::Fail("int: differs from strtol");
            if (cursor != (sep != nullptr ? sep + 1 : nul)) fuzz::Fail("int: cursor in the wrong place");
            if (sep == nullptr) break;
        }
        if (cursor < text || cursor > nul) fuzz::Fail("cursor left the line");
    }
    return 0;
}
