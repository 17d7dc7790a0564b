#include "workspace/PageItemTypeChanges.h"

#include "model/ModelRoot.h"
#include "model/PageModel.h"
#include "model/UndoCommand.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "workspace/FrameSelection.h"

#include <QScopedValueRollback>
#include <QThreadPool>
#include <algorithm>
#include <utility>
#include <vector>

namespace vellora::workspace {

namespace {

namespace item = model::keys::pageItem;
namespace entryKeys = model::keys::fileList;
using model::toInt;

// Frees a dropped snapshot on a worker: the last references to a whole page array and
// picture list take milliseconds to release, and every edit empties the undo stack first.
// Safe because the snapshot is handed over whole (the step keeps no copy) and the worker
// only lets its references go. Whatever it still shares with the live model (lists,
// pages, cells, entries, strings) is reference counted atomically by Qt; the main thread
// writes shared data only after copying it, and in place only once it holds the last
// reference, after which the worker no longer touches it. Nothing in a snapshot owns a
// QObject or a thread-bound resource: it is variants of strings, numbers, dates, bytes,
// maps and lists.
void releaseInBackground(PageSnapshot snapshot)
{
    if (snapshot.pages.isEmpty() && snapshot.fileList.isEmpty())
        return;
    QThreadPool::globalInstance()->start([held = std::move(snapshot)]() mutable { held = {}; });
}

// Swaps whole snapshots: each undo or redo puts back the state it holds and keeps the
// state it replaced, which the opposite step puts back.
class SnapshotChange final : public model::UndoCommand
{
public:
    SnapshotChange(PageItemTypeChanges &changes, SnapshotKind kind, PageSnapshot snapshot)
        : UndoCommand(PageItemTypeChanges::actionName(kind))
        , m_changes(changes)
        , m_releaseHere(changes.snapshotReleaseFlag())
        , m_snapshot(std::move(snapshot))
    {
    }
    // Reads only the shared flag: the undo stack may outlive the changes (at shutdown).
    ~SnapshotChange() override
    {
        if (!*m_releaseHere)
            releaseInBackground(std::exchange(m_snapshot, {}));
    }

protected:
    void undoStep() override { swap(); }
    void redoStep() override { swap(); }

private:
    void swap()
    {
        // Handed over, not shared: the flow after the restore then writes the cells in
        // place instead of copying every page first.
        PageSnapshot wanted = std::exchange(m_snapshot, m_changes.takeSnapshot());
        m_changes.restoreSnapshot(std::move(wanted));
    }

    PageItemTypeChanges &m_changes;
    std::shared_ptr<const bool> m_releaseHere;
    PageSnapshot m_snapshot;
};

// The cell, changeable in place; null when it does not lie in the current grid.
QVariantMap *cellInGrid(model::PageArray &pages, qint64 page, qint64 row, qint64 column)
{
    return pages.pageItemInGrid(page, row, column) ? pages.pageItem(page, row, column) : nullptr;
}

// One cell as it was.
struct CellCopy
{
    qint64 page = 0;
    qint64 row = 0;
    qint64 column = 0;
    QVariantMap item;
};

// "Item Change" over several cells at once, so that one undo brings back every cell one
// action changed.
class CellsChange final : public model::UndoCommand
{
public:
    CellsChange(PageItemTypeChanges &changes, model::PageArray &pages, std::vector<CellCopy> cells)
        : UndoCommand(QCoreApplication::translate("Output", "Item Change"))
        , m_changes(changes)
        , m_pages(pages)
        , m_cells(std::move(cells))
    {
    }

protected:
    void undoStep() override { swap(); }
    void redoStep() override { swap(); }

private:
    void swap()
    {
        // A cell that is gone (a smaller grid, fewer pages) is left alone.
        for (CellCopy &copy : m_cells) {
            QVariantMap *cell = cellInGrid(m_pages, copy.page, copy.row, copy.column);
            if (cell)
                std::swap(*cell, copy.item);
        }
        m_changes.finishChange();
    }

    PageItemTypeChanges &m_changes;
    model::PageArray &m_pages;
    std::vector<CellCopy> m_cells;
};

} // namespace

PageItemTypeChanges::PageItemTypeChanges(model::ModelRoot &model, FrameSelection &selection)
    : m_model(model), m_selection(selection)
{
}

QString PageItemTypeChanges::actionName(SnapshotKind kind)
{
    switch (kind) {
    case SnapshotKind::PositioningType:
        return tr("Change Positioning Type");
    case SnapshotKind::CaptionType:
        return tr("Change Caption Type");
    case SnapshotKind::ImageType:
        return tr("Change Image Type");
    case SnapshotKind::RemoveImage:
        return tr("Remove Image");
    }
    return {};
}

qint64 PageItemTypeChanges::shownPage() const
{
    return qint64(m_model.output().previewPageNumber()) - 1;
}

template <typename Call>
void PageItemTypeChanges::forEachSelectedCellOnShownPage(Call &&call) const
{
    const qint64 page = shownPage();
    for (const GridCell &cell : m_selection.cellsOnPage(page))
        call(page, qint64(cell.row), qint64(cell.column));
}

// --- one cell ---

void PageItemTypeChanges::setPictureValue(int value, const QString &entryKey, const QString &cellKey, qint64 page,
                                          qint64 row, qint64 column)
{
    model::Output &output = m_model.output();
    // Read in place: a copy held while the cell is written would make the write copy it.
    const QVariantMap *cell = std::as_const(output).pageArray().pageItem(page, row, column);
    if (!cell)
        return;
    const qint64 type = cell->value(item::itemType).toLongLong();
    if (!model::itemTypeHoldsPicture(type))
        return;
    if (type == toInt(model::ItemType::AutoFlowPicture))
        m_model.pictures().setFolderFileListGlobal(value, entryKey, cell->value(item::pictureIndex).toLongLong());
    // The cell shows it at once; for an auto-flow picture the next flow copies it again.
    output.setPageItemObject(value, cellKey, page, row, column);
    m_model.globals().recordGlobalChange();
}

void PageItemTypeChanges::setCaptionText(const QString &text, qint64 page, qint64 row, qint64 column)
{
    model::Output &output = m_model.output();
    if (output.getPageItemObject(item::itemType, page, row, column).toLongLong()
        == toInt(model::ItemType::AutoFlowPicture))
        m_model.pictures().setFolderFileListGlobal(
            text, entryKeys::pageItemKey_captionText,
            output.getPageItemObject(item::pictureIndex, page, row, column).toLongLong());
    output.setPageItemObject(text, item::captionText, page, row, column);
}

void PageItemTypeChanges::setPlacementType(model::PlacementType value, qint64 page, qint64 row, qint64 column)
{
    setPictureValue(toInt(value), entryKeys::pageItemKey_placementType, item::placementType, page, row, column);
}

void PageItemTypeChanges::setCaptionType(model::CaptionType value, qint64 page, qint64 row, qint64 column)
{
    setPictureValue(toInt(value), entryKeys::pageItemKey_captionType, item::captionType, page, row, column);
}

// --- the selected frames ---

void PageItemTypeChanges::changeSelectionPositioning(model::PlacementType value)
{
    m_model.undoStack().clear();
    PageSnapshot before = takeSnapshot();
    forEachSelectedCellOnShownPage(
        [this, value](qint64 page, qint64 row, qint64 column) { setPlacementType(value, page, row, column); });
    registerSnapshotChange(SnapshotKind::PositioningType, std::move(before));
    finishChange();
}

void PageItemTypeChanges::changeSelectionCaptionTypeToAutomatic()
{
    m_model.undoStack().clear();
    PageSnapshot before = takeSnapshot();
    forEachSelectedCellOnShownPage([this](qint64 page, qint64 row, qint64 column) {
        setCaptionType(model::CaptionType::Automatic, page, row, column);
    });
    registerSnapshotChange(SnapshotKind::CaptionType, std::move(before));
    finishChange();
}

void PageItemTypeChanges::changeSelectionCaptionTypeToManual()
{
    m_model.undoStack().clear();
    PageSnapshot before = takeSnapshot();
    model::Output &output = m_model.output();
    forEachSelectedCellOnShownPage([this, &output](qint64 page, qint64 row, qint64 column) {
        const QVariantMap *cell = std::as_const(output).pageArray().pageItem(page, row, column);
        if (!cell || !model::itemTypeHoldsPicture(cell->value(item::itemType).toLongLong()))
            return;
        // The composed caption shown now is kept as the typed one.
        if (cell->value(item::captionType).toLongLong() == toInt(model::CaptionType::Automatic))
            setCaptionText(cell->value(item::captionText).toString(), page, row, column);
        setCaptionType(model::CaptionType::Custom, page, row, column);
    });
    registerSnapshotChange(SnapshotKind::CaptionType, std::move(before));
    finishChange();
}

int PageItemTypeChanges::batchChangePositioning(model::PlacementType value, BatchScope scope)
{
    clearUndoStackForBatch();
    PageSnapshot before = takeSnapshot();
    const model::PageArray &pages = std::as_const(m_model.output()).pageArray();
    int changed = 0;
    for (const GridCell &at : cellsInScope(scope)) {
        // Read through the const page array: reading must not copy the pages.
        const QVariantMap *cell = pages.pageItem(at.page, at.row, at.column);
        if (!cell || !model::itemTypeHoldsPicture(cell->value(item::itemType).toLongLong())
            || cell->value(item::placementType).toLongLong() == toInt(value))
            continue;
        setPlacementType(value, at.page, at.row, at.column);
        ++changed;
    }
    registerSnapshotChange(SnapshotKind::PositioningType, std::move(before));
    finishChange();
    return changed;
}

QString PageItemTypeChanges::batchResultText(int changed)
{
    return changed > 0 ? tr("Positioning changed for %n image(s)", nullptr, changed) : tr("No changes");
}

int PageItemTypeChanges::batchChangeCaptions(BatchCaptionMode mode, BatchScope scope)
{
    clearUndoStackForBatch();
    PageSnapshot before = takeSnapshot();
    const model::PageArray &pages = std::as_const(m_model.output()).pageArray();
    const int wanted =
        toInt(mode == BatchCaptionMode::Automatic ? model::CaptionType::Automatic : model::CaptionType::Custom);
    int changed = 0;
    for (const GridCell &at : cellsInScope(scope)) {
        const QVariantMap *cell = pages.pageItem(at.page, at.row, at.column);
        // Only pictures have captions: text left in an empty, skipped or covered cell
        // shows nowhere and stays.
        if (!cell || !model::itemTypeHoldsPicture(cell->value(item::itemType).toLongLong()))
            continue;
        const bool typeChanges = cell->value(item::captionType).toLongLong() != wanted;
        const QString shown = cell->value(item::captionText).toString();
        const bool emptied = mode == BatchCaptionMode::KeepEmptyText && !shown.isEmpty();
        if (!typeChanges && !emptied)
            continue;
        // The text shown now becomes the typed one, or none.
        if (mode != BatchCaptionMode::Automatic)
            setCaptionText(emptied ? QString() : shown, at.page, at.row, at.column);
        if (typeChanges)
            setCaptionType(model::fromInt<model::CaptionType>(wanted), at.page, at.row, at.column);
        ++changed;
    }
    registerSnapshotChange(SnapshotKind::CaptionType, std::move(before));
    finishChange();
    return changed;
}

QString PageItemTypeChanges::batchCaptionsResultText(int changed)
{
    return changed > 0 ? tr("%n caption(s) changed", nullptr, changed) : tr("No captions changed");
}

void PageItemTypeChanges::skipSelectedCells()
{
    model::PageArray &pages = m_model.output().pageArray();
    const qint64 page = shownPage();
    const qint64 rows = pages.rowCount();
    const qint64 columns = pages.columnCount();
    std::vector<CellCopy> changed;
    for (qint64 row = 0; row < rows; ++row) {
        for (qint64 column = 0; column < columns; ++column) {
            if (!m_selection.itemIsHilited({page, int(row), int(column)}))
                continue;
            QVariantMap *cell = cellInGrid(pages, page, row, column);
            const qint64 type = cell ? cell->value(item::itemType).toLongLong() : -1;
            // A covered cell belongs to its neighbour's span.
            if (!cell || type == toInt(model::ItemType::CoveredBySpan))
                continue;
            changed.push_back({page, row, column, *cell});
            cell->insert(item::itemType, toInt(type == toInt(model::ItemType::Skipped) ? model::ItemType::EmptyAutoFlow
                                                                                       : model::ItemType::Skipped));
        }
    }
    if (changed.empty())
        return;
    m_model.globals().recordGlobalChange();
    m_model.undoStack().stack().push(new CellsChange(*this, pages, std::move(changed)));
    finishChange();
}

QList<GridCell> PageItemTypeChanges::cellsInScope(BatchScope scope) const
{
    const model::PageArray &pages = std::as_const(m_model.output()).pageArray();
    const qint64 pageCount = std::min(
        m_model.globals().getOutputValue().value(model::keys::output::numberOfPages).toLongLong(), pages.pageCount());
    const int rows = pages.rowCount();
    const int columns = pages.columnCount();
    const qint64 shown = shownPage();
    QList<GridCell> cells;
    for (qint64 page = 0; page < pageCount; ++page) {
        if (scope == BatchScope::ShownPage && page != shown)
            continue;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                cells.append({page, row, column});
    }
    return cells;
}

// --- the snapshot step ---

void PageItemTypeChanges::clearUndoStackForBatch()
{
    const QScopedValueRollback here(*m_releaseHere, true);
    m_model.undoStack().clear();
}

PageSnapshot PageItemTypeChanges::takeSnapshot() const
{
    return {m_model.output().inMemoryPageArray(), m_model.globals().getFolderFileListValue()};
}

void PageItemTypeChanges::registerSnapshotChange(SnapshotKind kind, PageSnapshot before)
{
    m_model.undoStack().stack().push(new SnapshotChange(*this, kind, std::move(before)));
}

void PageItemTypeChanges::restoreSnapshot(PageSnapshot snapshot)
{
    model::Globals &globals = m_model.globals();
    model::Output &output = m_model.output();
    output.setInMemoryPageArray(std::exchange(snapshot.pages, {}));
    if (globals.getOutputValue().value(model::keys::output::numberOfPages).toLongLong() != output.pageCount())
        output.pageArray().syncNumberOfPages();
    const int count = int(snapshot.fileList.size());
    globals.setFolderFileListValue(std::exchange(snapshot.fileList, {}));
    if (globals.getPicturesValue().value(model::keys::pictures::fileListCount) != QVariant(count))
        m_model.pictures().setGlobal(count, model::keys::pictures::fileListCount);
    m_model.pictures().initEnclosedFolderArray();
    globals.recordGlobalChange();
    finishChange();
}

void PageItemTypeChanges::finishChange()
{
    model::Globals &globals = m_model.globals();
    model::PageModelFlags &flags = globals.pageModelFlags();
    flags.fileListChanged = true;
    // The flow announces the list it rewrote; without a flow the views reload here.
    if (!m_model.output().updatePreviewNow())
        globals.events().announcePictureList(model::ListChange::Entries);
    globals.events().announcePages(model::PageChange::Items);
    const bool suppressed = std::exchange(flags.suppressPreviewUpdate, true);
    m_selection.syncPictureListSelections();
    flags.suppressPreviewUpdate = suppressed;
}

} // namespace vellora::workspace
