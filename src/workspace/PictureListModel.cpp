/*
 * Feeds the picture list's file rows, folder runs and grid cells to their views from one
 * model::Pictures. The file model keeps m_shown, the list its views were last told of, and
 * update() compares that with the current list to signal a few row changes instead of a reset; the
 * folder and grid models are laid out anew in their reload(). Thumbnails are fetched when a cell
 * is painted, and the cache's thumbnailReady signal leads back through a table of rows by path to
 * the cells to repaint. The views learn of a changed list through update() or reload(), so the
 * owner has to call one of them after a change.
 */
#include "workspace/PictureListModel.h"

#include "model/Pictures.h"
#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"
#include "render/ImageCache.h"
#include "render/Thumbnails.h"
#include "workspace/PictureListDrag.h"
#include "workspace/PictureListText.h"

#include <QFileInfo>
#include <QMimeData>
#include <QSize>
#include <QThreadPool>
#include <QUrl>
#include <utility>

namespace vellora::workspace {

namespace k = model::keys::fileList;
namespace f = model::keys::folderList;

namespace {

// While the list scrolls, rows without a thumbnail share one placeholder, drawn once:
// drawing it afresh for every row would cost each scroll step more than the rows do.
QImage pausedOrDisplayThumbnail(render::ImageCache &cache, const QString &path, bool paused)
{
    if (!paused)
        return cache.displayThumbnail(path, false);
    bool found = false;
    const QImage cached = cache.cachedImageForPath(path, &found);
    if (found)
        return cached;
    // A QImage copy shares its pixels, so handing out the placeholder by value copies none.
    static const QImage placeholder = render::placeholderImage();
    return placeholder;
}

QString fileNameOf(const QVariantMap &entry)
{
    return QFileInfo(entry.value(k::filePath).toString()).fileName();
}

// The paths come from the list's row facts: no entry is looked into.
QHash<QString, QList<int>> rowsByPath(const model::Pictures &pictures)
{
    // The position in the facts is taken as the list row, so the facts have to stay parallel to
    // the list.
    const std::vector<model::ListRowFacts::Row> &facts = pictures.rowFacts().rows();
    QHash<QString, QList<int>> rows;
    rows.reserve(qsizetype(facts.size()));
    // Walking upwards keeps the rows of a path ascending: a file listed at rows 2 and 5 gets 2, 5.
    for (size_t row = 0; row < facts.size(); ++row)
        rows[facts[row].filePath].append(int(row));
    return rows;
}

// The same entry, another entry of the same file, or another file.
enum class Compared { Same, Changed, OtherFile };

// isSharedWith() compares the maps' data pointers, so an untouched entry costs no look at its
// values. A map that was detached counts as Changed even when its values are equal, which costs a
// redraw and nothing more. An entry without a map has an empty path, so two of those compare as
// the same file.
Compared compareEntries(const QVariant &before, const QVariant &after)
{
    const QVariantMap *old = model::constMapIn(before);
    const QVariantMap *now = model::constMapIn(after);
    if (old && now && old->isSharedWith(*now))
        return Compared::Same;
    const QString oldPath = old ? old->value(k::filePath).toString() : QString();
    const QString newPath = now ? now->value(k::filePath).toString() : QString();
    return oldPath == newPath ? Compared::Changed : Compared::OtherFile;
}

// Letting go of ten thousand rows' worth takes milliseconds: spent on a worker. Safe, as
// the values hold strings and maps whose sharing Qt counts atomically, nothing bound to
// a thread.
template <typename T>
void releaseInBackground(T value)
{
    // An empty optional has nothing to free, so no task is queued. The value is moved into the
    // task, so that its reference is dropped on the worker and not here.
    if (value.has_value())
        QThreadPool::globalInstance()->start([value = std::move(value)]() mutable { value.reset(); });
}

// Beyond this many rows both removed and inserted (a sort, a move of many rows) the
// views are reset instead.
constexpr qsizetype kMaximumRowsReplaced = 512;

} // namespace

// Walks inwards from both ends while the files match; what is left between them was removed and
// inserted. A B C D becoming A X C D gives a prefix of 1 and a suffix of 2, so first is 1, removed
// 1 and inserted 1. One row moved from top to bottom, A B C D to B C D A, has no common end and
// replaces all 4 rows.
ListRowsChange listRowsChange(const QVariantList &before, const QVariantList &after)
{
    const qsizetype common = std::min(before.size(), after.size());
    qsizetype changedFirst = -1;
    qsizetype changedLast = -1;
    // The second walk goes upwards from the end, so the range has to grow in both directions. It
    // is one span and may take in rows that did not change, which are then just redrawn.
    const auto changed = [&](qsizetype row) {
        if (changedFirst < 0 || row < changedFirst)
            changedFirst = row;
        changedLast = std::max(changedLast, row);
    };
    qsizetype prefix = 0;
    for (; prefix < common; ++prefix) {
        const Compared compared = compareEntries(before.at(prefix), after.at(prefix));
        if (compared == Compared::OtherFile)
            break;
        if (compared == Compared::Changed)
            changed(prefix);
    }
    qsizetype suffix = 0;
    // Bounded by common - prefix so that no row is counted at both ends. A A becoming A has a
    // prefix of 1 and then no suffix, which gives removed 1 and inserted 0; without the bound
    // inserted would become -1.
    for (; suffix < common - prefix; ++suffix) {
        const qsizetype row = after.size() - 1 - suffix;
        const Compared compared = compareEntries(before.at(before.size() - 1 - suffix), after.at(row));
        if (compared == Compared::OtherFile)
            break;
        if (compared == Compared::Changed)
            changed(row);
    }
    ListRowsChange change;
    const qsizetype removed = before.size() - prefix - suffix;
    const qsizetype inserted = after.size() - prefix - suffix;
    // Rows only removed or only inserted make one range however many they are, so they do not
    // reset. 300 out and 300 in add up to 600 and do. The other fields then keep their defaults,
    // so callers have to look at reset first.
    if (removed > 0 && inserted > 0 && removed + inserted > kMaximumRowsReplaced) {
        change.reset = true;
        return change;
    }
    change.first = int(prefix);
    change.removed = int(removed);
    change.inserted = int(inserted);
    change.changedFirst = int(changedFirst);
    change.changedLast = int(changedLast);
    return change;
}

// --- Files ---

PictureListFileModel::PictureListFileModel(model::Pictures &pictures, render::ImageCache &cache, QObject *parent)
    : QAbstractListModel(parent), m_pictures(pictures), m_cache(cache), m_shown(pictures.folderFileList())
{
    // m_shown starts as the list at construction, so the first update() reports what changed since
    // then.
    connect(&m_cache, &render::ImageCache::thumbnailReady, this, &PictureListFileModel::thumbnailArrived);
    connect(&m_cache, &render::ImageCache::filesChanged, this, &PictureListFileModel::recheckFiles);
}

// Inside update() the pictures already hold the new list while the views still count the old one,
// so the number comes from m_shown less the rows gone so far.
int PictureListFileModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_removal ? int(m_shown.size()) - m_removal->gone : int(m_pictures.folderFileList().size());
}

// During a removal the row is mapped onto m_shown across the gap: with first 2 and gone 3, row 1
// reads 1 and row 2 reads 5. A row past the end yields an empty map, as value() checks the range.
QVariantMap PictureListFileModel::entry(int row) const
{
    if (m_removal)
        return m_shown.value(row < m_removal->first ? row : row + m_removal->gone).toMap();
    return m_pictures.folderFileList().value(row).toMap();
}

// Readability is kept by row number, not by path, so the table has to be emptied whenever rows may
// shift; update(), reload() and recheckFiles() do so. A failed thumbnail is asked for afresh on
// each call, since it may become known after the file was found readable.
ListFileState PictureListFileModel::fileState(int row) const
{
    // One look at the disk per row and recheck, not one per paint.
    const QString path = entry(row).value(k::filePath).toString();
    auto it = m_readability.constFind(row);
    if (it == m_readability.constEnd())
        it = m_readability.insert(row, platform::fileReadability(path));
    switch (it.value()) {
    case platform::FileReadability::Missing:
        m_cache.watchPath(path); // told again when it comes back
        return ListFileState::Missing;
    case platform::FileReadability::Unreadable:
        return ListFileState::Unreadable;
    case platform::FileReadability::Readable:
        break;
    }
    // There and open to read, but not a picture that can be decoded: as its thumbnail says.
    return m_cache.thumbnailFailed(path) ? ListFileState::Unreadable : ListFileState::Readable;
}

// Emptying the table shows nothing by itself: the signal makes the views paint, and painting asks
// fileState() again.
void PictureListFileModel::recheckFiles()
{
    m_readability.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {FileStateRole, Qt::DecorationRole});
}

QVariant PictureListFileModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index of another model, or one whose row has gone, before its row is used.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return fileNameOf(entry(row));
    case Qt::ToolTipRole: {
        // The path, and why the thumbnail shows without the picture's colour profile.
        const QString path = entry(row).value(k::filePath).toString();
        const QString warning = path.isEmpty() ? QString() : m_cache.thumbnailColourWarning(path);
        return warning.isEmpty() ? path : path + QLatin1Char('\n') + warning;
    }
    case Qt::DecorationRole: {
        const QString path = entry(row).value(k::filePath).toString();
        if (path.isEmpty())
            return {};
        return pausedOrDisplayThumbnail(m_cache, path, m_scrollPaused);
    }
    case Qt::SizeHintRole:
        return QSize(-1, m_rowHeight);
    case EntryRole:
        return entry(row);
    case EntryIndexRole:
        return row;
    case FileStateRole:
        return int(fileState(row));
    case SelectedRole:
        return entry(row).value(k::rowSelected).toBool();
    default:
        return {};
    }
}

Qt::ItemFlags PictureListFileModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the list itself. Drops enabled there, and not on the rows, make
    // the view offer the places between rows.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions PictureListFileModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions PictureListFileModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

QStringList PictureListFileModel::mimeTypes() const
{
    return {kPictureRowsMimeType, QStringLiteral("text/uri-list")};
}

// Selected indexes come in no fixed order, so the rows are sorted and repeats dropped, which keeps
// them ascending as rowsDropped promises. A null result makes the view start no drag; otherwise
// the caller owns the data.
QMimeData *PictureListFileModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (index.isValid())
            rows.append(index.row());
    if (rows.isEmpty())
        return nullptr;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    auto *data = new QMimeData;
    data->setData(kPictureRowsMimeType, encodePictureRows(rows));
    return data;
}

// The position plays no part. One local URL is enough to accept a mixed drop, and dropMimeData()
// then keeps the local ones.
bool PictureListFileModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                           const QModelIndex &) const
{
    if (!data)
        return false;
    if (data->hasFormat(kPictureRowsMimeType))
        return action == Qt::MoveAction;
    if (!data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

bool PictureListFileModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                        const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (data->hasFormat(kPictureRowsMimeType)) {
        // The list may have changed length since the drag began, so the rows are decoded against
        // the present count.
        const auto rows = decodePictureRows(data->data(kPictureRowsMimeType), rowCount());
        if (!rows)
            return false;
        // Dropped on a row: above it; on the empty space below the rows: at the end.
        const int target = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount();
        // The panel moves them once the drop has ended; the model removes no rows, so the
        // view's own clean-up after a move leaves the list alone.
        Q_EMIT rowsDropped(*rows, target);
        return true;
    }
    QStringList paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    Q_EMIT filesDropped(paths);
    return true;
}

// The table of rows by path is dropped here and built again by the next arriving thumbnail.
// Exchanging the lists, rather than assigning, leaves the old one to be let go on a worker.
void PictureListFileModel::reload()
{
    beginResetModel();
    releaseInBackground(std::exchange(m_rowsOfPath, std::nullopt));
    m_readability.clear();
    releaseInBackground(std::optional(std::exchange(m_shown, m_pictures.folderFileList())));
    endResetModel();
}

// Takes the views from m_shown to the current list in steps whose row counts match what Qt has
// been told. With 10 rows, first 4, removed 2 and inserted 3, rowCount() gives 10, then 8, then
// 11.
ListRowsChange PictureListFileModel::update()
{
    const QVariantList &list = m_pictures.folderFileList();
    const ListRowsChange change = listRowsChange(m_shown, list);
    if (change.reset) {
        reload();
        return change;
    }
    m_readability.clear();
    if (change.structural()) {
        releaseInBackground(std::exchange(m_rowsOfPath, std::nullopt));
        // The views read the rows they stand at until each step is done.
        m_removal = Removal{change.first, 0};
        if (change.removed > 0) {
            beginRemoveRows({}, change.first, change.first + change.removed - 1);
            // Set between begin and end, since the views expect the old count before the removal
            // and the smaller one after it.
            m_removal->gone = change.removed;
            endRemoveRows();
        }
        if (change.inserted > 0) {
            beginInsertRows({}, change.first, change.first + change.inserted - 1);
            // From here entry() and rowCount() read the live list, which already holds the
            // inserted rows.
            m_removal.reset();
            endInsertRows();
        }
        m_removal.reset();
    }
    // Replaced last, because m_shown is read for as long as m_removal is set.
    releaseInBackground(std::optional(std::exchange(m_shown, list)));
    if (change.changedFirst >= 0)
        Q_EMIT dataChanged(index(change.changedFirst), index(change.changedLast));
    return change;
}

void PictureListFileModel::setRowHeight(int height)
{
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::SizeHintRole});
}

void PictureListFileModel::setScrollPaused(bool paused)
{
    m_scrollPaused = paused;
}

void PictureListFileModel::thumbnailArrived(const QString &path)
{
    // The table turns each later arrival into a hash look-up instead of a walk through the list.
    // value() returns its own copy of the rows, so the loop survives a slot that drops the table.
    if (!m_rowsOfPath)
        m_rowsOfPath = rowsByPath(m_pictures);
    for (int row : m_rowsOfPath->value(path))
        if (row < rowCount())
            Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole});
}

// --- Folders ---

PictureListFolderModel::PictureListFolderModel(model::Pictures &pictures, QObject *parent)
    : QAbstractListModel(parent), m_pictures(pictures), m_runs(pictures.enclosedFolderArray())
{
}

int PictureListFolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_runs.size());
}

QVariant PictureListFolderModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariantMap run = m_runs.value(index.row()).toMap();
    const QString folder = run.value(f::folderPath).toString();
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(folder).fileName();
    case Qt::ToolTipRole:
    case FolderPathRole:
        return folder;
    case FileCountRole:
        return run.value(f::fileCount).toInt();
    case Qt::SizeHintRole:
        // A run of 4 files at a row height of 32 is 128 tall; a count of 0 still gets one row's
        // height.
        return QSize(-1, m_rowHeight * std::max(1, run.value(f::fileCount).toInt()));
    default:
        return {};
    }
}

// Pictures rebuilds its runs first and they are copied second. Because m_runs is a copy, a rebuild
// elsewhere changes no row here until the next reload.
void PictureListFolderModel::reload()
{
    beginResetModel();
    m_pictures.initEnclosedFolderArray();
    m_runs = m_pictures.enclosedFolderArray();
    endResetModel();
}

void PictureListFolderModel::setRowHeight(int height)
{
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::SizeHintRole});
}

// --- Grid ---

PictureListGridModel::PictureListGridModel(model::Pictures &pictures, render::ImageCache &cache, QObject *parent)
    : QAbstractTableModel(parent), m_pictures(pictures), m_cache(cache)
{
    connect(&m_cache, &render::ImageCache::thumbnailReady, this, &PictureListGridModel::thumbnailArrived);
    connect(&m_cache, &render::ImageCache::filesChanged, this, [this] {
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {Qt::DecorationRole});
    });
}

int PictureListGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int PictureListGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

// Cells count along the rows: with 4 columns, row 2 column 1 is entry 9. The live list is checked
// besides m_count, as it may have shrunk since the last reload; that is why data() can use at().
int PictureListGridModel::entryIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const int entry = index.row() * m_columns + index.column();
    return entry < m_count && entry < m_pictures.folderFileList().size() ? entry : -1;
}

QModelIndex PictureListGridModel::indexOfEntry(int entry) const
{
    if (entry < 0 || entry >= m_count)
        return {};
    return index(entry / m_columns, entry % m_columns);
}

QVariant PictureListGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int entryRow = entryIndex(index);
    // An invalid QVariant would convert to 0, the first entry, so an empty cell answers with -1.
    if (entryRow < 0)
        return role == EntryIndexRole ? QVariant(-1) : QVariant();
    const QVariantMap entry = m_pictures.folderFileList().at(entryRow).toMap();
    switch (role) {
    case Qt::DisplayRole:
        return fileNameOf(entry);
    case Qt::DecorationRole: {
        const QString path = entry.value(k::filePath).toString();
        return path.isEmpty() ? QVariant() : QVariant(pausedOrDisplayThumbnail(m_cache, path, m_scrollPaused));
    }
    case Qt::SizeHintRole:
        return QSize(std::max(1, m_rowSize - 35), m_rowSize);
    case EntryRole:
        return entry;
    case EntryIndexRole:
        return entryRow;
    case SelectedRole:
        return entry.value(k::rowSelected).toBool();
    default:
        return {};
    }
}

Qt::ItemFlags PictureListGridModel::flags(const QModelIndex &index) const
{
    // The grid keeps its selection in the entries' flags, never in the view.
    return entryIndex(index) >= 0 ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void PictureListGridModel::reload(int width, int rowSize)
{
    beginResetModel();
    m_count = int(m_pictures.folderFileList().size());
    m_rowSize = rowSize;
    const PictureGridGeometry geometry = pictureGridGeometry(width, rowSize, m_count);
    m_columns = geometry.columns;
    m_rows = geometry.rows;
    releaseInBackground(std::exchange(m_entriesOfPath, std::nullopt));
    endResetModel();
}

void PictureListGridModel::thumbnailArrived(const QString &path)
{
    if (!m_entriesOfPath)
        m_entriesOfPath = rowsByPath(m_pictures);
    for (int entry : m_entriesOfPath->value(path)) {
        const QModelIndex at = indexOfEntry(entry);
        if (at.isValid())
            Q_EMIT dataChanged(at, at, {Qt::DecorationRole});
    }
}

// Widened to whole grid rows: with 4 columns, entries 5 to 9 redraw rows 1 and 2 from side to
// side.
void PictureListGridModel::entriesChanged(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, m_count - 1);
    if (first > last || m_columns <= 0)
        return;
    Q_EMIT dataChanged(index(first / m_columns, 0), index(last / m_columns, m_columns - 1));
}

void PictureListGridModel::selectionChanged()
{
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {SelectedRole});
}

} // namespace vellora::workspace
