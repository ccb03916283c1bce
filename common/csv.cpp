/*
 * Splits fields off a writable NUL-terminated line in place and converts numeric fields to
 * saturated int32 values. FindSeparator finds each field's end, GetCsvToken copies text fields,
 * and GetCsvInt hands a bounded range to ParseDecimal, which ParseDecimalInt also uses for a whole
 * string.
 */
#include "common/csv.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// Bytes of the scratch buffer a numeric field is taken into before conversion.
constexpr unsigned kScratchSize = 32768;

// A ',' anywhere in the rest wins over any line end: in "5\n,7" the field is "5\n".
char* FindSeparator(char* cursor) {
    for (char sep : {',', '\r', '\n'}) {
        if (char* p = std::strchr(cursor, sep)) return p;
    }
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int ParseDecimal(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The negative limit is 2147483648, so INT32_MIN itself converts; "-99999999999" gives
    // -2147483648 and "3000000000" gives 2147483647.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit) value = limit;  // stays saturated for any further digit
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

void GetCsvToken(char*& cursor, char* dest, unsigned destSize) {
    char* sep = FindSeparator(cursor);
    if (sep == nullptr) return;
    size_t n = static_cast<size_t>(sep - cursor);
    // destSize 33 keeps at most 32 bytes of a longer field.
    if (n > destSize - 1) n = destSize - 1;
    std::memcpy(dest, cursor, n);
    dest[n] = '\0';
    cursor = sep + 1;
}

int GetCsvInt(char*& cursor) {
    char* start = cursor;
    char* end;
    if (char* sep = FindSeparator(cursor)) {
        end = sep;
        cursor = sep + 1;
    } else {
        end = start + std::strlen(start);
        cursor = end;
    }
    // Only what fits the scratch buffer takes part in the conversion.
    if (static_cast<size_t>(end - start) > kScratchSize - 1) end = start + (kScratchSize - 1);
    return ParseDecimal(start, end);
}

int ParseDecimalInt(const char* text) { return ParseDecimal(text, text + std::strlen(text)); }
