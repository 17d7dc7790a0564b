#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vellora::platform {

// What the file manager shows of a folder, for adding a folder's pictures.

// The extensions (lower case, no dot) of directories that are presented as one file:
// application bundles and document packages. The one list every package test uses.
const QStringList &packageExtensions();

// True when the path is a directory (links followed) whose extension is a package
// extension, compared without regard to case.
bool isPackage(const QString &path);

// The names of the folder's items (all of them, hidden ones too, without "." and "..")
// in the file manager's order: natural, case-insensitive ("IMG_2" before "IMG_10").
// Empty when the folder cannot be read. Items whose names are not text in the file
// system's encoding (see below) are not among them.
QStringList folderItemNamesInNameOrder(const QString &folder);

// An item of a folder whose name is not text in the file system's encoding (bytes
// that are not UTF-8 on a UTF-8 system): no path held as text reaches it, so it cannot
// be opened, listed or kept in a document.
struct UnnamedItem
{
    QString shownName; // the name as far as it decodes, U+FFFD for each byte that does not
    bool isFolder = false;
};

struct FolderItems
{
    QStringList names;          // as folderItemNamesInNameOrder
    QList<UnnamedItem> unnamed; // in the same order
};
FolderItems folderItemsInNameOrder(const QString &folder);

// Whether a path held as text may stand for a file whose name is not text: it holds
// U+FFFD, as such names decode, and names nothing.
bool mayBeUndecodablePath(const QString &path);

// The names listed one per line in the folder's ".hidden" file (empty when there is none).
QSet<QString> hiddenNamesOfFolder(const QString &folder);

// An item the file manager does not show: a dot-file, or a name the folder's
// ".hidden" file lists.
bool isInvisibleItem(const QString &name, const QSet<QString> &hiddenNames);

// Files are never marked busy here; kept for the callers that ask.
inline bool fileIsBusy(const QString &)
{
    return false;
}

} // namespace vellora::platform
