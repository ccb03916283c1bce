// The CSV field reader on arbitrary lines. Byte 0 picks the token size; the
// rest is the line. The fields the reader must give are worked out beforehand,
// one pass per separator and without the reader's search: each comma ends a
// field; in what follows the last comma each CR ends one; in what follows the
// last CR each LF ends one; the rest has no separator. Every token is checked
// against the bytes of its field, and every number against strtol's reading
// of it.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/csv.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kScratchSize = 32768;

// A field of the line: bytes [begin, end), its separator at end.
struct Field {
    size_t begin;
    size_t end;
};

// Also gives where the text without a separator starts.
std::vector<Field> ExpectedFields(std::string_view line, size_t& rest) {
    std::vector<Field> fields;
    size_t begin = 0;
    for (const char separator : {',', '\r', '\n'}) {
        for (size_t at = begin; at < line.size(); ++at) {
            if (line[at] != separator) continue;
            fields.push_back({begin, at});
            begin = at + 1;
        }
    }
    rest = begin;
    return fields;
}

int ReferenceInt(std::string_view field) {
    const std::string scratch(field.substr(0, kScratchSize - 1));
    errno = 0;
    const long value = std::strtol(scratch.c_str(), nullptr, 10);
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
    const std::string_view view(text);  // the reader stops at the first NUL too
    size_t rest = 0;
    const std::vector<Field> fields = ExpectedFields(view, rest);
    // Exactly destSize bytes on the heap, so one byte too many is caught.
    std::vector<char> dest(destSize);

    char* cursor = text;
    for (size_t f = 0; f < 200; ++f) {
        const bool separated = f < fields.size();
        const size_t at = static_cast<size_t>(cursor - text);
        if (at != (separated ? fields[f].begin : rest)) fuzz::Fail("cursor not at the start of the field");
        if (f % 2 == 0) {
            std::memset(dest.data(), 'Z', dest.size());
            GetCsvToken(cursor, dest.data(), destSize);
            if (!separated) {
                if (cursor != text + rest || dest[0] != 'Z')
                    fuzz::Fail("a token without separator changed something");
                break;
            }
            const std::string_view field = view.substr(fields[f].begin, fields[f].end - fields[f].begin);
            const size_t n = std::min<size_t>(field.size(), destSize - 1);
            if (cursor != text + fields[f].end + 1) fuzz::Fail("token: cursor not after the separator");
            if (std::memcmp(dest.data(), field.data(), n) != 0 || dest[n] != '\0')
                fuzz::Fail("token: wrong bytes");
        } else {
            const int value = GetCsvInt(cursor);
            if (!separated) {
                if (value != ReferenceInt(view.substr(rest))) fuzz::Fail("int: differs from strtol");
                if (cursor != text + view.size()) fuzz::Fail("int: cursor not at the end of the text");
                break;
            }
            const Field& field = fields[f];
            if (value != ReferenceInt(view.substr(field.begin, field.end - field.begin)))
                fuzz::Fail("int: differs from strtol");
            if (cursor != text + field.end + 1) fuzz::Fail("int: cursor not after the separator");
        }
    }
    return 0;
}
