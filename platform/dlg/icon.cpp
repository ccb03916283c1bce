/*
 * Loads an icon from resource paths: each path that exists adds a picture to one QIcon, and the
 * shared data stays null when none was added, so IsNull is true.
 */
#include "platform/dlg/icon.h"

#include <QFile>

#include "platform/dlg/icon_data.h"

namespace dlg {

Icon Icon::FromResources(std::initializer_list<const char*> paths) {
    auto data = std::make_shared<Data>();
    for (const char* path : paths) {
        const QString name = QString::fromUtf8(path);
        if (QFile::exists(name)) data->icon.addFile(name);
    }
    Icon icon;
    if (!data->icon.isNull()) icon.data_ = std::move(data);
    return icon;
}

bool Icon::IsNull() const {
    return data_ == nullptr;
}

}  // namespace dlg
