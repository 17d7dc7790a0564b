/*
 * Derives the picture list's wording, grid measures and row sets from what the caller passes in,
 * keeping no state of its own. Texts about an entry read the values stored in its map, and the row
 * height decides how much of them is shown. Finding and clicking both return row indexes in
 * ascending order, leaving it to the caller to apply them. The search for an existing folder asks
 * the file system as it climbs.
 */
#include "workspace/PictureListText.h"

#include "model/ListDateText.h"
#include "model/keys/FileListKeys.h"
#include "platform/FileAttributes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace vellora::workspace {

namespace k = model::keys::fileList;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PictureListPanel", text);
}

QString counted(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? tr(one) : tr(many));
}

} // namespace

QString pictureListTotals(int listType, int folderRuns, int files, int selected, int overflown)
{
    QStringList parts;
    // The folder and file parts stay even at zero, so an empty list of type 1 reads "0 folders, 0
    // files".
    if (listType != 0)
        parts.append(counted(folderRuns, "folder", "folders"));
    parts.append(counted(files, "file", "files"));
    if (selected > 0)
        parts.append(QStringLiteral("%1 %2").arg(selected).arg(tr("selected")));
    if (overflown > 0)
        parts.append(QStringLiteral("%1 %2").arg(overflown).arg(tr("overflown")));
    return parts.join(QStringLiteral(", "));
}

QString pictureListInfoText(const QVariantMap &entry, ListFileState state, int rowHeight)
{
    // The height is tested before the state, so a row lower than 32 shows no notice for a missing
    // file either.
    if (rowHeight < 32)
        return {};
    if (state == ListFileState::Missing)
        return tr(" \u26A0\uFE0F Missing Image");
    if (state == ListFileState::Unreadable)
        return tr(" \u26A0\uFE0F Unreadable Image");
    const QString kind = entry.value(k::fileKindString).toString();
    const QString size = platform::stringFromFileSize(entry.value(k::fileSizeNumber).toLongLong());
    const QString date = model::formattedDateForList(entry.value(k::modifiedDate).toDateTime());
    if (rowHeight >= 100)
        return QStringLiteral("%1\n%2\n%3").arg(kind, size, date);
    if (rowHeight >= 60)
        return QStringLiteral("%1 | %2\n%3").arg(kind, size, date);
    return QStringLiteral("%1 | %2 | %3").arg(kind, size, date);
}

int pictureListNameFontSize(int rowHeight)
{
    return rowHeight < 32 ? 9 : rowHeight < 60 ? 10 : 12;
}

QString pictureListPageBadge(const QVariantMap &entry)
{
    // The stored index counts from 0 and the badge from 1; an entry without the key falls back to
    // -1, the same as having no page. Widening before the addition keeps the largest int from
    // overflowing.
    const int page = entry.value(k::picturePageIndex, -1).toInt();
    return page < 0 ? QStringLiteral("\u2666\uFE0F") : QString::number(qint64(page) + 1);
}

QString pictureListPageBadgeToolTip(const QVariantMap &entry)
{
    return entry.value(k::picturePageIndex, -1).toInt() < 0 ? tr("No page for this image") : tr("Page number");
}

QString pictureListFolderLevel(const QString &folderPath)
{
    // The empty piece before a leading slash counts too: "/a/b" has two slashes and so three
    // pieces.
    const qsizetype pieces = folderPath.isEmpty() ? 0 : folderPath.count(QLatin1Char('/')) + 1;
    return tr("Level %1").arg(pieces);
}

PictureGridGeometry pictureGridGeometry(int width, int rowSize, int count)
{
    // The lower bound of 1 keeps the division valid for row sizes of 35 or less. With width 316
    // and row size 135 the cell is 100, giving 300 / 100 = 3 columns, and 7 entries round up to 3
    // rows.
    const int cell = std::max(1, rowSize - 35);
    PictureGridGeometry geometry;
    geometry.columns = std::clamp((width - 16) / cell, 1, 100);
    geometry.rows = count <= 0 ? 0 : (count + geometry.columns - 1) / geometry.columns;
    return geometry;
}

QList<int> pictureListFindMatches(const QVariantList &list, const QString &text)
{
    QList<int> rows;
    if (text.isEmpty())
        return rows;
    for (qsizetype row = 0; row < list.size(); ++row) {
        // Only the last piece of the path is searched, so a folder's name never produces a match.
        const QString name = QFileInfo(list.at(row).toMap().value(k::filePath).toString()).fileName();
        if (name.contains(text, Qt::CaseInsensitive))
            rows.append(int(row));
    }
    return rows;
}

QList<int> pictureGridClickSelection(const QList<int> &flagged, int index, int count, bool shift, bool command)
{
    if (index < 0 || index >= count)
        return {};
    // The command key is looked at first, so it wins when Shift is held as well.
    if (command) {
        QList<int> rows = flagged;
        if (rows.contains(index))
            rows.removeAll(index);
        else
            rows.append(index);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    if (!shift || flagged.isEmpty())
        return {index};
    // With rows 3 and 5 flagged, a click on 8 gives 3 to 8, on 4 gives 3 to 4, and on 1 gives 1 to
    // 5. A click on 3 itself is not past the first, so it runs to the last, 3 to 5.
    const int first = *std::min_element(flagged.begin(), flagged.end());
    const int last = *std::max_element(flagged.begin(), flagged.end());
    const int from = std::min(index, first);
    const int to = index > first ? index : last;
    QList<int> rows;
    for (int row = from; row <= to; ++row)
        rows.append(row);
    return rows;
}

QString nearestExistingFolder(const QString &path)
{
    QString folder = path;
    // One piece is cut off before the first test, so the path itself is never the answer.
    // "/a/b/c.jpg" tries "/a/b", then "/a", then becomes empty, which ends the loop.
    do {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        folder = slash <= 0 ? QString() : folder.left(slash);
    } while (folder.size() > 1 && !QFileInfo::exists(folder));
    return folder.size() >= 2 && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace vellora::workspace
