/*
 * Lets the data tests reach files under the source tree's res/ folder and check their raw bytes:
 * whether they can be read, PNG sizes, cp932 text, CR LF line ends, and table rows. PngSize is
 * built on ReadBytes. TableRows reads through TextLineReader, so it gets lines exactly as the
 * programs read them.
 */
#include "data_files.h"

#include <iconv.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "common/text_file.h"

std::string ResPath(const std::string& relative) {
    return std::string(OLV_SOURCE_DIR) + "/res/" + relative;
}

std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The file is opened in binary mode, so CR bytes reach FirstBadLineEnd unchanged.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::pair<int, int>> PngSize(const std::string& path) {
    auto bytes = ReadBytes(path);
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes hold the 8-byte signature, the 4-byte chunk length, the 4-byte "IHDR" type at
    // offset 12, then width and height.
    if (!bytes || bytes->size() < 24 || bytes->compare(0, 8, kSignature, 8) != 0 ||
        bytes->compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    // Reads four bytes as big-endian; for example, 00 00 01 40 gives 320.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>((*bytes)[at + i]);
        return static_cast<int>(v);
    };
    return std::make_pair(be32(16), be32(20));
}

bool IsCp932(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // If this conversion is not available, the text counts as not cp932.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv_close runs on every return once the descriptor is open.
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
    std::string in = bytes;
    char* src = in.data();
    size_t srcLeft = in.size();
    // The output has four bytes for each input byte, so iconv can only stop on a bad or incomplete
    // sequence, not on lack of room.
    std::string out(in.size() * 4 + 4, '\0');
    char* dst = out.data();
    size_t dstLeft = out.size();
    // The text passes only when the call succeeds and no input bytes are left over.
    return iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
}

std::string FirstBadLineEnd(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        // CR followed by LF is one good line end; step past the LF.
        if (crlf) {
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            std::ostringstream s;
            s << "lone " << (bytes[i] == '\r' ? "CR" : "LF") << " at byte " << i;
            return s.str();
        }
    }
    // Empty text, and text whose last line has no line end, both fail here.
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) return "no CR LF at the end";
    return "";
}

std::vector<std::string> TableRows(const std::string& path, int headerLines) {
    std::vector<std::string> rows;
    TextLineReader reader(path);
    // The buffer is the size the programs use, so long lines split the way they do.
    static char line[kBattleLineBytes];
    for (int i = 0; i < headerLines; ++i) {
        // A file shorter than its header gives no rows.
        if (!reader.ReadLine(line, sizeof line)) return rows;
    }
    while (reader.ReadLine(line, sizeof line)) rows.emplace_back(line);
    return rows;
}
