#include "workspace/ImageTypeChanges.h"

#include "model/FileListEntry.h"
#include "model/ModelRoot.h"
#include "model/PageModel.h"
#include "model/VariantAccess.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace vellora::workspace {

namespace {

namespace item = model::keys::pageItem;
namespace pictureKeys = model::keys::pictures;
using model::ItemType;
using model::toInt;

} // namespace

ImageTypeChanges::ImageTypeChanges(model::ModelRoot &model, FrameSelection &selection, PageItemTypeChanges &changes)
    : m_model(model), m_selection(selection), m_changes(changes)
{
}

std::optional<qint64> ImageTypeChanges::indexOfPreviousAutoFlowImage(qint64 page, qint64 row, qint64 column) const
{
    const model::PageArray &pages = std::as_const(m_model.output()).pageArray();
    const qint64 columns = pages.columnCount();
    const qint64 cellsPerPage = qint64(pages.rowCount()) * columns;
    if (cellsPerPage <= 0)
        return std::nullopt;
    for (qint64 n = page * cellsPerPage + row * columns + column - 1; n >= 0; --n) {
        const QVariantMap *cell = pages.pageItem(n / cellsPerPage, (n % cellsPerPage) / columns, n % columns);
        if (cell && cell->value(item::itemType).toLongLong() == toInt(ItemType::AutoFlowPicture))
            return cell->value(item::pictureIndex).toLongLong();
    }
    return std::nullopt;
}

std::optional<ImageTypeChanges::Reinsertion> ImageTypeChanges::releaseEmbedded(const GridCell &cell,
                                                                               std::optional<qint64> previous)
{
    model::Output &output = m_model.output();
    const QVariantMap item = output.pageItemDictionaryForItem(cell.page, cell.row, cell.column);
    const QString path = item.value(item::pictureFilePath).toString();
    if (item.value(item::itemType).toLongLong() != toInt(ItemType::Embedded) || path.isEmpty())
        return std::nullopt;
    output.setPageItemObject(QString(), item::pictureFilePath, cell.page, cell.row, cell.column);
    output.setPageItemObject(toInt(ItemType::EmptyAutoFlow), item::itemType, cell.page, cell.row, cell.column);
    output.setPageItemObject(-1, item::pictureIndex, cell.page, cell.row, cell.column);
    output.setPageItemObject(-1, item::imageSequence, cell.page, cell.row, cell.column);
    m_model.globals().recordGlobalChange();
    const qint64 cellNumber = (cell.page * output.rowCount() + cell.row) * qint64(output.columnCount()) + cell.column;
    return Reinsertion{previous ? *previous + 1 : 0, path, cellNumber};
}

std::optional<int> ImageTypeChanges::embedAutoFlow(const GridCell &cell)
{
    model::Output &output = m_model.output();
    if (output.getPageItemObject(item::itemType, cell.page, cell.row, cell.column).toLongLong()
        != toInt(ItemType::AutoFlowPicture))
        return std::nullopt;
    // Path, sequence number, caption and placement stay as the last flow copied them.
    const int row = output.getPageItemObject(item::pictureIndex, cell.page, cell.row, cell.column).toInt();
    output.setPageItemObject(toInt(ItemType::Embedded), item::itemType, cell.page, cell.row, cell.column);
    output.setPageItemObject(-1, item::pictureIndex, cell.page, cell.row, cell.column);
    m_model.globals().recordGlobalChange();
    return row;
}

void ImageTypeChanges::reinsert(QList<Reinsertion> files)
{
    model::Globals &globals = m_model.globals();
    model::Pictures &pictures = m_model.pictures();
    if (files.isEmpty())
        return;
    // A file is listed once: not again when the list holds it, and from its first frame
    // when several frames held it.
    std::sort(files.begin(), files.end(),
              [](const Reinsertion &a, const Reinsertion &b) { return a.cellNumber < b.cellNumber; });
    QSet<QString> returning;
    for (Reinsertion &file : files) {
        file.path = model::Pictures::cleanPicturePath(file.path);
        returning.insert(file.path);
    }
    // Only the few returning paths are looked for: no set of every listed path is built.
    QSet<QString> listed;
    for (const model::ListRowFacts::Row &row : pictures.rowFacts().rows())
        if (returning.contains(row.filePath))
            listed.insert(row.filePath);
    files.removeIf([&listed](const Reinsertion &file) {
        const bool skip = listed.contains(file.path);
        listed.insert(file.path);
        return skip;
    });
    if (files.isEmpty())
        return;
    // Each file goes in before the row its index names, files of one index in the order
    // of their frames; an index past the end appends.
    std::stable_sort(files.begin(), files.end(),
                     [](const Reinsertion &a, const Reinsertion &b) { return a.index < b.index; });
    pictures.removeListRowSelectionFlags();
    const QVariantList &old = globals.getFolderFileListValue();
    QVariantList merged;
    merged.reserve(old.size() + files.size());
    qsizetype row = 0;
    for (const Reinsertion &file : std::as_const(files)) {
        for (const qsizetype before = std::min(qsizetype(file.index), old.size()); row < before; ++row)
            merged.append(old.at(row));
        // Unselected, though a new row is selected: the change ends by giving every row
        // the selection of the frames, and a flag set here would only be copied away.
        QVariantMap entry = model::fileListEntry::create(file.path);
        entry.insert(model::keys::fileList::rowSelected, false);
        merged.append(entry);
    }
    for (; row < old.size(); ++row)
        merged.append(old.at(row));
    const int count = int(merged.size());
    globals.setFolderFileListValue(std::exchange(merged, {}));
    pictures.setGlobal(count, pictureKeys::fileListCount);
    pictures.initEnclosedFolderArray();
    globals.recordGlobalChange();
    model::PageModelFlags &flags = globals.pageModelFlags();
    flags.fileListChanged = true;
    flags.autoAddPagesRequested = true;
    // The order just given is kept: the list falls back to manual order.
    pictures.setGlobal(int(model::SortManual), pictureKeys::fileListSortAttribute);
    if (pictures.getGlobal(pictureKeys::listType).toInt() == toInt(model::ListType::Files))
        pictures.setGlobal(int(model::SortManual), pictureKeys::folderListSortAttribute);
    // Not announced here: every caller finishes with finishChange, whose flow (or, without
    // one, itself) announces the new entries, so the list reloads once.
    pictures.handleSortFileList({pictures.restoreListRowSelections(), {}});
}

void ImageTypeChanges::removeRows(const QList<int> &rows)
{
    if (!rows.isEmpty())
        m_model.pictures().removeSelectedFiles(rows);
}

void ImageTypeChanges::changeSelectionImageTypeToAutoFlow()
{
    m_model.undoStack().clear();
    PageSnapshot before = m_changes.takeSnapshot();
    QList<Reinsertion> files;
    // In selection order: a frame emptied here is passed over by the later searches.
    for (const GridCell &cell : m_selection.cellsOnPage(m_changes.shownPage())) {
        const std::optional<qint64> previous = indexOfPreviousAutoFlowImage(cell.page, cell.row, cell.column);
        if (std::optional<Reinsertion> file = releaseEmbedded(cell, previous))
            files.append(std::move(*file));
    }
    {
        const auto syncing = m_selection.holdListSelectionSyncing();
        reinsert(std::move(files));
    }
    m_changes.registerSnapshotChange(SnapshotKind::ImageType, std::move(before));
    m_changes.finishChange();
}

void ImageTypeChanges::changeSelectionImageTypeToEmbedded()
{
    m_model.undoStack().clear();
    PageSnapshot before = m_changes.takeSnapshot();
    QList<int> rows;
    for (const GridCell &cell : m_selection.cellsOnPage(m_changes.shownPage())) {
        if (std::optional<int> row = embedAutoFlow(cell))
            rows.append(*row);
    }
    {
        const auto syncing = m_selection.holdListSelectionSyncing();
        removeRows(rows);
    }
    m_changes.registerSnapshotChange(SnapshotKind::ImageType, std::move(before));
    m_changes.finishChange();
}

int ImageTypeChanges::batchChangeImageType(ImageTypeMake make, BatchScope scope)
{
    m_changes.clearUndoStackForBatch();
    PageSnapshot before = m_changes.takeSnapshot();
    QList<Reinsertion> files;
    QList<int> rows;
    const QList<GridCell> cells = m_changes.cellsInScope(scope);
    // The cells come in document order: the nearest auto-flow picture before each is
    // searched for once, then followed along.
    std::optional<qint64> previous;
    if (make == ImageTypeMake::AutoFlow && !cells.isEmpty())
        previous = indexOfPreviousAutoFlowImage(cells.first().page, cells.first().row, cells.first().column);
    const model::Output &output = m_model.output();
    for (const GridCell &cell : cells) {
        if (make == ImageTypeMake::Embedded) {
            if (std::optional<int> row = embedAutoFlow(cell))
                rows.append(*row);
        } else if (std::optional<Reinsertion> file = releaseEmbedded(cell, previous)) {
            files.append(std::move(*file));
        } else if (output.getPageItemObject(item::itemType, cell.page, cell.row, cell.column).toLongLong()
                   == toInt(ItemType::AutoFlowPicture)) {
            previous = output.getPageItemObject(item::pictureIndex, cell.page, cell.row, cell.column).toLongLong();
        }
    }
    const int changed = int(files.size() + rows.size());
    {
        const auto syncing = m_selection.holdListSelectionSyncing();
        reinsert(std::move(files));
        removeRows(rows);
    }
    m_changes.registerSnapshotChange(SnapshotKind::ImageType, std::move(before));
    m_changes.finishChange();
    return changed;
}

QString ImageTypeChanges::batchResultText(ImageTypeMake make, int changed)
{
    if (changed <= 0)
        return tr("No images were changed");
    return make == ImageTypeMake::Embedded ? tr("%n image(s) were embedded", nullptr, changed)
                                           : tr("%n image(s) were added to Auto-Flow list", nullptr, changed);
}

void ImageTypeChanges::lockPages(const QList<qint64> &pages)
{
    const int rows = m_model.output().rowCount();
    const int columns = m_model.output().columnCount();
    QList<int> listRows;
    for (qint64 page : pages) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (std::optional<int> listRow = embedAutoFlow({page, row, column}))
                    listRows.append(*listRow);
            }
        }
    }
    const auto syncing = m_selection.holdListSelectionSyncing();
    removeRows(listRows);
}

void ImageTypeChanges::dropSelectionBeforeFinish()
{
    // Announced as a change of the frames the selection named, which empties it and tells
    // the views; the picture list follows once, in finishChange, after the flow.
    if (!m_selection.cells().isEmpty())
        m_model.globals().events().announcePages(model::PageChange::ItemSelection);
}

void ImageTypeChanges::lockFlowImagesOnPage()
{
    // Locking cannot be undone: no older step may bring the pictures back into the list.
    m_model.undoStack().clear();
    lockPages({m_changes.shownPage()});
    dropSelectionBeforeFinish();
    m_changes.finishChange();
}

void ImageTypeChanges::lockFlowImagesInDocument()
{
    m_model.undoStack().clear();
    const qint64 count = std::as_const(m_model.output()).pageArray().pageCount();
    QList<qint64> pages;
    for (qint64 page = 0; page < count; ++page)
        pages.append(page);
    lockPages(pages);
    dropSelectionBeforeFinish();
    m_changes.finishChange();
}

} // namespace vellora::workspace
