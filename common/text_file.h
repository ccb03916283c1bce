// Reading text files line by line as a text-mode line read does: CR LF on disk
// arrives as "\n", the line end stays in the buffer, a line longer than the
// buffer arrives in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// No table or party file comes near this; a larger one is refused as an
// unreadable one is.
constexpr uint64_t kMaxTextFileBytes = uint64_t{64} << 20;

// The battle program's line buffer for its tables and party file: where a
// longer line is split, so every reader of those files as the battle program
// reads them takes this size.
constexpr size_t kBattleLineBytes = 32768;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Why a file of more than maxBytes is refused: "larger than N MiB", or "larger
// than N bytes" for a bound that is no whole number of MiB.
std::string TooLargeReason(uint64_t maxBytes);

// Opens path for reading without waiting (a FIFO or a device would block the
// open, or feed a reader without end) and keeps it only when it is a regular
// file, a link to one included, of at most maxBytes; reads then wait as usual.
// size, when given, receives the file's size as it was opened. -1 otherwise,
// with why in fault when given ("not a regular file", TooLargeReason, or the
// system's reason).
int OpenRegularFd(const char* path, uint64_t maxBytes, std::string* fault = nullptr,
                  uint64_t* size = nullptr);

// OpenRegularFd as a stream. Null when it refuses the file.
FilePtr OpenRegularFile(const char* path, uint64_t maxBytes);

// The text-mode line read on an open file: up to size - 1 bytes, stopping after
// a "\n", CR LF taken as "\n", terminated. False when nothing was read (end of
// file or a read error; ferror tells which), and buf is then untouched.
// consumed, when given, grows by the bytes taken from the file.
bool ReadTextLine(std::FILE* file, char* buf, size_t size, uint64_t* consumed = nullptr);

class TextLineReader {
public:
    // Not open (IsOpen() false) when OpenRegularFile refuses the file.
    explicit TextLineReader(const std::string& path, uint64_t maxBytes = kMaxTextFileBytes);

    bool IsOpen() const { return file_ != nullptr; }

    // Reads up to size - 1 bytes, stopping after a "\n", and terminates them.
    // Returns false at the end of the file (buf untouched) or on a read error
    // (Failed() is then true). A file that has grown past maxBytes since it
    // was opened fails there.
    bool ReadLine(char* buf, size_t size);

    bool Failed() const { return failed_; }

private:
    FilePtr file_;
    uint64_t maxBytes_;
    uint64_t consumed_ = 0;
    bool failed_ = false;
};
