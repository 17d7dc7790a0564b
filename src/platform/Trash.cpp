/*
 * Decides whether a path lies in the user's trash by comparing path text, after links have been
 * resolved. The check resolves the path, gathers the candidate trash folders for it and looks for
 * one that is a proper ancestor. The candidates are built from the environment, the home folder
 * and the mount point of the path's volume, and none of them has to exist.
 */
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace vellora::platform {

namespace {

// Absolute, cleaned and with links resolved as far as the path exists, so that a
// link to the trash and the trash itself compare equal.
QString resolvedPath(const QString &path)
{
    QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    QString head = absolute;
    // Moves missing trailing parts from head to tail until head exists. If /link points to /data
    // and /link/new.txt is missing, the tail becomes "/new.txt" and the result is /data/new.txt.
    while (!head.isEmpty()) {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + tail);
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        tail.prepend(head.mid(slash));
        head.truncate(slash);
    }
    return absolute;
}

bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // The closing slash keeps /t/Trash-old from counting as inside /t/Trash; the size test below
    // leaves out the folder itself.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// The mount point of the volume holding the path, found from its nearest
// existing ancestor.
QString volumeRoot(const QString &resolved)
{
    QString probe = resolved;
    // A file that is already gone still gets a volume, that of its closest remaining parent.
    while (!QFileInfo::exists(probe)) {
        const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            probe = QStringLiteral("/");
            break;
        }
        probe.truncate(slash);
    }
    const QStorageInfo storage(probe);
    return storage.isValid() ? storage.rootPath() : QString();
}

} // namespace

QStringList trashFoldersForPath(const QString &path)
{
    QStringList folders;
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated like an unset one.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = home + QStringLiteral("/.local/share");
    folders << resolvedPath(dataHome + QStringLiteral("/Trash"));
    const QString defaultTrash = resolvedPath(home + QStringLiteral("/.local/share/Trash"));
    if (!folders.contains(defaultTrash))
        folders << defaultTrash;

    const QString root = volumeRoot(resolvedPath(path));
    if (!root.isEmpty()) {
        const QString uid = QString::number(::getuid());
        // The root volume already ends in a slash: "/" gives /.Trash-1000 for uid 1000, and
        // /mnt/usb gives /mnt/usb/.Trash-1000.
        const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        folders << base + QStringLiteral(".Trash-") + uid << base + QStringLiteral(".Trash/") + uid;
    }
    return folders;
}

bool isTrashedFileAtPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString resolved = resolvedPath(path);
    const QStringList folders = trashFoldersForPath(path);
    for (const QString &folder : folders)
        if (isInside(resolved, folder))
            return true;
    return false;
}

} // namespace vellora::platform
