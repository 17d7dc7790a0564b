#pragma once

#include "model/ModelEvents.h"
#include "model/SharedInstance.h"

#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QScopedValueRollback>
#include <QSizeF>
#include <QVariantList>
#include <optional>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

// Between the widget that shows the page and the page itself: the page is drawn
// scaled to fit the view whole, proportions kept, and centred along the side it does
// not fill. Page points and view points both have their origin at the top-left corner,
// y downward. The overlay, the marquee, placement and the click use this one mapping.
struct PreviewMapping
{
    double offsetX = 0; // view point where the page's left edge lies
    double offsetY = 0; // view point where the page's top edge lies
    double scale = 1;   // page points per view point

    // The identity for an empty page or view.
    static PreviewMapping forSizes(const QSizeF &pageSize, const QSizeF &viewSize);

    QPointF viewToPage(const QPointF &viewPoint) const;
    QPointF pageToView(const QPointF &pagePoint) const;
    QRectF viewToPage(const QRectF &viewRect) const;
    QRectF pageToView(const QRectF &pageRect) const;
    QPainterPath pageToView(const QPainterPath &pagePath) const;
};

// One grid cell of one page: 0-based page, row (0 at the top) and column (0 at the left).
struct GridCell
{
    qint64 page = -1;
    int row = -1;
    int column = -1;

    friend bool operator==(const GridCell &, const GridCell &) = default;
};

// A cell's outlines on the page as drawn: the frame's shape turned by the frame angle,
// and its caption box turned the same way (empty with captions off).
struct CellOutlines
{
    QPainterPath frame;
    QPainterPath caption;
};

// The frames selected in the preview: one ordered selection for the whole document
// (the output's item selection; entries of several pages may coexist, none twice),
// edited by clicks, the marquee, select all / none and the picture list's selection;
// and the two-way sync between selected frames and selected picture-list rows.
//
// Every change of the selection ends with the model's pagesChanged(ItemSelection),
// which the overlay and the inspector follow. Single-frame commands act through
// singleTarget(), never through the selection's first entry alone: after a list
// selection that entry may lie on a page that is not shown.
//
// Hosting: one instance, made by the composition root; the preview panel and the
// inspector reach it there (or through instance()).
//
// Main thread only. No widgets.
class FrameSelection final : public QObject, public model::SharedInstance<FrameSelection>
{
    Q_OBJECT

public:
    explicit FrameSelection(model::ModelRoot &model, QObject *parent = nullptr);
    ~FrameSelection() override;

    // --- the ordered selection ----------------------------------------------------

    // The entries in the order they were selected.
    QList<GridCell> cells() const;
    // The entries on one page, in selection order.
    QList<GridCell> cellsOnPage(qint64 page) const;
    // Appends the cell (no test for a duplicate: the callers test first).
    void addEntry(const GridCell &cell);
    bool itemIsHilited(const GridCell &cell) const;
    // Index of the first matching entry; -1 when none.
    qsizetype indexOf(const GridCell &cell) const;
    // The page's first selected cell in row-major order as (x = column, y = row);
    // (-1, -1) when none.
    QPoint firstHilitedItemForPage(qint64 page) const;
    // Among the page's entries, the one with the smallest / largest row-major index;
    // (page, 0, 0) when the page has none.
    GridCell gridLocationOfFirstItemForPage(qint64 page) const;
    GridCell gridLocationOfLastItemForPage(qint64 page) const;
    // Empties the selection (no announcement; the callers announce once they are done).
    void removeAllItemSelectionEntries();
    // Exactly one entry, whatever its page and type.
    bool isSingleImageSelection() const;
    // Empties the undo stack.
    void clearUndoStack();

    // The only selected frame on the page shown; none when zero or several are
    // selected there. Single-frame commands are enabled by it and write only to it.
    std::optional<GridCell> singleTarget() const;

    // --- geometry of the shown page -----------------------------------------------

    // The page's cells hit at a page point: rows from the top, columns from the left;
    // covered cells (type 3) never; a frame's outline (its shape, not turned) first,
    // then its caption box when captions are on; the first hit wins.
    std::optional<GridCell> findSelectionAtPoint(const QPointF &pagePoint, qint64 page) const;
    // The cell's outlines as drawn, in page points; empty paths for a cell that does not exist.
    CellOutlines outlinesOf(const GridCell &cell) const;

    // --- selection commands (each announces the change) ---------------------------

    // A click on the shown page at a page point. Ctrl toggles the hit cell (other
    // entries stay), Shift selects a range in row-major order from the page's first
    // selected cell (or to its last one when the click lies before it), a plain click
    // selects the hit cell alone, a miss selects nothing. Every click empties the undo
    // stack; the picture list then follows.
    void mouseDownOnPreview(const QPointF &pagePoint, Qt::KeyboardModifiers modifiers);
    // The Shift range on `page` ending at `cell` (types 0, 1, 2 and 4 only); entries of
    // other pages are dropped.
    void updatedSelectionAfterShiftClick(const GridCell &cell);
    // Every cell of the shown page of type 0, 2 or 4.
    void selectAllFramesOnCurrentPage();
    // Nothing selected.
    void selectNone();
    // The cells of the shown page (types 0, 2 and 4) whose turned frame's bounding box
    // meets the page rectangle; a caption touched alone selects nothing, and an empty
    // rectangle nothing at all. The undo stack is kept only for a single frame.
    void selectCellsInPageRect(const QRectF &pageRect);
    // The cell alone; nothing selected when it is not a selectable cell (types 0, 2, 4).
    void selectOne(const GridCell &cell);

    // --- sync with the picture list -----------------------------------------------

    // Frames -> list rows: the rows of the selected auto-flow pictures (type 0), in
    // selection order; embedded, skipped and empty cells select no row.
    void syncPictureListSelections();
    // List rows -> frames: the auto-flow cells of the selected rows. When none lies on
    // the page shown, the preview turns to the page of the lowest selected row that has
    // a frame (always so with several pages selected).
    void syncSelectionArray();
    // Raised while frames push their rows into the list; the list's announcement of
    // that change is not taken back.
    bool listSelectionSyncing() const { return m_listSelectionSyncing; }
    // Raised until the answer goes, for a command that selects, removes or inserts list
    // rows itself.
    [[nodiscard]] QScopedValueRollback<bool> holdListSelectionSyncing()
    {
        return QScopedValueRollback<bool>(m_listSelectionSyncing, true);
    }

Q_SIGNALS:
    // The single target may differ (the inspector and single-frame commands follow).
    void selectionChanged();

private:
    void onPictureListChanged(model::ListChanges changes);
    void onPagesChanged(model::PageChanges changes);
    // After a change: the list follows (preview refreshes held back), the undo stack is
    // kept only for a single frame, and the change is announced.
    void finishSelectionChange(bool syncList);
    void announceSelection();
    qint64 shownPage() const;
    int itemTypeOf(const GridCell &cell) const;
    void turnToPage(qint64 page);

    model::ModelRoot &m_model;
    bool m_listSelectionSyncing = false;
    bool m_announcing = false;
};

} // namespace vellora::workspace
