/*
 * Converts text between cp932 bytes and Qt strings through iconv, opened as "CP932" to or from
 * "UTF-8". Decoding calls Convert over the whole input; at each sequence iconv refuses, it emits
 * one private-use character kByteEscapeBase plus that byte and skips the byte. Encoding turns
 * those characters back into their bytes, converts every other code point on its own, and writes
 * '?' for any code point that fails. Cp932Decoder opens its decoder only on the first text that is
 * not plain ASCII, then keeps it. The file-name helpers pass decoded text through QFile's
 * file-name encoding in either direction.
 */
#include "platform/dlg/cp932.h"
#include "platform/dlg/file_names.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include <iconv.h>
#include <QFile>
#include <QList>

namespace dlg::detail {
namespace {

constexpr char32_t kByteEscapeBase = 0xF700;  // + byte 0x80..0xFF

// glibc's "SHIFT_JIS" refuses characters such as ①; "CP932" takes them.
struct Iconv {
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t cd;
};

// Converts all of in; false at the first sequence that cannot be converted,
// with in advanced to it and everything before it in out.
bool Convert(Iconv& conv, const char*& in, size_t& left, std::string& out) {
    // The output goes out in 512-byte chunks; E2BIG only means the chunk is full, so the loop
    // carries on with whatever input is left.
    char buf[512];
    while (left > 0) {
        char* inPtr = const_cast<char*>(in);
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(conv.cd, &inPtr, &left, &outPtr, &outLeft);
        out.append(buf, static_cast<size_t>(outPtr - buf));
        in = inPtr;
        // Any other error, such as an invalid or incomplete sequence, ends the call with in
        // pointing at the refused byte.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // Resets the conversion state, so the next call after a skipped byte starts afresh.
            iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
            return false;
        }
    }
    return true;
}

QString Decode(Iconv& conv, std::string_view bytes) {
    std::string utf8;
    const char* in = bytes.data();
    size_t left = bytes.size();
    // A lone lead byte 0x82 at the end, for instance, fails here and becomes U+F782.
    while (!Convert(conv, in, left, utf8)) {
        auto byte = static_cast<unsigned char>(*in);
        QString escaped(QChar(static_cast<char16_t>(kByteEscapeBase + byte)));
        // The escape is added as UTF-8 to the same buffer, so the whole text is turned into a
        // QString once, at the end.
        utf8 += escaped.toUtf8().toStdString();
        ++in;
        --left;
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

struct Cp932Decoder::Converter {
    Iconv conv{"UTF-8", "CP932"};
};

Cp932Decoder::Cp932Decoder() = default;
Cp932Decoder::~Cp932Decoder() = default;

QString Cp932Decoder::operator()(std::string_view bytes) {
    // cp932 keeps ASCII as it is: most texts of the tables need no converter,
    // so it is opened at the first text that does.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!converter_) converter_ = std::make_unique<Converter>();
    return Decode(converter_->conv, bytes);
}

QString DecodeCp932(std::string_view bytes) {
    // A fresh decoder each call, so every non-ASCII text opens its own converter.
    return Cp932Decoder()(bytes);
}

std::string EncodeCp932(const QString& text, bool* exact) {
    Iconv conv("CP932", "UTF-8");
    std::string out;
    if (exact) *exact = true;
    // Each code point is converted alone, so a failure replaces only that character with '?'.
    for (uint cp : text.toUcs4()) {
        // The escapes made by Decode, U+F780..U+F7FF, go back to the single bytes 0x80..0xFF:
        // U+F782 becomes 0x82.
        if (cp >= kByteEscapeBase + 0x80 && cp <= kByteEscapeBase + 0xFF) {
            out.push_back(static_cast<char>(cp - kByteEscapeBase));
            continue;
        }
        const char32_t ch = cp;
        std::string utf8 = QString::fromUcs4(&ch, 1).toStdString();
        const char* in = utf8.data();
        size_t left = utf8.size();
        std::string converted;
        if (Convert(conv, in, left, converted)) {
            out += converted;
        } else {
            out.push_back('?');
            if (exact) *exact = false;
        }
    }
    return out;
}

std::string ToFileSystemName(const std::string& cp932Path) {
    return QFile::encodeName(DecodeCp932(cp932Path)).toStdString();
}

std::string FromFileSystemName(const std::string& fileSystemPath) {
    return EncodeCp932(QFile::decodeName(QByteArray::fromStdString(fileSystemPath)));
}

}  // namespace dlg::detail
