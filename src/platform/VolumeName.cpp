/*
 * Finds the name of the volume a path lies on, asking QStorageInfo first and falling back on the
 * mount point's folder name.
 */
#include "platform/VolumeName.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace vellora::platform {

QString volumeNameForFilePath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return {};
    if (const QString label = storage.name(); !label.isEmpty())
        return label;
    return QFileInfo(storage.rootPath()).fileName();
}

QString volumeNameForPath(const QString &path)
{
    const QString dash = QStringLiteral("-");
    if (path.isEmpty())
        return dash;
    QString location = QDir::cleanPath(path);
    // With only "/media" existing, "/media/disk/a.txt" goes to "/media/disk" and then "/media".
    // The length test ends the walk at "/", and the parent test ends it wherever a path is its own
    // parent.
    while (!QFileInfo::exists(location) && location.size() > 1) {
        const QString parent = QFileInfo(location).path();
        if (parent == location)
            break;
        location = parent;
    }
    const QString name = volumeNameForFilePath(location);
    return name.isEmpty() ? dash : name;
}

} // namespace vellora::platform
