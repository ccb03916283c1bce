#pragma once

#include <string>

namespace dlg {

// True when the path names an existing file or folder.
bool FileExists(const std::string& path);

}  // namespace dlg
