// Reading text files line by line as a text-mode line read does: CR LF on disk
// arrives as "\n", the line end stays in the buffer, a line longer than the
// buffer arrives in pieces.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// The text-mode line read on an open file: up to size - 1 bytes, stopping after
// a "\n", CR LF taken as "\n", terminated. False when nothing was read (end of
// file or a read error; ferror tells which), and buf is then untouched.
bool ReadTextLine(std::FILE* file, char* buf, size_t size);

class TextLineReader {
public:
    explicit TextLineReader(const std::string& path);

    bool IsOpen() const { return file_ != nullptr; }

    // Reads up to size - 1 bytes, stopping after a "\n", and terminates them.
    // Returns false at the end of the file (buf untouched) or on a read error
    // (Failed() is then true).
    bool ReadLine(char* buf, size_t size);

    bool Failed() const { return failed_; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    bool failed_ = false;
};
