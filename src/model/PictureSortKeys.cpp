/*
 * Orders picture list entries by turning each row into a key before any comparison and then
 * sorting row numbers rather than the entries themselves. sortFileList picks the passes: one over
 * the whole list, or a folder pass followed by one pass per folder run. Each pass goes through
 * sortFileListRows, which lets a KeyMaker build the keys, compares them with compareKeys and
 * writes the entries back in place. The keys of one pass share its collators and its cache of
 * folder dates, and neither is kept for the next pass.
 */
#include "model/FileListEntry.h"
#include "model/PictureSort.h"
#include "model/keys/FileListKeys.h"
#include "platform/Collation.h"

#include <QCollator>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace vellora::model {

namespace {

namespace k = keys::fileList;

// A date that cannot be read sorts before every real one, always at the same place.
constexpr qint64 kMissingDate = std::numeric_limits<qint64>::min();

qint64 dateValue(const QVariant &value)
{
    const QDateTime date = value.toDateTime();
    return date.isValid() ? date.toMSecsSinceEpoch() : kMissingDate;
}

struct FolderDates
{
    qint64 modified = kMissingDate;
    qint64 created = kMissingDate;
};

// One sort key of one row: a collation key for text attributes, a number otherwise.
struct SortKey
{
    // Optional because a QCollatorSortKey cannot be default-constructed; it stays empty for number
    // attributes.
    std::optional<QCollatorSortKey> text;
    qint64 number = 0;
    std::optional<QCollatorSortKey> folderTie;
};

enum class KeyKind { NaturalText, CaselessText, Number };

// Must agree with KeyMaker::keyOf: an attribute given a text key there but Number here would
// compare 0 with 0 on every row, so its text would never count.
KeyKind kindOf(int attribute)
{
    switch (attribute) {
    case SortFileName:
    case SortPath:
    case SortFolderName:
        return KeyKind::NaturalText;
    case SortKind:
    case SortFolderPath:
    case SortFolderLevel:
        return KeyKind::CaselessText;
    default:
        return KeyKind::Number;
    }
}

bool isFolderAttribute(int attribute)
{
    return attribute >= SortFolderName && attribute <= SortFolderLevel;
}

class KeyMaker
{
public:
    SortKey keyOf(const QVariantMap &entry, int attribute)
    {
        const QString path = entry.value(k::filePath).toString();
        SortKey key;
        switch (attribute) {
        case SortFileName:
            key.text = m_natural.sortKey(fileListEntry::lastPathComponent(path));
            break;
        case SortPath:
            key.text = m_natural.sortKey(path);
            break;
        case SortKind:
            key.text = m_caseless.sortKey(entry.value(k::fileKindString).toString());
            break;
        case SortSize:
            key.number = entry.value(k::fileSizeNumber).toLongLong();
            break;
        case SortModified:
            key.number = dateValue(entry.value(k::modifiedDate));
            break;
        case SortCreated:
            key.number = dateValue(entry.value(k::creationDate));
            break;
        case SortFolderPath:
            key.text = m_caseless.sortKey(fileListEntry::parentPath(path));
            break;
        case SortFolderName:
            key.text = m_natural.sortKey(fileListEntry::lastPathComponent(fileListEntry::parentPath(path)));
            break;
        case SortFolderModified:
            key.number = folderDates(fileListEntry::parentPath(path)).modified;
            break;
        case SortFolderCreated:
            key.number = folderDates(fileListEntry::parentPath(path)).created;
            break;
        case SortFolderLevel:
            key.text = m_caseless.sortKey(folderLevelSortKey(fileListEntry::parentPath(path)));
            break;
        default:
            break;
        }
        // "/A/Trip" and "/B/Trip" share the name key "Trip"; without the parent path as second key
        // their files could stay interleaved and split each folder into several runs.
        if (isFolderAttribute(attribute))
            key.folderTie = m_caseless.sortKey(fileListEntry::parentPath(path));
        return key;
    }

private:
    // Each folder is read once per sort, so the keys cannot change while it runs.
    const FolderDates &folderDates(const QString &folder)
    {
        auto it = m_folderDates.find(folder);
        if (it != m_folderDates.end())
            return it.value();
        FolderDates dates;
        const QFileInfo info(folder);
        // A path that is empty or no directory keeps both dates missing, and that answer is cached
        // like any other.
        if (!folder.isEmpty() && info.isDir()) {
            const QDateTime modified = info.lastModified();
            QDateTime created = info.birthTime();
            // Some file systems report no birth time; the modification date then stands in for it.
            if (!created.isValid())
                created = modified;
            if (modified.isValid())
                dates.modified = modified.toMSecsSinceEpoch();
            if (created.isValid())
                dates.created = created.toMSecsSinceEpoch();
        }
        // The reference points into the hash and a later insert may invalidate it, so callers copy
        // the date out at once.
        return m_folderDates.insert(folder, dates).value();
    }

    QCollator m_natural = platform::naturalCollator();
    QCollator m_caseless = platform::caselessCollator();
    QHash<QString, FolderDates> m_folderDates;
};

int compareKeys(const SortKey &a, const SortKey &b, KeyKind kind)
{
    int order = 0;
    // Compared rather than subtracted, since a difference with kMissingDate, the lowest qint64,
    // could overflow.
    if (kind == KeyKind::Number)
        order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    else if (a.text && b.text)
        order = a.text->compare(*b.text);
    if (order == 0 && a.folderTie && b.folderTie)
        order = a.folderTie->compare(*b.folderTie);
    return order;
}

} // namespace

void sortFileListRows(QVariantList &list, qsizetype first, qsizetype count, int attribute, int order)
{
    if (attribute < SortFileName || attribute > SortFolderLevel)
        return;
    if (order != SortAscending && order != SortDescending)
        return;
    // Subtracting count from the size avoids an overflow in first + count. With 10 rows, first 8
    // and count 3, 8 > 7 refuses the range.
    if (first < 0 || count < 2 || first > list.size() - count)
        return;

    KeyMaker maker;
    std::vector<SortKey> keys;
    keys.reserve(size_t(count));
    for (qsizetype row = first; row < first + count; ++row)
        keys.push_back(maker.keyOf(list.at(row).toMap(), attribute));

    const KeyKind kind = kindOf(attribute);
    std::vector<qsizetype> rows(static_cast<size_t>(count));
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    // Descending tests for > 0 instead of reversing an ascending result, so rows with equal keys
    // keep their list order both ways.
    std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
        const int result = compareKeys(keys[size_t(a)], keys[size_t(b)], kind);
        return order == SortAscending ? result < 0 : result > 0;
    });

    // Collected apart first, because writing straight into the list would overwrite entries still
    // to be read. With first 4 and keys c, a, b, rows becomes 1, 2, 0, so entries 5, 6, 4 land in
    // rows 4, 5, 6.
    QVariantList sorted;
    sorted.reserve(count);
    for (qsizetype row : rows)
        sorted.append(list.at(first + row));
    for (qsizetype i = 0; i < count; ++i)
        list[first + i] = sorted.at(i);
}

void sortFileList(QVariantList &list, const FileListSortSettings &settings)
{
    if (list.isEmpty())
        return;
    if (settings.listType != 0 && settings.folderAttribute != SortManual) {
        sortFileListRows(list, 0, list.size(), settings.folderAttribute, settings.folderOrder);
        if (settings.fileAttribute == SortManual)
            return;
        namespace f = keys::folderList;
        // The runs are taken after the folder sort, which moves them. Each file sort then only
        // moves entries inside its own run, so the start rows of later runs stay right.
        const QVariantList runs = folderRunsOf(list);
        for (const QVariant &run : runs) {
            const QVariantMap map = run.toMap();
            sortFileListRows(list, map.value(f::firstListRow).toInt(), map.value(f::fileCount).toInt(),
                             settings.fileAttribute, settings.fileOrder);
        }
        return;
    }
    if (settings.fileAttribute != SortManual)
        sortFileListRows(list, 0, list.size(), settings.fileAttribute, settings.fileOrder);
}

// The empty component before a leading slash counts too: "/Photos" splits into two and gives
// "000002-Photos". The padding makes text order follow the number; unpadded, plain text order puts
// "10" before "9".
QString folderLevelSortKey(const QString &parentPath)
{
    const qsizetype components = parentPath.split(QLatin1Char('/')).size();
    return QStringLiteral("%1-%2").arg(stringAddingLeadingZeros(QString::number(components), 6),
                                       fileListEntry::lastPathComponent(parentPath));
}

QString stringAddingLeadingZeros(const QString &text, int width)
{
    // Returning here keeps the repeat count below positive; "12" at width 6 gets 4 zeros.
    if (text.size() >= width)
        return text.isNull() ? QString(QLatin1String("")) : text;
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

} // namespace vellora::model
