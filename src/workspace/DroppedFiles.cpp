#include "workspace/DroppedFiles.h"

#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vellora::workspace {
namespace {

struct Expansion
{
    bool importOnlyImages = false;
    bool includeSubfolders = false;
    QStringList found;
    QSet<QString> enteredFolders;
    QStringList *leftOut = nullptr;
};

// Passed over by name or by kind, whatever it is: the file manager would not show it,
// or it is a package.
bool passedOver(const QFileInfo &info, const QSet<QString> &hiddenNames)
{
    const QString name = info.fileName();
    return name.isEmpty() || platform::isInvisibleItem(name, hiddenNames) || !info.exists()
           || platform::isPackage(info.filePath());
}

// A file (or a link to one) that is taken: the path added is the file itself.
void addFileWhenAccepted(const QFileInfo &info, Expansion &expansion)
{
    if (info.isDir() || info.fileName() == QLatin1String(".DS_Store"))
        return;
    const QString path = info.isSymLink() ? info.canonicalFilePath() : info.filePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (expansion.importOnlyImages && !platform::fileConformsToPicture(path))
        return;
    expansion.found.append(path);
}

void expandFolder(const QString &folder, bool descend, Expansion &expansion)
{
    // Links to folders are never entered, but a bind mount could still lead round.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || expansion.enteredFolders.contains(canonical))
        return;
    expansion.enteredFolders.insert(canonical);
    const QSet<QString> hidden = platform::hiddenNamesOfFolder(folder);
    const QDir dir(folder);
    const platform::FolderItems items = platform::folderItemsInNameOrder(folder);
    if (expansion.leftOut) {
        for (const platform::UnnamedItem &item : items.unnamed)
            if (!platform::isInvisibleItem(item.shownName, hidden) && (!item.isFolder || descend))
                expansion.leftOut->append(item.isFolder ? item.shownName + QLatin1Char('/') : item.shownName);
    }
    for (const QString &name : items.names) {
        const QFileInfo info(dir.filePath(name));
        if (passedOver(info, hidden))
            continue;
        if (info.isDir()) {
            if (descend && !info.isSymLink())
                expandFolder(info.filePath(), true, expansion);
            continue;
        }
        addFileWhenAccepted(info, expansion);
    }
}

} // namespace

QStringList expandedFilePathsForDroppedPaths(const QStringList &paths, bool importOnlyImages, bool includeSubfolders,
                                             QStringList *leftOut)
{
    Expansion expansion{importOnlyImages, includeSubfolders, {}, {}, leftOut};
    for (const QString &given : paths) {
        if (given.isEmpty())
            continue;
        const QFileInfo info(QDir::cleanPath(given));
        if (leftOut && platform::mayBeUndecodablePath(info.filePath()))
            leftOut->append(info.fileName());
        if (passedOver(info, platform::hiddenNamesOfFolder(info.path())))
            continue;
        if (!info.isDir())
            addFileWhenAccepted(info, expansion);
        else if (!info.isSymLink()) {
            // Each dropped folder on its own: one dropped twice gives its files twice.
            expansion.enteredFolders.clear();
            expandFolder(info.filePath(), includeSubfolders, expansion);
        }
    }
    return expansion.found;
}

} // namespace vellora::workspace
