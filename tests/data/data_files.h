// Access to the shipped data files for the data checks.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Path of a file under the source tree's res/ folder.
std::string ResPath(const std::string& relative);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);

// Width and height from a PNG's IHDR chunk; nullopt when the file is missing
// or does not start with a PNG signature and an IHDR chunk.
std::optional<std::pair<int, int>> PngSize(const std::string& path);

// True when every byte sequence converts from cp932 (iconv "CP932").
bool IsCp932(const std::string& bytes);

// Describes the first line end that is not CR LF ("" when all are CR LF and
// the text ends with one).
std::string FirstBadLineEnd(const std::string& bytes);

// The lines of a table after its header lines, read as the programs read them
// (text-mode lines in kBattleLineBytes buffers, the "\n" kept).
std::vector<std::string> TableRows(const std::string& path, int headerLines);
