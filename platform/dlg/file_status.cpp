/*
 * Checks whether a cp932 path exists by calling stat on its file-system name, which follows links.
 */
#include "platform/dlg/file_status.h"

#include <sys/stat.h>

#include "platform/dlg/file_names.h"

namespace dlg {

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(detail::ToFileSystemName(path).c_str(), &st) == 0;
}

}  // namespace dlg
