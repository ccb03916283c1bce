// The standard open and save dialogs. Paths cross this interface as cp932,
// like every other text of the layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dlg {

class Dialog;

enum class FileDialogKind { Open, Save };

struct FileFilter {
    std::string text;     // shown, e.g. "CSVﾌｧｲﾙ(*.csv)"
    std::string pattern;  // e.g. "*.csv"; "*.*" shows every name
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::vector<FileFilter> filters;  // the first is chosen at first
    std::string defaultExtension;     // added to a chosen name without one
    std::string initialFolder;        // empty: the toolkit's choice
};

// "text|pattern|text|pattern|...|" as the filters it lists.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// Runs the dialog modally, owned by owner's window. Returns the chosen path,
// or nothing when the dialog ended otherwise than with OK. A save dialog
// never asks before replacing a file; neither moves the current directory;
// names of files or folders that do not exist are accepted.
std::optional<std::string> RunFileDialog(const Dialog* owner, const FileDialogRequest& request);

}  // namespace dlg
