#include "platform/dlg/file_status.h"

#include <sys/stat.h>

namespace dlg {

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace dlg
