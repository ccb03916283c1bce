// cp932 text at the kit's edges: characters for drawing, UTF-8 for the window
// system and standard error (iconv "CP932").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit::detail {

// One character read from a cp932 byte run.
struct Cp932Char {
    char32_t codePoint;  // meaningful only when valid
    int bytes;           // 1 or 2 bytes consumed
    bool valid;
};

// Reads the character at the start of text (size > 0). A lead byte that ends
// the run, or is followed by a byte that cannot trail it, is one invalid byte;
// a lead and trail pair that names no character is one invalid character of
// two bytes.
Cp932Char NextCp932Char(const unsigned char* text, size_t size);

// Whole text to UTF-8; every invalid byte run becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view text);

}  // namespace kit::detail
