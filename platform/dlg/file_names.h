// Paths between the layer's cp932 and the file system's own names.
// Internal to platform/dlg.
#pragma once

#include <string>

namespace dlg::detail {

std::string ToFileSystemName(const std::string& cp932Path);
std::string FromFileSystemName(const std::string& fileSystemPath);

}  // namespace dlg::detail
