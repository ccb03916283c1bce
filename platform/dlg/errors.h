// Errors that leave a dialog's event handler: the layer reports them in a
// message box with the stop icon and their own text (what(), cp932), and the
// dialog goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace dlg {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// A list selection or argument that names nothing.
class InvalidArgument : public Error {
public:
    InvalidArgument();
};

// A file that failed after it was opened; the text names the file's full path.
class FileError : public Error {
public:
    enum class Cause { DiskFull, Other };
    FileError(Cause cause, const std::string& path);
    Cause GetCause() const { return cause_; }

private:
    Cause cause_;
};

// The report of memory running out in a handler.
const char* OutOfMemoryText();

}  // namespace dlg
