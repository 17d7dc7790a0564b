#include "model/FileListEntry.h"

#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"
#include "platform/FileAttributes.h"

#include <QByteArray>
#include <algorithm>
#include <vector>

namespace vellora::model {

namespace fileListEntry {

namespace k = keys::fileList;

const QStringList &recordKeys()
{
    static const QStringList keys = {
        k::filePath,
        k::picturePageIndex,
        k::exportFileWithChangedByUser,
        k::rowSelected,
        k::fileKindString,
        k::modifiedDate,
        k::fileSizeNumber,
        k::creationDate,
        k::key_urlBookmarkFlowImage,
        k::pageItemKey_imageCustomOffsetX,
        k::pageItemKey_imageCustomOffsetY,
        k::pageItemKey_imageCustomAngle,
        k::pageItemKey_imageCustomScale,
        k::pageItemKey_placementType,
        k::pageItemKey_imageCustomHasHorFlip,
        k::pageItemKey_captionType,
        k::pageItemKey_captionText,
    };
    return keys;
}

QVariantMap create(const QString &path)
{
    const platform::FileDatesSizeAndKind read = platform::fileDatesSizeAndKind(path);
    return createWith(path, {read.kind, read.datesAndSize.modified, read.datesAndSize.created, read.datesAndSize.size});
}

QVariantMap createWith(const QString &path, const FileFacts &facts)
{
    // Lists are built thousands of entries at a time: the keys every entry holds with the
    // same value are put together once, and each entry copies them and sets its own.
    static const QVariantMap defaults = [] {
        QVariantMap entry;
        entry.insert(k::filePath, QString());
        entry.insert(k::picturePageIndex, int(-1));
        entry.insert(k::exportFileWithChangedByUser, false);
        entry.insert(k::rowSelected, true);
        entry.insert(k::fileKindString, QString());
        entry.insert(k::modifiedDate, QDateTime());
        entry.insert(k::fileSizeNumber, qlonglong(0));
        entry.insert(k::creationDate, QDateTime());
        // No persistent bookmark is made: plain paths reach the files.
        entry.insert(k::key_urlBookmarkFlowImage, QByteArray());
        entry.insert(k::pageItemKey_imageCustomOffsetX, 0.0f);
        entry.insert(k::pageItemKey_imageCustomOffsetY, 0.0f);
        entry.insert(k::pageItemKey_imageCustomAngle, int(0));
        entry.insert(k::pageItemKey_imageCustomScale, 100.0f);
        entry.insert(k::pageItemKey_placementType, int(0));
        entry.insert(k::pageItemKey_imageCustomHasHorFlip, false);
        entry.insert(k::pageItemKey_captionType, int(1));
        entry.insert(k::pageItemKey_captionText, QString());
        return entry;
    }();
    QVariantMap entry = defaults;
    entry.insert(k::filePath, path);
    entry.insert(k::fileKindString, facts.kind);
    entry.insert(k::modifiedDate, facts.modified);
    entry.insert(k::fileSizeNumber, qlonglong(facts.size));
    entry.insert(k::creationDate, facts.created);
    return entry;
}

namespace {

const QStringList &sortedRecordKeys()
{
    static const QStringList keys = [] {
        QStringList sorted = recordKeys();
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return keys;
}

} // namespace

// One walk over both sorted key sequences, with no search and no copy.
bool holdsOnlyRecordKeys(const QVariantMap &entry)
{
    const QStringList &record = sortedRecordKeys();
    auto known = record.cbegin();
    for (auto key = entry.keyBegin(); key != entry.keyEnd(); ++key) {
        while (known != record.cend() && *known < *key)
            ++known;
        if (known == record.cend() || *known != *key)
            return false;
        ++known;
    }
    return true;
}

QVariantMap withRecordKeys(const QVariantMap &entry)
{
    // The usual entry holds nothing else: sharing it is the same copy, made without
    // rebuilding the dictionary key by key.
    if (holdsOnlyRecordKeys(entry))
        return entry;
    QVariantMap copy;
    for (const QString &key : recordKeys()) {
        const auto it = entry.constFind(key);
        if (it != entry.constEnd())
            copy.insert(key, it.value());
    }
    return copy;
}

namespace {

// The path with trailing slashes removed, keeping a lone "/".
QString trimmedPath(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.left(end);
}

} // namespace

QStringView parentPathView(QStringView path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const QStringView trimmed = path.left(end);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    if (slash == 0)
        return u"/";
    return trimmed.left(slash);
}

QString parentPath(const QString &path)
{
    return parentPathView(path).toString();
}

QString lastPathComponent(const QString &path)
{
    const QString trimmed = trimmedPath(path);
    if (trimmed == QLatin1String("/"))
        return QString();
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

} // namespace fileListEntry

QVariantList folderRunsOf(const QVariantList &fileList)
{
    // Read in place, with no copy of each entry.
    return folderRunsOfPaths(fileList.size(), [&fileList](qsizetype row) {
        return valueIn(fileList.at(row), keys::fileList::filePath).toString();
    });
}

QVariantList folderRunsOfPaths(qsizetype count, const std::function<QString(qsizetype)> &pathAt)
{
    namespace f = keys::folderList;
    // Each run's record is made once it is counted: the picture list makes the runs again
    // after every flow, and rewriting the last record for every file copied it each time.
    struct Run
    {
        QString folder;
        int fileCount = 0;
        int firstRow = 0;
    };
    std::vector<Run> found;
    for (qsizetype row = 0; row < count; ++row) {
        // A folder's name is made only where a run starts.
        const QString path = pathAt(row);
        const QStringView parent = fileListEntry::parentPathView(path);
        if (!found.empty() && parent == found.back().folder)
            ++found.back().fileCount;
        else
            found.push_back({parent.toString(), 1, int(row)});
    }
    QVariantList runs;
    runs.reserve(qsizetype(found.size()));
    for (const Run &run : found)
        runs.append(
            QVariantMap{{f::folderPath, run.folder}, {f::fileCount, run.fileCount}, {f::firstListRow, run.firstRow}});
    return runs;
}

} // namespace vellora::model
