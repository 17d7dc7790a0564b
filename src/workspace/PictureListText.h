#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace vellora::workspace {

// The picture list's texts and geometry, free of widgets so that they can be tested as
// tables. The panel and its cell drawing use them.

// The totals line: "2 folders, 5 files, 1 selected, 2 overflown"; the folder part only
// in the folders-and-files and grid views, the last two parts only when not zero.
QString pictureListTotals(int listType, int folderRuns, int files, int selected, int overflown);

// What the list can say of an entry's file.
enum class ListFileState { Readable, Missing, Unreadable };

// The lines under a file's name for a row of the height: kind, size and modified date
// on one, two or three lines; the missing-file notice for a file that is gone, the
// unreadable-file notice for one that is there but cannot be read; nothing for rows
// lower than 32.
QString pictureListInfoText(const QVariantMap &entry, ListFileState state, int rowHeight);
// The point size of the name in a row of the height.
int pictureListNameFontSize(int rowHeight);
// The page badge of an entry and its tool tip.
QString pictureListPageBadge(const QVariantMap &entry);
QString pictureListPageBadgeToolTip(const QVariantMap &entry);
// "Level 3" for "/a/b": the pieces the path splits into at "/".
QString pictureListFolderLevel(const QString &folderPath);

// The grid: as many columns of (rowSize − 35) as fit into the width less 16, 1 to 100,
// and the rows the entries fill.
struct PictureGridGeometry
{
    int columns = 1;
    int rows = 0;
};
PictureGridGeometry pictureGridGeometry(int width, int rowSize, int count);

// The rows whose file name holds the text, regardless of case; none for an empty text.
QList<int> pictureListFindMatches(const QVariantList &list, const QString &text);

// The grid's click selection: the flagged rows after a click on entry `index` of
// `count` entries (an empty cell past the end clears the selection; Ctrl toggles the
// entry; Shift extends from the first flagged entry, or back to the last one when the
// click lies before it).
QList<int> pictureGridClickSelection(const QList<int> &flagged, int index, int count, bool shift, bool command);

// The folder to open for a file that no longer exists: the nearest existing folder
// above it; "" when only the root is left.
QString nearestExistingFolder(const QString &path);

} // namespace vellora::workspace
