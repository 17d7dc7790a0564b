// The frame selection: the view <-> page mapping, the hit test, the click rules, the
// marquee, the single target, the sync with the picture list, and cell lookups that
// stay inside the grid.
#include "support/ModelEventLog.h"
#include "support/ModelFixture.h"

#include "model/FileListEntry.h"
#include "model/PageModel.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "platform/RectString.h"
#include "workspace/FrameSelection.h"

#include <QUndoCommand>

namespace vellora::workspace {
// Readable failures.
void PrintTo(const GridCell &cell, std::ostream *out)
{
    *out << "(p" << cell.page << " r" << cell.row << " c" << cell.column << ")";
}
} // namespace vellora::workspace

namespace vellora::testing {
namespace {

using model::ItemType;
using workspace::FrameSelection;
using workspace::GridCell;
using workspace::PreviewMapping;
namespace item = model::keys::pageItem;

// Frames are square, so the tests can shift or halve them the same way in both directions.
constexpr double kCell = 100;  // frame side
// Leaves 150 - 100 = 50 points between frames. A 45-point caption fits into that gap, so in the
// plain grid a caption never reaches the frame below; tests that want an overlap move a frame on
// purpose.
constexpr double kPitch = 150; // frame to frame: room for a caption below

// Frame of a cell in a plain grid: 100 × 100 at (50 + 150·column, 50 + 150·row).
QRectF gridFrame(int row, int column)
{
    // Row comes first in the arguments but drives y: cell (1, 2) lies at x = 50 + 300 = 350 and y
    // = 50 + 150 = 200.
    return {50 + kPitch * column, 50 + kPitch * row, kCell, kCell};
}
QPointF centreOf(int row, int column)
{
    return gridFrame(row, column).center();
}

class FrameSelectionTest : public ModelTest
{
protected:
    // Captions start switched off, so a hit in these tests comes from a frame unless the test
    // turns captions on itself.
    void SetUp() override
    {
        ModelTest::SetUp();
        m_selection = std::make_unique<FrameSelection>(model());
        setCaptions(false);
    }
    // The selection was built on the model, so it is destroyed while the model still exists.
    void TearDown() override
    {
        m_selection.reset();
        ModelTest::TearDown();
    }

    // `pages` pages of a rows × columns grid of auto-flow cells, every frame where
    // gridFrame() puts it; cell (p, r, c) shows list picture p·rows·columns + r·columns + c.
    void makePages(int pages, int rows, int columns)
    {
        // The row and column counts must match the cells created below, as lookups treat any cell
        // outside these counts as absent.
        globals().getDocumentValue().insert(model::keys::document::rowCount, rows);
        globals().getDocumentValue().insert(model::keys::document::columnCount, columns);
        QVariantList array;
        QVariantList list;
        for (int p = 0; p < pages; ++p) {
            QVariantMap page = model::makeRegularPageInfo();
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    QVariantMap cell = model::newPageItem();
                    // Pictures are numbered through all pages in row order. With 2 × 3 cells, page
                    // 1, row 1, column 2 gives (1 · 2 + 1) · 3 + 2 = 11.
                    const int picture = (p * rows + r) * columns + c;
                    cell.insert(item::itemType, int(ItemType::AutoFlowPicture));
                    cell.insert(item::pictureIndex, picture);
                    cell.insert(item::pictureBoxRect, platform::stringFromRect(gridFrame(r, c)));
                    page.insert(model::pageItemKey(r, c), cell);
                    list.append(model::fileListEntry::create(QStringLiteral("/pictures/%1.jpg").arg(picture)));
                }
            }
            array.append(page);
        }
        output().setInMemoryPageArray(array);
        globals().setFolderFileListValue(list);
        // The count is stored apart from the list and has to be kept equal to its size by hand.
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        showPage(0);
    }
    // Takes a page index from 0, while the preview number counts from 1. All page flags are
    // cleared first because a page counts as shown only while it is the one selected page.
    void showPage(qint64 page)
    {
        output().setPreviewPageNumber(int(page + 1));
        output().removeAllPageInfoSelectedFlag();
        output().setPageInfoSelectedFlag(true, page);
    }
    // Without a frame argument the cell keeps its old rectangle and only its type changes. That is
    // how a test leaves a stale rectangle in a covered cell.
    void setCell(const GridCell &cell, ItemType type, const QRectF &frame = {})
    {
        output().setPageItemObject(int(type), item::itemType, cell.page, cell.row, cell.column);
        if (!frame.isNull())
            output().setPageItemObject(platform::stringFromRect(frame), item::pictureBoxRect, cell.page, cell.row,
                                       cell.column);
    }
    void setCaptions(bool on) { globals().getCaptionsValue().insert(model::keys::captions::addCaptions, on); }
    // Fills the selection directly, past the click rules, and keeps the order given. That allows
    // states a click would not leave behind, such as entries in reverse order or on several pages.
    void select(const QList<GridCell> &cells)
    {
        selection().removeAllItemSelectionEntries();
        for (const GridCell &cell : cells)
            selection().addEntry(cell);
    }
    QList<int> flaggedRows() { return pictures().restoreListRowSelections(); }
    // A bare step that changes nothing; tests push it to see whether an action on the selection
    // clears the undo stack.
    void pushUndoStep() { undoStack().push(new QUndoCommand(QStringLiteral("Item Change"))); }

    FrameSelection &selection() { return *m_selection; }

private:
    std::unique_ptr<FrameSelection> m_selection;
};

// --- mapping ------------------------------------------------------------------------

TEST(PreviewMappingTest, FitsThePageWholeAndCentredAndMapsBothWays)
{
    struct Case
    {
        const char *name;
        QSizeF page;
        QSizeF view;
        double scale;
        QPointF offset;
    };
    // The scale is page units per view unit, the larger of the two ratios. For a 600 × 800 page in
    // a 1000 × 400 view, 800/400 = 2 beats 600/1000, the page is drawn 300 × 400, and (1000 - 300)
    // / 2 = 350 is left on each side.
    const Case cases[] = {
        {"portrait in a wider view", {600, 800}, {1000, 400}, 2.0, {350, 0}},
        {"portrait in a narrower view", {600, 800}, {300, 1000}, 2.0, {0, 300}},
        {"landscape in a wider view", {800, 600}, {1000, 300}, 2.0, {300, 0}},
        {"landscape in a taller view", {800, 600}, {400, 1000}, 2.0, {0, 350}},
        {"same aspect", {800, 600}, {400, 300}, 2.0, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewMapping mapping = PreviewMapping::forSizes(c.page, c.view);
        EXPECT_DOUBLE_EQ(mapping.scale, c.scale);
        EXPECT_DOUBLE_EQ(mapping.offsetX, c.offset.x());
        EXPECT_DOUBLE_EQ(mapping.offsetY, c.offset.y());
        // The whole page lies in the view.
        const QRectF shown = mapping.pageToView(QRectF(QPointF(0, 0), c.page));
        // The tiny margin absorbs floating-point rounding where the page touches the edge of the
        // view exactly.
        EXPECT_TRUE(QRectF(QPointF(0, 0), c.view).adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(shown));
        // Going to the view and back must return the same point. The far corner and a fractional
        // point would reveal an offset applied before the scale in one direction and after it in
        // the other.
        for (const QPointF point : {QPointF(0, 0), QPointF(123.5, 77.25), QPointF(c.page.width(), c.page.height())}) {
            const QPointF back = mapping.viewToPage(mapping.pageToView(point));
            EXPECT_NEAR(back.x(), point.x(), 1e-9);
            EXPECT_NEAR(back.y(), point.y(), 1e-9);
        }
    }
    // A page without a size offers nothing to divide by, so the mapping passes points through
    // unchanged.
    const PreviewMapping none = PreviewMapping::forSizes({}, {400, 300});
    EXPECT_EQ(none.viewToPage(QPointF(12, 34)), QPointF(12, 34));
}

// --- hit test ---------------------------------------------------------------------------

TEST_F(FrameSelectionTest, HitTestFindsTheFirstFrameOrCaptionInRowMajorOrder)
{
    makePages(1, 2, 3);
    // (0, 0) spans two columns: its frame covers (0, 1), which is covered (type 3).
    setCell({0, 0, 0}, ItemType::AutoFlowPicture, gridFrame(0, 0).united(gridFrame(0, 1)));
    // A span takes two changes: the wide frame on (0, 0) and the covered type here. The type alone
    // must keep this cell from being hit.
    setCell({0, 0, 1}, ItemType::CoveredBySpan);
    // (1, 1) is moved over (1, 0)'s right half; (1, 2) is skipped.
    setCell({0, 1, 1}, ItemType::AutoFlowPicture, gridFrame(1, 0).translated(kCell / 2, 0));
    setCell({0, 1, 2}, ItemType::Skipped);
    setCaptions(true); // captions below the frames, 45 points high

    struct Case
    {
        const char *name;
        QPointF point;
        std::optional<GridCell> hit;
    };
    // The moved frame of (1, 1) spans x 100 to 200 and overlaps (1, 0), which ends at 150. The
    // centre of (1, 0) is x = 100, so adding 30 lands in both frames and adding 60 lands in the
    // later one only.
    const Case cases[] = {
        {"frame", centreOf(0, 2), GridCell{0, 0, 2}},
        {"area of a covered cell: the spanning frame", centreOf(0, 1), GridCell{0, 0, 0}},
        {"overlapping frames: the earlier cell", centreOf(1, 0) + QPointF(30, 0), GridCell{0, 1, 0}},
        {"later frame where it does not overlap", centreOf(1, 0) + QPointF(60, 0), GridCell{0, 1, 1}},
        {"caption below the frame", QPointF(centreOf(0, 2).x(), gridFrame(0, 2).bottom() + 20), GridCell{0, 0, 2}},
        {"skipped cells can be clicked", centreOf(1, 2), GridCell{0, 1, 2}},
        {"gutter", QPointF(20, 20), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selection().findSelectionAtPoint(c.point, 0), c.hit);
    }

    // A covered cell is never hit, even where a stale frame of its own lies.
    setCell({0, 0, 1}, ItemType::CoveredBySpan, gridFrame(0, 1));
    // Shrinks the spanning frame back to one cell, so the only rectangle left under the point is
    // the covered cell's own. The answer must be no hit at all.
    setCell({0, 0, 0}, ItemType::AutoFlowPicture, gridFrame(0, 0));
    EXPECT_EQ(selection().findSelectionAtPoint(centreOf(0, 1), 0), std::nullopt);
    // Without captions the caption area is a miss.
    setCaptions(false);
    EXPECT_EQ(selection().findSelectionAtPoint(QPointF(centreOf(0, 2).x(), gridFrame(0, 2).bottom() + 20), 0),
              std::nullopt);
}

TEST_F(FrameSelectionTest, HitTestUsesTheShapeNotTheRectangleAndTestsTheFrameBeforeItsCaption)
{
    makePages(1, 2, 1);
    globals().getDocumentValue().insert(model::keys::document::pictureShapeType, int(model::PictureShapeType::Ellipse));
    // The point lies 48 points left of and above the centre, about 67.9 away, while the ellipse in
    // a 100-point square reaches only 50. The bounding rectangle would have counted it as a hit.
    EXPECT_EQ(selection().findSelectionAtPoint(gridFrame(0, 0).topLeft() + QPointF(2, 2), 0), std::nullopt);
    EXPECT_EQ(selection().findSelectionAtPoint(centreOf(0, 0), 0), (GridCell{0, 0, 0}));

    // Row 0's caption reaches into row 1's frame: the earlier cell wins by its caption,
    // but within row 1 its own frame wins over nothing else.
    globals().getDocumentValue().insert(model::keys::document::pictureShapeType,
                                        int(model::PictureShapeType::Rectangle));
    // Moves row 1's frame to y 160 to 260. The point tested below has y = 170, which is inside
    // that frame and also in the caption under row 0's frame, whose bottom is at 150.
    setCell({0, 1, 0}, ItemType::AutoFlowPicture, gridFrame(0, 0).translated(0, kCell + 10));
    setCaptions(true);
    const QPointF inBoth(centreOf(0, 0).x(), gridFrame(0, 0).bottom() + 20);
    // The search finishes one cell, frame and caption, before it goes to the next. Testing all
    // frames first and captions afterwards would return row 1 here.
    EXPECT_EQ(selection().findSelectionAtPoint(inBoth, 0), (GridCell{0, 0, 0}));
    setCaptions(false);
    EXPECT_EQ(selection().findSelectionAtPoint(inBoth, 0), (GridCell{0, 1, 0}));
}

// --- click rules ------------------------------------------------------------------------

TEST_F(FrameSelectionTest, ClickRules)
{
    struct Case
    {
        const char *name;
        QList<GridCell> before;
        QPointF point; // on page 0 of a 2 × 3 grid
        Qt::KeyboardModifiers modifiers;
        QList<GridCell> after;
    };
    const QPointF miss(20, 20);
    // For Shift, first and last mean grid order, not the order of selecting. With (1, 2) and (1,
    // 0) selected in that order, a click on (0, 1) lies before both, so the range runs from the
    // click to (1, 2), five cells in all. Only entries on the shown page serve as its ends.
    const Case cases[] = {
        {"plain selects the cell alone", {{1, 0, 0}, {0, 0, 1}}, centreOf(0, 2), {}, {{0, 0, 2}}},
        {"plain miss selects nothing", {{0, 0, 1}}, miss, {}, {}},
        {"Ctrl miss selects nothing", {{0, 0, 1}}, miss, Qt::ControlModifier, {}},
        {"Ctrl adds, other pages stay", {{1, 0, 0}}, centreOf(0, 2), Qt::ControlModifier, {{1, 0, 0}, {0, 0, 2}}},
        {"Ctrl removes, the rest stays",
         {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
         centreOf(0, 1),
         Qt::ControlModifier,
         {{1, 0, 0}, {0, 1, 0}}},
        {"Ctrl wins over Shift",
         {{0, 0, 0}},
         centreOf(1, 2),
         Qt::ControlModifier | Qt::ShiftModifier,
         {{0, 0, 0}, {0, 1, 2}}},
        {"Shift after the first: first to click, tail dropped",
         {{0, 0, 1}, {0, 1, 2}},
         centreOf(1, 0),
         Qt::ShiftModifier,
         {{0, 0, 1}, {0, 0, 2}, {0, 1, 0}}},
        {"Shift before the first: click to last",
         {{0, 1, 2}, {0, 1, 0}},
         centreOf(0, 1),
         Qt::ShiftModifier,
         {{0, 0, 1}, {0, 0, 2}, {0, 1, 0}, {0, 1, 1}, {0, 1, 2}}},
        {"Shift on a page without selection: from the first cell, other pages dropped",
         {{1, 1, 1}},
         centreOf(0, 2),
         Qt::ShiftModifier,
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for every case, so no case starts from the grid, list or page flags the previous
        // one left.
        makePages(2, 2, 3);
        select(c.before);
        pushUndoStep();
        ModelEventLog events;
        // Attached after the preparation, so the log holds only what the click announces. Each
        // click must announce exactly once, even one that hits nothing, and must drop the older
        // undo step.
        events.attach(globals().events());
        selection().mouseDownOnPreview(c.point, c.modifiers);
        EXPECT_EQ(selection().cells(), c.after);
        EXPECT_EQ(undoStack().count(), 0);
        EXPECT_EQ(events.count(model::PageChange::ItemSelection), 1);
    }
}

TEST_F(FrameSelectionTest, FramesAnnouncedChangedByOthersAreNoLongerSelected)
{
    makePages(1, 1, 2);
    int changes = 0;
    // Counts the signals: one for the click and one for the outside announcement, so the total of
    // 2 also rules out duplicates.
    QObject::connect(&selection(), &FrameSelection::selectionChanged, [&changes] { ++changes; });
    selection().mouseDownOnPreview(centreOf(0, 1), {});
    EXPECT_EQ(selection().cells(), (QList<GridCell>{{0, 0, 1}})) << "its own announcement keeps it";
    // E.g. pictures were removed from the list.
    globals().events().announcePages(model::PageChange::ItemSelection);
    EXPECT_TRUE(selection().cells().isEmpty());
    EXPECT_EQ(changes, 2);
}

// A covered cell has no visible frame of its own, so a range passes over it. A skipped cell can be
// clicked, and the range keeps it too, unlike the whole-page commands.
TEST_F(FrameSelectionTest, ShiftRangeLeavesOutCoveredCellsButKeepsSkippedOnes)
{
    makePages(1, 1, 4);
    setCell({0, 0, 1}, ItemType::CoveredBySpan);
    setCell({0, 0, 2}, ItemType::Skipped);
    select({{0, 0, 0}});
    selection().mouseDownOnPreview(centreOf(0, 3), Qt::ShiftModifier);
    EXPECT_EQ(selection().cells(), (QList<GridCell>{{0, 0, 0}, {0, 0, 2}, {0, 0, 3}}));
}

// --- whole-page commands -------------------------------------------------------------------

TEST_F(FrameSelectionTest, SelectAllMarqueeAndSelectOneTakeOnlyFrames)
{
    makePages(2, 2, 2);
    setCell({0, 0, 1}, ItemType::Skipped);
    setCell({0, 1, 1}, ItemType::CoveredBySpan);
    setCell({0, 1, 0}, ItemType::EmptyAutoFlow);
    // Starts with an entry on page 1, which must be gone once all frames of page 0 are selected.
    select({{1, 0, 0}});

    selection().selectAllFramesOnCurrentPage();
    EXPECT_EQ(selection().cells(), (QList<GridCell>{{0, 0, 0}, {0, 1, 0}}));

    setCaptions(true);
    // Starts 10 points below the frame, where a click would hit the caption. The marquee looks at
    // frames only, so touching just this area selects nothing.
    const QRectF captionOnly(gridFrame(0, 0).left() + 10, gridFrame(0, 0).bottom() + 10, 20, 20);
    struct Case
    {
        const char *name;
        QRectF rect;
        QList<GridCell> cells;
    };
    // The corner case starts at (149, 149) and is 200 points wide and high. It overlaps the first
    // frame by one point each way and the frame of (1, 0), at x 50 to 150, by a one-point strip.
    // The backwards case has a negative size and must be normalized before it is compared.
    const Case cases[] = {
        {"a caption touched alone", captionOnly, {}},
        {"a frame's corner",
         QRectF(gridFrame(0, 0).bottomRight() - QPointF(1, 1), QSizeF(200, 200)),
         {{0, 0, 0}, {0, 1, 0}}},
        {"the whole page: skipped and covered cells left out", QRectF(0, 0, 1000, 1000), {{0, 0, 0}, {0, 1, 0}}},
        {"drawn backwards", QRectF(gridFrame(0, 0).center(), QSizeF(-10, -10)), {{0, 0, 0}}},
        {"no width", QRectF(centreOf(0, 0), QSizeF(0, 50)), {}},
    };
    // The cases run on one selection, so each result must replace the one before it; the case
    // without width also shows that an empty marquee clears the selection.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        selection().selectCellsInPageRect(c.rect);
        EXPECT_EQ(selection().cells(), c.cells);
    }

    pushUndoStep();
    selection().selectOne({0, 1, 0});
    EXPECT_EQ(selection().cells(), (QList<GridCell>{{0, 1, 0}}));
    EXPECT_EQ(undoStack().count(), 1) << "a single frame keeps its undo step";
    // The old entry goes even though the new cell is refused, so nothing is selected afterwards.
    selection().selectOne({0, 0, 1});
    EXPECT_TRUE(selection().cells().isEmpty()) << "a skipped cell is no frame to select";
}

// --- the single target ------------------------------------------------------------------

TEST_F(FrameSelectionTest, SingleTargetIsTheOnlySelectedFrameOnTheShownPage)
{
    struct Case
    {
        const char *name;
        QList<GridCell> cells;
        std::optional<GridCell> target;
    };
    // Only entries on the shown page, index 1, count towards the target. An entry elsewhere
    // neither blocks nor supplies it, whatever its position in the selection.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"one on the page", {{1, 0, 1}}, GridCell{1, 0, 1}},
        {"first entry on another page", {{0, 0, 0}, {1, 1, 1}}, GridCell{1, 1, 1}},
        {"only on another page", {{0, 0, 0}}, std::nullopt},
        {"two on the page", {{1, 0, 0}, {1, 1, 1}}, std::nullopt},
    };
    makePages(2, 2, 2);
    showPage(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.cells);
        EXPECT_EQ(selection().singleTarget(), c.target);
    }
    // With two pages selected no page is shown, so there is no single target.
    select({{1, 0, 1}});
    // showPage(1) has left page 1 selected; flagging page 0 as well makes two. The one selected
    // frame is still there but no longer has a shown page to belong to.
    output().setPageInfoSelectedFlag(true, 0);
    EXPECT_EQ(selection().singleTarget(), std::nullopt);
}

// --- sync with the picture list -----------------------------------------------------------

TEST_F(FrameSelectionTest, ClickedFramesSelectTheirPictureRowsOnly)
{
    makePages(1, 2, 2);
    // Only the type changes, so the cell still carries picture index 1 from makePages(). The row
    // must be left out because of the type, not for lack of an index.
    setCell({0, 0, 1}, ItemType::Embedded);
    select({{0, 1, 1}});
    selection().mouseDownOnPreview(centreOf(0, 1), Qt::ControlModifier); // embedded: no row
    selection().mouseDownOnPreview(centreOf(0, 0), Qt::ControlModifier);
    EXPECT_EQ(selection().cells(), (QList<GridCell>{{0, 1, 1}, {0, 0, 1}, {0, 0, 0}}));
    // Rows are worked out from the whole selection, so (1, 1), which was never clicked, is
    // included: 1 · 2 + 1 = 3. The cells keep the order of selecting, while the rows come back
    // sorted.
    EXPECT_EQ(flaggedRows(), (QList<int>{0, 3}));
    // The marker raised during the sync must be down again, or later selection changes in the list
    // would be taken for its own echo.
    EXPECT_FALSE(selection().listSelectionSyncing());
}

TEST_F(FrameSelectionTest, ListSelectionSelectsItsFramesAndTurnsToThePageOfTheFirst)
{
    struct Case
    {
        const char *name;
        QList<qint64> selectedPages;
        QList<int> rows;
        QList<GridCell> cells;
        // Counts from 1, unlike the page indexes in the other fields, so page 2 here goes with
        // index 1 in pagesAfter.
        int pageShown; // 1-based
        QList<int> pagesAfter;
    };
    // Three pages of a 1 × 2 grid: pictures 0-1 on page 1, 2-3 on page 2, 4-5 on page 3.
    const Case cases[] = {
        {"on another page: turns", {0}, {5, 2}, {{1, 0, 0}, {2, 0, 1}}, 2, {1}},
        {"one on the page shown: stays", {0}, {1, 4}, {{0, 0, 1}, {2, 0, 0}}, 1, {0}},
        {"several pages selected: always turns", {0, 1}, {1, 4}, {{0, 0, 1}, {2, 0, 0}}, 1, {0}},
        {"several pages selected, lowest row's page", {1, 2}, {3, 4}, {{1, 0, 1}, {2, 0, 0}}, 2, {1}},
        {"no row", {1}, {}, {}, 2, {1}},
    };
    // Rows are handled in list order, whatever order they were flagged in. For {5, 2}, picture 2
    // gives (page 1, column 0) and picture 5 gives (page 2, column 1); neither page is shown, so
    // the preview turns to that of picture 2. When a single selected page already shows one of the
    // frames, it stays.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makePages(3, 1, 2);
        output().removeAllPageInfoSelectedFlag();
        for (qint64 page : c.selectedPages)
            output().setPageInfoSelectedFlag(true, page);
        output().setPreviewPageNumber(int(c.selectedPages.first() + 1));
        // Storing the flags changes only the list. The announcement that follows is what makes the
        // frame selection read them, so the flags must be in place first.
        pictures().storeSelectionFlags(c.rows);
        globals().events().announcePictureList(model::ListChange::Selection);

        EXPECT_EQ(selection().cells(), c.cells);
        EXPECT_EQ(output().previewPageNumber(), c.pageShown);
        EXPECT_EQ(output().selectedPageIndexes(), c.pagesAfter);
        // Turning the page must not leave this flag raised behind it.
        EXPECT_FALSE(globals().pageModelFlags().pagesUpdating);
    }
}

// --- lookups outside the grid ----------------------------------------------------------------

TEST_F(FrameSelectionTest, CellsLeftFromALargerGridReadAsAbsent)
{
    makePages(1, 3, 3);
    // The grid shrinks; the page still holds the cells of row 2 and column 2.
    globals().getDocumentValue().insert(model::keys::document::rowCount, 2);
    globals().getDocumentValue().insert(model::keys::document::columnCount, 2);
    const model::PageArray &pages = output().pageArray();
    // Cell (1, 1) is inside both the old and the new grid and shows that the lookup still works;
    // the cells beyond are still stored but must read as absent.
    EXPECT_NE(pages.pageItem(0, 1, 1), nullptr);
    EXPECT_EQ(pages.pageItem(0, 2, 0), nullptr);
    EXPECT_EQ(pages.pageItem(0, 0, 2), nullptr);
    EXPECT_FALSE(output().getPageItemObject(item::itemType, 0, 0, 2).isValid());
    EXPECT_TRUE(output().pageItemDictionaryForItem(0, 2, 2).isEmpty());
    // A write outside the grid must be ignored. The cell cannot be read while it is outside, so
    // the column count goes back to 3 before its type is checked.
    output().setPageItemObject(int(ItemType::Skipped), item::itemType, 0, 0, 2);
    globals().getDocumentValue().insert(model::keys::document::columnCount, 3);
    EXPECT_EQ(output().getPageItemObject(item::itemType, 0, 0, 2).toInt(), int(ItemType::AutoFlowPicture))
        << "a write outside the grid changed a stale cell";

    // A selection entry that lies outside the grid names nothing, and selects no row.
    globals().getDocumentValue().insert(model::keys::document::columnCount, 2);
    // addEntry() takes the cell as given, so the lookups themselves have to cope with an entry
    // left over from a larger grid. The old cell still holds picture index 2, and using it would
    // flag a row for a frame that no longer exists.
    select({{0, 0, 2}});
    EXPECT_FALSE(output().selectionPageItemObjectWithKey(item::pictureIndex).isValid());
    selection().syncPictureListSelections();
    EXPECT_TRUE(flaggedRows().isEmpty());
}

} // namespace
} // namespace vellora::testing
