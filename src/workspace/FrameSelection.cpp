/*
 * Keeps the selected frames as page, row and column entries stored in the model's output, and
 * finds which frames lie under a point or a rectangle of the shown page. A command replaces the
 * stored entries and then goes through finishSelectionChange, which passes the matching rows to
 * the picture list, empties the undo stack unless exactly one entry is left, and announces the
 * change. In the other direction, a selection change in the picture list arrives as a model event
 * and rebuilds the entries from the cells that show those rows. Both directions use the same
 * events, so two flags mark announcements made here and keep them from coming back as foreign
 * changes. Cell types and rectangles are looked up in the page array when needed and are not kept
 * here.
 */
#include "workspace/FrameSelection.h"

#include "model/ModelRoot.h"
#include "model/PageModel.h"
#include "model/VariantAccess.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/PageKeys.h"
#include "platform/RectString.h"
#include "render/FrameGeometry.h"

#include <QScopedValueRollback>
#include <QTransform>
#include <algorithm>
#include <utility>
#include <vector>

namespace vellora::workspace {
namespace {

namespace sel = model::keys::selection;
namespace item = model::keys::pageItem;
using model::ItemType;

// Counterpart of cellOf: both must use the same three keys, or a stored entry no longer compares
// equal to its cell.
QVariant entryOf(const GridCell &cell)
{
    return QVariantMap{{sel::pageIndex, cell.page}, {sel::rowIndex, cell.row}, {sel::columnIndex, cell.column}};
}

// An entry that is no map, or lacks a key, yields -1 in the places concerned. Such a cell equals
// no real one, yet it still counts as an entry where the size of the array is tested.
GridCell cellOf(const QVariant &entry)
{
    const QVariantMap *map = model::constMapIn(entry);
    if (!map)
        return {};
    return {map->value(sel::pageIndex, -1).toLongLong(), map->value(sel::rowIndex, -1).toInt(),
            map->value(sel::columnIndex, -1).toInt()};
}

// Compares plain integers, so a value outside the enum, such as the -1 itemTypeOf gives for a
// missing cell, simply matches nothing.
bool isType(int type, std::initializer_list<ItemType> types)
{
    return std::any_of(types.begin(), types.end(), [type](ItemType t) { return int(t) == type; });
}

// Selectable by the marquee, select all and select one: not skipped, not covered.
bool isFrameSelectable(int type)
{
    return isType(type, {ItemType::AutoFlowPicture, ItemType::EmptyAutoFlow, ItemType::Embedded});
}

// The auto-flow cells (type 0) showing the list rows (ascending), row by row, each row's
// cells page by page in row-major order. One pass over the cells, their keys made once.
QList<GridCell> autoFlowCellsOfRows(const model::Output &output, const QList<int> &rows)
{
    if (rows.isEmpty())
        return {};
    const int columnCount = output.columnCount();
    // The last row sizes the flag table, so the rows must be ascending and not negative. Rows 2
    // and 5 give six flags with numbers 2 and 5 set, and each cell is then tested by one lookup
    // instead of a search.
    const int maxRow = rows.last();
    std::vector<bool> selected(size_t(maxRow) + 1, false);
    for (int row : rows)
        selected[size_t(row)] = true;
    // The keys are built in row-major order because the position in this list is turned back into
    // row and column below: with 3 columns, key 7 is row 2, column 1.
    QStringList cellKeys;
    for (int row = 0; row < output.rowCount(); ++row)
        for (int column = 0; column < columnCount; ++column)
            cellKeys.append(model::pageItemKey(row, column));

    std::vector<std::pair<int, GridCell>> found;
    const QVariantList &pages = output.inMemoryPageArray();
    for (qint64 page = 0; page < pages.size(); ++page) {
        const QVariantMap *pageMap = model::constMapIn(pages.at(page));
        // A page that is no map ends the loop at once; its number is still counted, so the cells
        // of later pages keep their right page.
        for (qsizetype k = 0; pageMap && k < cellKeys.size(); ++k) {
            const auto it = pageMap->constFind(cellKeys.at(k));
            const QVariantMap *cell = it == pageMap->cend() ? nullptr : model::constMapIn(it.value());
            // A missing cell, another type or an absent picture index all become -1, which the
            // range test below rejects before the flag table is read.
            const int index = cell && cell->value(item::itemType).toInt() == int(ItemType::AutoFlowPicture)
                                  ? cell->value(item::pictureIndex, -1).toInt()
                                  : -1;
            if (index >= 0 && index <= maxRow && selected[size_t(index)])
                found.emplace_back(index, GridCell{page, int(k / columnCount), int(k % columnCount)});
        }
    }
    // Cells were collected page by page, and a stable sort keeps that order among cells of the
    // same row. The first cell is therefore the earliest one of the lowest row found, which
    // syncSelectionArray uses to choose a page to turn to.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<GridCell> cells;
    cells.reserve(qsizetype(found.size()));
    for (const auto &entry : found)
        cells.append(entry.second);
    return cells;
}

} // namespace

// --- PreviewMapping ---------------------------------------------------------------

PreviewMapping PreviewMapping::forSizes(const QSizeF &pageSize, const QSizeF &viewSize)
{
    const double iw = pageSize.width(), ih = pageSize.height();
    const double bw = viewSize.width(), bh = viewSize.height();
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones; the identity returned keeps scale at 1, so later divisions by it are harmless.
    if (!(iw > 0) || !(ih > 0) || !(bw > 0) || !(bh > 0))
        return {};
    // Fit the whole page: the side that would overflow sets the scale. (Choosing by the
    // page's own orientation alone would let a portrait page overflow a narrow view.)
    PreviewMapping mapping;
    // A page of 600 x 800 in a view of 300 x 300 gives max(2, 2.667) = 2.667. The page is then 225
    // wide and 300 high in the view, so offsetX is 37.5 and offsetY is 0.
    mapping.scale = std::max(iw / bw, ih / bh);
    mapping.offsetX = (bw - iw / mapping.scale) * 0.5;
    mapping.offsetY = (bh - ih / mapping.scale) * 0.5;
    return mapping;
}

// The result is not clamped: a view point in the margin beside the page gives a page coordinate
// below 0 or beyond the page size.
QPointF PreviewMapping::viewToPage(const QPointF &viewPoint) const
{
    return {(viewPoint.x() - offsetX) * scale, (viewPoint.y() - offsetY) * scale};
}

QPointF PreviewMapping::pageToView(const QPointF &pagePoint) const
{
    return {pagePoint.x() / scale + offsetX, pagePoint.y() / scale + offsetY};
}

// Mapping two corners is enough because the mapping only moves and scales. A rectangle dragged
// backwards keeps its negative width or height; selectCellsInPageRect normalizes it.
QRectF PreviewMapping::viewToPage(const QRectF &viewRect) const
{
    return QRectF(viewToPage(viewRect.topLeft()), viewToPage(viewRect.bottomRight()));
}

QRectF PreviewMapping::pageToView(const QRectF &pageRect) const
{
    return QRectF(pageToView(pageRect.topLeft()), pageToView(pageRect.bottomRight()));
}

QPainterPath PreviewMapping::pageToView(const QPainterPath &pagePath) const
{
    // QTransform applies the operation added last to the points first, so they are scaled and then
    // moved, the same as pagePoint / scale + offset. Swapping the two calls would scale the
    // offsets as well.
    QTransform transform;
    transform.translate(offsetX, offsetY);
    transform.scale(1.0 / scale, 1.0 / scale);
    return transform.map(pagePath);
}

// --- FrameSelection ---------------------------------------------------------------

FrameSelection::FrameSelection(model::ModelRoot &model, QObject *parent) : QObject(parent), m_model(model)
{
    // The two guard flags are up only while an announcement runs, so they work because these
    // connections call the slots directly, within the announcing call.
    model::ModelEvents &events = m_model.globals().events();
    connect(&events, &model::ModelEvents::pictureListChanged, this, &FrameSelection::onPictureListChanged);
    connect(&events, &model::ModelEvents::pagesChanged, this, &FrameSelection::onPagesChanged);
}

FrameSelection::~FrameSelection() = default;

QList<GridCell> FrameSelection::cells() const
{
    QList<GridCell> result;
    const QVariantList &entries = m_model.output().itemSelectionArray();
    result.reserve(entries.size());
    for (const QVariant &entry : entries)
        result.append(cellOf(entry));
    return result;
}

QList<GridCell> FrameSelection::cellsOnPage(qint64 page) const
{
    QList<GridCell> result;
    for (const QVariant &entry : m_model.output().itemSelectionArray()) {
        const GridCell cell = cellOf(entry);
        if (cell.page == page)
            result.append(cell);
    }
    return result;
}

// Works on a copy of the list and stores it whole. Nothing is announced and the picture list is
// not told, so a caller has to finish with finishSelectionChange.
void FrameSelection::addEntry(const GridCell &cell)
{
    QVariantList entries = m_model.output().itemSelectionArray();
    entries.append(entryOf(cell));
    m_model.output().setItemSelectionArray(entries);
}

bool FrameSelection::itemIsHilited(const GridCell &cell) const
{
    return indexOf(cell) >= 0;
}

// Entries are turned into cells before comparing, so the number type held in the stored variants
// does not matter.
qsizetype FrameSelection::indexOf(const GridCell &cell) const
{
    const QVariantList &entries = m_model.output().itemSelectionArray();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (cellOf(entries.at(i)) == cell)
            return i;
    return -1;
}

QPoint FrameSelection::firstHilitedItemForPage(qint64 page) const
{
    const GridCell first = gridLocationOfFirstItemForPage(page);
    // The lookup falls back to cell (0, 0) when the page has no entry, so the cell is checked
    // against the selection to tell a real first cell from that placeholder.
    return itemIsHilited(first) ? QPoint(first.column, first.row) : QPoint(-1, -1);
}

GridCell FrameSelection::gridLocationOfFirstItemForPage(qint64 page) const
{
    const qint64 columns = std::max(1, m_model.output().columnCount());
    const QList<GridCell> onPage = cellsOnPage(page);
    // Orders cells by reading position, whatever the order of selection: with 3 columns, row 0
    // column 2 is 2 and comes before row 1 column 0, which is 3. The 64-bit column count makes the
    // product 64-bit too.
    const auto rowMajor = [columns](const GridCell &a, const GridCell &b) {
        return a.row * columns + a.column < b.row * columns + b.column;
    };
    const auto it = std::min_element(onPage.begin(), onPage.end(), rowMajor);
    return it == onPage.end() ? GridCell{page, 0, 0} : *it;
}

GridCell FrameSelection::gridLocationOfLastItemForPage(qint64 page) const
{
    const qint64 columns = std::max(1, m_model.output().columnCount());
    const QList<GridCell> onPage = cellsOnPage(page);
    const auto rowMajor = [columns](const GridCell &a, const GridCell &b) {
        return a.row * columns + a.column < b.row * columns + b.column;
    };
    const auto it = std::max_element(onPage.begin(), onPage.end(), rowMajor);
    return it == onPage.end() ? GridCell{page, 0, 0} : *it;
}

void FrameSelection::removeAllItemSelectionEntries()
{
    m_model.output().createItemSelectionArray();
}

bool FrameSelection::isSingleImageSelection() const
{
    return m_model.output().itemSelectionArray().size() == 1;
}

void FrameSelection::clearUndoStack()
{
    m_model.undoStack().clear();
}

// Entries on other pages do not count here, unlike in isSingleImageSelection: one entry on the
// shown page and two elsewhere still give a target.
std::optional<GridCell> FrameSelection::singleTarget() const
{
    const qint64 page = shownPage();
    if (page < 0)
        return std::nullopt;
    const QList<GridCell> onPage = cellsOnPage(page);
    if (onPage.size() != 1)
        return std::nullopt;
    return onPage.first();
}

qint64 FrameSelection::shownPage() const
{
    const model::Output &output = m_model.output();
    // With several pages selected a notice stands in place of a page.
    if (output.numberOfSelectedPages() > 1)
        return -1;
    // The preview number is 1-based and the result 0-based. Number 0, or one past the last page,
    // gives -1, which callers treat as no page.
    const qint64 page = output.previewPageNumber() - 1;
    return page >= 0 && page < output.pageCount() ? page : -1;
}

int FrameSelection::itemTypeOf(const GridCell &cell) const
{
    const QVariantMap *found = m_model.output().pageArray().pageItem(cell.page, cell.row, cell.column);
    // The default of -1 matters: without it a cell lacking a type would read as 0 and pass for an
    // auto-flow picture.
    return found ? found->value(item::itemType, -1).toInt() : -1;
}

// --- geometry -----------------------------------------------------------------------

std::optional<GridCell> FrameSelection::findSelectionAtPoint(const QPointF &pagePoint, qint64 page) const
{
    const model::Output &output = m_model.output();
    const int rows = output.rowCount();
    const int columns = output.columnCount();
    if (rows < 1 || columns < 1)
        return std::nullopt;
    // Document and caption settings are the same for the whole page, so they are read once ahead
    // of the loops.
    const model::Globals &globals = m_model.globals();
    const render::FrameSettings frames = render::FrameSettings::fromDocument(globals.getDocumentValue());
    const bool captionsOn = globals.getCaptionsValue().value(model::keys::captions::addCaptions).toBool();
    const render::CaptionBoxSettings captions = render::CaptionBoxSettings::fromCaptions(globals.getCaptionsValue());
    const model::PageArray &pages = output.pageArray();

    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QVariantMap *cell = pages.pageItem(page, row, column);
            if (!cell || cell->value(item::itemType).toInt() == int(ItemType::CoveredBySpan))
                continue;
            const QRectF frame = platform::rectFromString(cell->value(item::pictureBoxRect).toString());
            // The outline as laid out, not turned: what the user aims at is the frame's place.
            if (render::bezierPathWithShape(frames.shape, frame, frames.cornerRadius).contains(pagePoint))
                return GridCell{page, row, column};
            // The caption is tested before moving to the next cell, so where a caption overlaps
            // the frame of a later cell, the earlier cell wins.
            if (captionsOn) {
                const int angle = cell->value(item::pictureBoxAngle).toInt();
                if (render::textBoxRectForCaption(frame, angle, captions).contains(pagePoint))
                    return GridCell{page, row, column};
            }
        }
    }
    return std::nullopt;
}

// Unlike the hit test, this turns both shapes by the frame angle, and it does not leave out
// covered cells; callers that care about the type test it themselves.
CellOutlines FrameSelection::outlinesOf(const GridCell &cell) const
{
    const QVariantMap *found = m_model.output().pageArray().pageItem(cell.page, cell.row, cell.column);
    if (!found)
        return {};
    const model::Globals &globals = m_model.globals();
    const render::FrameSettings frames = render::FrameSettings::fromDocument(globals.getDocumentValue());
    const QRectF frame = platform::rectFromString(found->value(item::pictureBoxRect).toString());
    const int angle = found->value(item::pictureBoxAngle).toInt();
    CellOutlines outlines;
    outlines.frame =
        render::rotatePath(render::bezierPathWithShape(frames.shape, frame, frames.cornerRadius), angle, frame);
    if (globals.getCaptionsValue().value(model::keys::captions::addCaptions).toBool()) {
        const QRectF box = render::textBoxRectForCaption(
            frame, angle, render::CaptionBoxSettings::fromCaptions(globals.getCaptionsValue()));
        // The caption turns about its own centre, as the text is drawn.
        outlines.caption =
            render::rotatePath(render::bezierPathWithShape(model::PictureShapeType::Rectangle, box, 0), angle, box);
    }
    return outlines;
}

// --- commands -----------------------------------------------------------------------

void FrameSelection::mouseDownOnPreview(const QPointF &pagePoint, Qt::KeyboardModifiers modifiers)
{
    const qint64 page = shownPage();
    const std::optional<GridCell> hit = page < 0 ? std::nullopt : findSelectionAtPoint(pagePoint, page);
    clearUndoStack();
    // Ctrl is tested first, so Ctrl and Shift together toggle the cell. With either key, a click
    // that hits nothing falls through to the last branch and empties the selection.
    if (hit && modifiers.testFlag(Qt::ControlModifier)) {
        const qsizetype index = indexOf(*hit);
        if (index >= 0) {
            QVariantList entries = m_model.output().itemSelectionArray();
            entries.removeAt(index);
            m_model.output().setItemSelectionArray(entries);
        } else {
            addEntry(*hit);
        }
    } else if (hit && modifiers.testFlag(Qt::ShiftModifier)) {
        updatedSelectionAfterShiftClick(*hit);
        // The range command has already synced and announced; going on would do both a second
        // time.
        return;
    } else {
        removeAllItemSelectionEntries();
        if (hit)
            addEntry(*hit);
    }
    finishSelectionChange(true);
}

void FrameSelection::updatedSelectionAfterShiftClick(const GridCell &cell)
{
    const model::Output &output = m_model.output();
    const qint64 rows = output.rowCount();
    const qint64 columns = output.columnCount();
    if (columns < 1)
        return;
    // Both ends must be read before the entries are emptied below, or they would fall back to cell
    // (0, 0). That fallback does apply when the page had no entry, and the range then runs from
    // the first cell to the clicked one.
    const GridCell firstCell = gridLocationOfFirstItemForPage(cell.page);
    const GridCell lastCell = gridLocationOfLastItemForPage(cell.page);
    const qint64 clicked = cell.row * columns + cell.column;
    const qint64 first = firstCell.row * columns + firstCell.column;
    const qint64 last = lastCell.row * columns + lastCell.column;

    clearUndoStack();
    removeAllItemSelectionEntries();
    // With cells 4 to 7 selected, a click on 2 gives 2 to 7, while a click on 5 gives 4 to 5 and
    // drops the rest. The first selected cell is the anchor unless the click lies before it.
    const qint64 start = std::min(clicked, first);
    const qint64 end = clicked < first ? last : clicked;
    QVariantList entries;
    for (qint64 k = start; k <= end; ++k) {
        const GridCell candidate{cell.page, int(k / columns), int(k % columns)};
        // The range follows reading order through whole rows, not a rectangle. Covered and missing
        // cells inside it are passed over, while skipped cells are taken, which isFrameSelectable
        // would refuse.
        if (candidate.row < rows
            && isType(itemTypeOf(candidate),
                      {ItemType::AutoFlowPicture, ItemType::Skipped, ItemType::EmptyAutoFlow, ItemType::Embedded}))
            entries.append(entryOf(candidate));
    }
    m_model.output().setItemSelectionArray(entries);
    finishSelectionChange(true);
}

void FrameSelection::selectAllFramesOnCurrentPage()
{
    removeAllItemSelectionEntries();
    // Emptied here as well because finishSelectionChange keeps the stack when exactly one frame
    // ends up selected.
    clearUndoStack();
    const qint64 page = shownPage();
    const model::Output &output = m_model.output();
    QVariantList entries;
    for (int row = 0; page >= 0 && row < output.rowCount(); ++row)
        for (int column = 0; column < output.columnCount(); ++column)
            if (isFrameSelectable(itemTypeOf({page, row, column})))
                entries.append(entryOf({page, row, column}));
    m_model.output().setItemSelectionArray(entries);
    finishSelectionChange(true);
}

void FrameSelection::selectNone()
{
    removeAllItemSelectionEntries();
    clearUndoStack();
    finishSelectionChange(true);
}

void FrameSelection::selectCellsInPageRect(const QRectF &pageRect)
{
    removeAllItemSelectionEntries();
    const qint64 page = shownPage();
    const model::Output &output = m_model.output();
    // A drag up or to the left gives negative sizes; normalizing makes it select the same frames
    // as the opposite drag, and leaves only a truly empty marquee to fail the size test.
    const QRectF marquee = pageRect.normalized();
    QVariantList entries;
    if (page >= 0 && marquee.width() > 0 && marquee.height() > 0) {
        for (int row = 0; row < output.rowCount(); ++row) {
            for (int column = 0; column < output.columnCount(); ++column) {
                const GridCell cell{page, row, column};
                // QRectF counts rectangles that merely share an edge as not intersecting, so the
                // marquee must overlap the bounding box. For a turned or rounded frame that box
                // also includes corners outside the visible shape.
                if (isFrameSelectable(itemTypeOf(cell)) && outlinesOf(cell).frame.boundingRect().intersects(marquee))
                    entries.append(entryOf(cell));
            }
        }
    }
    m_model.output().setItemSelectionArray(entries);
    finishSelectionChange(true);
}

// The cell may lie on any page, and the preview is not turned to it. The old selection is gone
// even when the new cell is refused.
void FrameSelection::selectOne(const GridCell &cell)
{
    removeAllItemSelectionEntries();
    if (isFrameSelectable(itemTypeOf(cell)))
        addEntry(cell);
    finishSelectionChange(true);
}

void FrameSelection::finishSelectionChange(bool syncList)
{
    if (syncList) {
        bool &suppress = m_model.globals().pageModelFlags().suppressPreviewUpdate;
        // Storing the rows announces a list change, and the flag is up for just that time. The
        // rollback puts back the previous value, so a caller that had already raised it is not
        // undone.
        const QScopedValueRollback held(suppress, true);
        syncPictureListSelections();
    }
    // Zero entries empty the stack as well as several, since the test is for exactly one.
    if (!isSingleImageSelection())
        clearUndoStack();
    announceSelection();
}

void FrameSelection::announceSelection()
{
    {
        // The announcement also reaches onPagesChanged, which would take it for a foreign one and
        // empty the selection just made. The block ends before the signal below, so a page change
        // announced by one of its receivers is handled normally.
        const QScopedValueRollback announcing(m_announcing, true);
        m_model.globals().events().announcePages(model::PageChange::ItemSelection);
    }
    Q_EMIT selectionChanged();
}

// --- sync with the picture list -------------------------------------------------------

void FrameSelection::syncPictureListSelections()
{
    const model::PageArray &pages = m_model.output().pageArray();
    QList<int> rows;
    for (const QVariant &entry : m_model.output().itemSelectionArray()) {
        const GridCell cell = cellOf(entry);
        const QVariantMap *found = pages.pageItem(cell.page, cell.row, cell.column);
        if (!found || found->value(item::itemType).toInt() != int(ItemType::AutoFlowPicture))
            continue;
        const int row = found->value(item::pictureIndex, -1).toInt();
        // Several selected cells may show the same picture; its row is stored once, at the place
        // of the first of them.
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    // Has to stay up through the announcement. Otherwise onPictureListChanged would rebuild the
    // selection from the rows and lose selected frames that have none, such as embedded or empty
    // ones. An empty row list is stored too and clears the list's selection.
    const QScopedValueRollback syncing(m_listSelectionSyncing, true);
    m_model.pictures().storeSelectionFlags(rows);
    m_model.globals().events().announcePictureList(model::ListChange::Selection);
}

// The entries are replaced, not merged, so embedded or empty frames selected before are dropped.
// Rows without a frame add nothing, and if no row has one the selection becomes empty and the page
// stays.
void FrameSelection::syncSelectionArray()
{
    const QList<GridCell> found = autoFlowCellsOfRows(m_model.output(), m_model.pictures().restoreListRowSelections());
    const qint64 shown = shownPage();
    QVariantList entries;
    entries.reserve(found.size());
    bool onShownPage = false;
    for (const GridCell &cell : found) {
        entries.append(entryOf(cell));
        // With no single page shown, shown is -1 and equals no cell's page, so any cell found
        // makes the preview turn.
        onShownPage = onShownPage || cell.page == shown;
    }
    m_model.output().setItemSelectionArray(entries);
    if (!found.isEmpty() && !onShownPage)
        turnToPage(found.first().page);
    announceSelection();
}

// Takes a 0-based page: page 4 becomes preview number 5, while the page selection keeps 4. The
// updating flag covers the selection of the page and is restored before the preview is refreshed.
void FrameSelection::turnToPage(qint64 page)
{
    model::Output &output = m_model.output();
    output.setPreviewPageNumber(int(page + 1));
    {
        bool &updating = m_model.globals().pageModelFlags().pagesUpdating;
        const QScopedValueRollback held(updating, true);
        output.pageArray().selectPages({int(page)});
    }
    output.updatePreviewNow();
}

void FrameSelection::onPictureListChanged(model::ListChanges changes)
{
    // Changes of the list without the selection flag are ignored, and so are those announced while
    // a command here, or a holder of holdListSelectionSyncing, has the guard raised.
    if (changes & model::ListChange::Selection && !m_listSelectionSyncing)
        syncSelectionArray();
}

void FrameSelection::onPagesChanged(model::PageChanges changes)
{
    if (!(changes & model::PageChange::ItemSelection) || m_announcing)
        return;
    // Others announce that the frames the selection named may be gone.
    removeAllItemSelectionEntries();
    if (changes & model::PageChange::Selection && !m_model.pictures().restoreListRowSelections().isEmpty()) {
        // Another page is shown: the list's rows of the frames left behind are let go too.
        bool &suppress = m_model.globals().pageModelFlags().suppressPreviewUpdate;
        // The entries were emptied above, so this sync stores an empty row list. In the other
        // order it would select the rows of the old frames again. Preview updates are held back as
        // in finishSelectionChange.
        const QScopedValueRollback held(suppress, true);
        syncPictureListSelections();
    }
    // Just the signal is sent: the model's page event is the one being handled, and its other
    // receivers get it anyway.
    Q_EMIT selectionChanged();
}

} // namespace vellora::workspace
