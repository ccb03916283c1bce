#include "common/text_file.h"

TextLineReader::TextLineReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

bool ReadTextLine(std::FILE* f, char* buf, size_t size) {
    if (size == 0) return false;
    size_t n = 0;
    while (n + 1 < size) {
        int c = std::getc(f);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::getc(f);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, f);
            }
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (std::ferror(f)) return false;
    if (n == 0 && size > 1) return false;
    buf[n] = '\0';
    return true;
}

bool TextLineReader::ReadLine(char* buf, size_t size) {
    if (!file_) return false;
    if (ReadTextLine(file_.get(), buf, size)) return true;
    failed_ = std::ferror(file_.get()) != 0;
    return false;
}
