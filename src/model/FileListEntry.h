#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace vellora::model {

// One picture of the list is a string-keyed dictionary (saved in documents as it is);
// these build and read it. The eight "pageItemKey_" values belong to the picture and
// travel with it from cell to cell.
namespace fileListEntry {

// The keys of the record, in their order; the bookmark placeholder is among them.
const QStringList &recordKeys();

// What an entry keeps of its file, read once when the file is added.
struct FileFacts
{
    QString kind;
    QDateTime modified;
    QDateTime created;
    qint64 size = 0;
};

// A new entry for the path with the file's attributes read now: not placed yet
// (page -1), selected, automatic placement, caption from the template.
QVariantMap create(const QString &path);
// The same entry with the file's attributes given, reading no file (for lists built
// without the files at hand).
QVariantMap createWith(const QString &path, const FileFacts &facts);

// Whether the entry holds no key outside the record (withRecordKeys would keep it whole).
bool holdsOnlyRecordKeys(const QVariantMap &entry);
// A copy holding only those of the record's keys that the entry has, so that unknown
// keys do not survive a write.
QVariantMap withRecordKeys(const QVariantMap &entry);

// The path without its last component, as the folder runs and folder sorts see it:
// "/a/b.jpg" gives "/a", "/b.jpg" gives "/", "b.jpg" gives "".
QString parentPath(const QString &path);
// The same, as a view into the path (or into a lone "/").
QStringView parentPathView(QStringView path);
// The last component of the path ("" for "" or "/"); trailing slashes are ignored.
QString lastPathComponent(const QString &path);

} // namespace fileListEntry

// The runs of consecutive entries whose files share a parent folder, in list order, as
// folder-list dictionaries (folderPath, fileCount, firstListRow). A folder appears once
// per run, so A, B, A gives three runs.
QVariantList folderRunsOf(const QVariantList &fileList);
// The same for the entries' paths, the path of row r being pathAt(r) for r below count.
QVariantList folderRunsOfPaths(qsizetype count, const std::function<QString(qsizetype)> &pathAt);

} // namespace vellora::model
