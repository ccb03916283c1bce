/*
 * Decodes cp932 bytes into Unicode code points and UTF-8. The code points are asked of iconv, and
 * the table of answers lives for the whole run. Single bytes are all converted up front; a lead
 * byte's 256-entry row of pairs is filled on first use.
 */
#include "platform/kit/cp932.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <vector>

namespace kit::detail {
namespace {

// The mark for a byte or pair with no code point. It lies above 0x10FFFF, so Cp932ToUtf8 writes
// U+FFFD for it.
constexpr char32_t kUnmapped = 0xFFFFFFFFu;

bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrail(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Code points of every single byte and of every lead/trail pair, asked of
// iconv once per lead byte and kept for the run.
class Cp932Table {
public:
    Cp932Table() {
        iconv_ = iconv_open("UTF-32LE", "CP932");
        for (int b = 0; b < 256; ++b) {
            unsigned char byte = static_cast<unsigned char>(b);
            // Lead bytes have no meaning alone, so they are never sent to iconv on their own.
            single_[b] = IsLead(byte) ? kUnmapped : Convert(&byte, 1);
        }
    }
    ~Cp932Table() {
        if (iconv_ != reinterpret_cast<iconv_t>(-1)) iconv_close(iconv_);
    }
    Cp932Table(const Cp932Table&) = delete;
    Cp932Table& operator=(const Cp932Table&) = delete;

    char32_t Single(unsigned char b) const { return single_[b]; }

    char32_t Pair(unsigned char lead, unsigned char trail) {
        auto& row = pairs_[lead];
        if (!row) {
            row = std::make_unique<std::array<char32_t, 256>>();
            for (int t = 0; t < 256; ++t) {
                unsigned char bytes[2] = {lead, static_cast<unsigned char>(t)};
                (*row)[t] = IsTrail(bytes[1]) ? Convert(bytes, 2) : kUnmapped;
            }
        }
        return (*row)[trail];
    }

private:
    char32_t Convert(unsigned char* in, size_t size) {
        // When iconv cannot be opened, only ASCII bytes still decode, as themselves; everything
        // else is unmapped.
        if (iconv_ == reinterpret_cast<iconv_t>(-1)) return in[0] < 0x80 && size == 1 ? in[0] : kUnmapped;
        // This resets the conversion state, so what one lookup leaves behind cannot affect the
        // next.
        iconv(iconv_, nullptr, nullptr, nullptr, nullptr);
        unsigned char out[8];
        char* inPtr = reinterpret_cast<char*>(in);
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = size, outLeft = sizeof out;
        if (iconv(iconv_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            sizeof out - outLeft != 4) {
            return kUnmapped;
        }
        // The bytes are little-endian: out = {0x42, 0x30, 0, 0} gives 0x3042.
        return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t{out[3]} << 24));
    }

    iconv_t iconv_;
    std::array<char32_t, 256> single_{};
    std::array<std::unique_ptr<std::array<char32_t, 256>>, 256> pairs_;
};

Cp932Table& Table() {
    static Cp932Table table;
    return table;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// The caller must pass at least one byte. A lead byte at the end, or one followed by a non-trail
// byte, consumes one byte only, so the next byte is decoded afresh. For example, a lead byte
// followed by 0x41 yields an invalid character and then 'A'.
Cp932Char NextCp932Char(const unsigned char* text, size_t size) {
    const unsigned char first = text[0];
    if (!IsLead(first)) {
        char32_t cp = Table().Single(first);
        return {cp, 1, cp != kUnmapped};
    }
    if (size < 2 || !IsTrail(text[1])) return {kUnmapped, 1, false};
    char32_t cp = Table().Pair(first, text[1]);
    return {cp, 2, cp != kUnmapped};
}

std::string Cp932ToUtf8(std::string_view text) {
    std::string out;
    // This is only a size guess: a pair becomes at most 3 UTF-8 bytes, so 4 input bytes reserve 6.
    out.reserve(text.size() * 3 / 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        Cp932Char c = NextCp932Char(bytes + i, text.size() - i);
        // Each invalid or unmapped unit becomes one U+FFFD, and decoding goes on after it.
        AppendUtf8(out, c.valid && c.codePoint <= 0x10FFFF ? c.codePoint : U'\uFFFD');
        i += static_cast<size_t>(c.bytes);
    }
    return out;
}

}  // namespace kit::detail
