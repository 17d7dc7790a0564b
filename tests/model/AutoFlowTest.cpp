// The auto-flow: pictures into cells, folder breaks, spans, grid changes, frame angles,
// pages added for pictures left over, and the pages written back to the list.
#include "FlowFixture.h"

#include "model/Captions.h"
#include "model/VariantAccess.h"
#include "platform/RectString.h"

#include <QSet>

#include <functional>

#include <limits>

namespace vellora::model {
namespace {

namespace item = keys::pageItem;
namespace doc = keys::document;
namespace entryKeys = keys::fileList;
using testing::FlowTest;
using Kind = testing::FakeUserInteraction::Kind;

using AutoFlowTest = FlowTest;

// The caption controller's composition is what the application installs as the hook.
static_assert(std::is_constructible_v<CaptionHook, decltype(&composeCaptionForPicture)>);

// Two pages of a 2x2 grid hold eight of the ten pictures, so pictures 9 and 10 are the ones left
// over. With the preference at 1 they get a third page; with 0 the document stays at two pages and
// their entries hold -1.
TEST_F(AutoFlowTest, TenPicturesOnTwoByTwoAddPagesOnlyWhenThePreferenceAsks)
{
    const struct
    {
        int addPagesAutoType;
        int pages;
        // Zero-based page expected in the entries of pictures 9 and 10; -1 stands for a picture
        // that found no cell.
        int pageOfNinth;
    } cases[] = {{1, 3, 2}, {0, 2, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.addPagesAutoType);
        setGrid(2, 2);
        setPages(2);
        setPictures(numberedPictures(10));
        globals().getPreferencesValue().insert(keys::preferences::list_addPagesAutoType, c.addPagesAutoType);
        // Cleared after the set-up, so that a changed flag below can only come from the flow
        // itself.
        globals().clearSettingsChanged();
        flow();

        EXPECT_EQ(output().pageCount(), c.pages);
        EXPECT_EQ(numberOfPages(), c.pages);
        EXPECT_TRUE(globals().settingsChanged());
        // Entries hold zero-based pages: indexes 0 to 3 fill page 0 and 4 to 7 fill page 1, which
        // makes index 7 the last one that fits without a new page.
        EXPECT_EQ(entryPage(0), 0);
        EXPECT_EQ(entryPage(7), 1);
        EXPECT_EQ(entryPage(8), c.pageOfNinth);
        EXPECT_EQ(entryPage(9), c.pageOfNinth);
        // Picture 6 sits in page 2's cell (0, 1) with its number and composed caption.
        EXPECT_EQ(cellValue(item::pictureFilePath, 1, 0, 1).toString(), QStringLiteral("/pictures/6.jpg"));
        // The index is the zero-based place in the list, while the sequence number below counts
        // from one. The composed caption joins path, sequence and one-based page, hence 6 and 2
        // for the cell on page index 1.
        EXPECT_EQ(cellValue(item::pictureIndex, 1, 0, 1).toInt(), 5);
        EXPECT_EQ(cellValue(item::imageSequence, 1, 0, 1).toInt(), 6);
        EXPECT_EQ(cellValue(item::captionText, 1, 0, 1).toString(), QStringLiteral("/pictures/6.jpg|6|2"));
        EXPECT_EQ(cellValue(item::captionType, 1, 0, 1).toInt(), 1);
        if (c.pages == 3) {
            EXPECT_EQ(cellValue(item::pictureFilePath, 2, 0, 1).toString(), QStringLiteral("/pictures/10.jpg"));
            // Pictures 9 and 10 take the top row of the added page. The bottom row has to come out
            // as empty auto-flow cells, with type 2, no path and sequence -1, and not as copies of
            // another page's cells.
            for (int column = 0; column < 2; ++column) {
                EXPECT_EQ(cellValue(item::itemType, 2, 1, column).toInt(), 2);
                EXPECT_EQ(cellValue(item::pictureFilePath, 2, 1, column).toString(), QString());
                EXPECT_EQ(cellValue(item::imageSequence, 2, 1, column).toInt(), -1);
            }
        }
        const PageModelFlags &flags = globals().pageModelFlags();
        // After a run the next one is a full flow again, and the requests to add pages and to
        // reset angles are used up. A later run therefore has to set them anew.
        EXPECT_TRUE(flags.flowPassEnabled);
        EXPECT_FALSE(flags.autoAddPagesRequested);
        EXPECT_FALSE(flags.frameAnglesNeedReset);
        EXPECT_EQ(globals().getPageInfoValue().value(keys::pageInfo::pageInfoSavedRows).toInt(), 2);
        // However the third page came about, the page count is announced once, and not at all when
        // no page was added.
        EXPECT_EQ(events.count(PageChange::Count), c.pages == 3 ? 1 : 0);
        // Without this the second case would also count the first case's event.
        events.clear();
    }
}

TEST_F(AutoFlowTest, PagesAreAddedOnlyWhenRequestedAndNeverBeyondTheMaximum)
{
    // With one cell on a page, the index of a picture equals the index of its page, which makes
    // the expectations at the upper limit easy to read.
    setGrid(1, 1);
    setPages(1);
    setPictures(numberedPictures(3));
    flow(false);
    EXPECT_EQ(output().pageCount(), 1);
    EXPECT_EQ(entryPage(1), -1);

    // One picture more than there may be pages, so exactly the last entry must stay without a
    // page.
    setPictures(numberedPictures(int(kMaximumPageCount) + 1));
    flow(true);
    EXPECT_EQ(output().pageCount(), kMaximumPageCount);
    EXPECT_EQ(entryPage(int(kMaximumPageCount) - 1), int(kMaximumPageCount) - 1);
    EXPECT_EQ(entryPage(int(kMaximumPageCount)), -1);

    // Nor beyond the cells all pages may hold.
    output().setPageModelLimits({100, 8});
    // Ten cells a page against a limit of 100 cells allow ten pages. Index 99 lands on page 99 /
    // 10 = 9, and index 100 is the first that finds no cell, although 150 pictures would need
    // fifteen pages.
    setGrid(2, 5);
    setPages(1);
    setPictures(numberedPictures(150));
    flow(true);
    EXPECT_EQ(output().pageCount(), 10);
    EXPECT_EQ(entryPage(99), 9);
    EXPECT_EQ(entryPage(100), -1);
}

// The number of pages is kept and the grid gives way. A side over the limit is cut to it; if all
// pages together still have too many cells, both sides shrink.
TEST_F(AutoFlowTest, AGridBeyondWhatADocumentHoldsIsReducedAndTheUserTold)
{
    const struct
    {
        const char *name;
        // The first number limits the cells of all pages together, the second the length of one
        // grid side, as the expected results show: 20 rows become 8 and the 3 columns stay.
        PageModelLimits limits;
        int pages;
        // Held as variants so that a case can store a double such as 1e12, as a document value
        // might, and not just an int.
        QVariant rows, columns;
        // For 5x5 on 10 pages there is room for 100 / 10 = 10 cells a page. Scaling both sides by
        // the root of 10 / 25 gives about 3.16, so 3x3, or 90 cells in all. For 8x8 on 25 pages
        // the room is 4 cells and the result 2x2, which meets the limit exactly.
        int expectedRows, expectedColumns;
    } cases[] = {
        {"within the limits", {100, 8}, 10, 2, 5, 2, 5},
        {"a side too long", {100, 8}, 1, 20, 3, 8, 3},
        {"a stored side beyond any integer", {100, 8}, 1, 1e12, 1, 8, 1},
        {"too many cells on all pages: both sides in proportion", {100, 8}, 10, 5, 5, 3, 3},
        {"one long row", {100, 8}, 10, 1, 50, 1, 8},
        {"a long side and too many cells", {100, 8}, 25, 8, 8, 2, 2},
        {"the real longest side", {}, 1, 100000, 1, int(kMaximumGridSide), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        output().setPageModelLimits(c.limits);
        setPages(c.pages);
        globals().getDocumentValue().insert(doc::rowCount, c.rows);
        globals().getDocumentValue().insert(doc::columnCount, c.columns);
        setPictures(numberedPictures(3));
        globals().clearSettingsChanged();
        // Alerts are counted for each case, so those of the previous one must go.
        user().calls.clear();
        flow(false);

        // The user is told only if a side really changed; the first case, 2x5 on ten pages, uses
        // exactly 100 cells and must pass in silence.
        const bool reduced = c.expectedRows != c.rows.toInt() || c.expectedColumns != c.columns.toInt();
        EXPECT_EQ(globals().getDocumentValue().value(doc::rowCount), QVariant(c.expectedRows));
        EXPECT_EQ(globals().getDocumentValue().value(doc::columnCount), QVariant(c.expectedColumns));
        EXPECT_EQ(output().pageCount(), c.pages);
        // The last page is checked because it shows that the reduced grid reached every page up to
        // the end of the document's pages, not just the first.
        EXPECT_EQ(cellKeys(c.pages - 1).size(), c.expectedRows * c.expectedColumns);
        // The smallest reduced grid, 2x2, still has four cells, so the third picture stays on the
        // first page in all cases.
        EXPECT_EQ(entryPage(2), 0);
        // An assertion that stops the test, since the message of the last alert is dereferenced
        // below and needs an alert to exist.
        ASSERT_EQ(user().count(Kind::AlertSheet), reduced ? 1 : 0);
        if (reduced) {
            EXPECT_TRUE(globals().settingsChanged());
            // The text names the grid after the reduction. The L in %L3 and %L4 makes Qt format
            // the two limits by the default locale, so the expected string is built in the same
            // way instead of being written out.
            EXPECT_EQ(user().last(Kind::AlertSheet)->message,
                      QStringLiteral("The grid was reduced to %1 rows and %2 columns. A page holds at most %L3 "
                                     "frames across or down, and all the pages of a document at most %L4 frames.")
                          .arg(c.expectedRows)
                          .arg(c.expectedColumns)
                          .arg(output().pageModelLimits().maximumGridSide)
                          .arg(output().pageModelLimits().maximumCells));
        }
    }
}

// A run with the flow pass off recomputes rectangles from the document's sizes but leaves
// pictures, numbers, captions and list entries alone. The flag holds for that one run, as the last
// check shows.
TEST_F(AutoFlowTest, GeometryOnlyRunMovesFramesButKeepsTheFlow)
{
    setGrid(2, 2);
    setPages(1);
    setPictures(numberedPictures(4));
    flow();
    // The last cell holds picture 4, and its place depends on the size of the frames before it, so
    // it shows both a moved frame and an exchanged picture.
    const QVariantMap before = cell(0, 1, 1);

    // The list changes, but a size edit asked for a geometry-only run.
    QStringList reversed = numberedPictures(4);
    // Reversed, the list would put picture 1 into the cell that is compared; an equal path
    // afterwards proves that the pictures were not flowed again.
    std::reverse(reversed.begin(), reversed.end());
    setPictures(reversed);
    globals().getDocumentValue().insert(doc::pictureFrameWidth, 50.0f);
    // Has to be set directly before the run, because each run leaves the flag switched on.
    globals().pageModelFlags().flowPassEnabled = false;
    globals().clearSettingsChanged();
    flow();

    const QVariantMap after = cell(0, 1, 1);
    EXPECT_NE(after.value(item::pictureBoxRect), before.value(item::pictureBoxRect));
    EXPECT_EQ(platform::rectFromString(after.value(item::pictureBoxRect).toString()).width(), 50.0);
    for (const QString &key : {item::pictureFilePath, item::pictureIndex, item::imageSequence, item::captionText})
        EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
    EXPECT_EQ(entryPage(0), -1); // the new list was not written back
    EXPECT_FALSE(globals().settingsChanged());
    EXPECT_TRUE(globals().pageModelFlags().flowPassEnabled);
}

// The cell in the last row and column is two column steps and one row step away from the first
// frame. A step is one frame plus one gutter, so a mistake in either direction shows.
TEST_F(AutoFlowTest, FramesFollowTheFirstFrameAndTheGutters)
{
    setGrid(2, 3);
    setPages(2);
    globals().getDocumentValue().insert(doc::useFacingPages, true);
    globals().getDocumentValue().insert(doc::rightMargin, 90.0f);
    flow();
    const QRectF first = output().calculateFirstPictureBoxBounds(1);
    const double columnStep = first.width() + output().horizontalGutter();
    const double rowStep = first.height() + output().verticalGutter();
    // Page 2 is laid out from page 1's first frame, facing pages or not.
    const QRectF frame = platform::rectFromString(cellValue(item::pictureBoxRect, 1, 1, 2).toString());
    EXPECT_DOUBLE_EQ(frame.x(), first.x() + 2 * columnStep);
    EXPECT_DOUBLE_EQ(frame.y(), first.y() + rowStep);
    EXPECT_DOUBLE_EQ(frame.width(), first.width());
}

// Three pictures for three kinds of entry: the first is placed by hand, the second has a typed
// caption, the third is automatic. Values stored in the list entry move into the cell, while an
// automatic picture brings no placement and leaves the cell's own offset untouched.
TEST_F(AutoFlowTest, PlacementAndCustomCaptionTravelWithThePicture)
{
    setGrid(1, 3);
    setPages(1);
    setPictures(numberedPictures(3));
    QVariantList &list = globals().getFolderFileListValue();
    // toMap() returns a copy, so the changed map has to be written back into the list; editing the
    // copy alone would change nothing.
    QVariantMap manual = list.at(0).toMap();
    manual.insert(entryKeys::pageItemKey_placementType, 1);
    manual.insert(entryKeys::pageItemKey_imageCustomOffsetX, 12.5f);
    manual.insert(entryKeys::pageItemKey_imageCustomScale, 150.0f);
    manual.insert(entryKeys::pageItemKey_imageCustomHasHorFlip, true);
    list[0] = manual;
    QVariantMap custom = list.at(1).toMap();
    custom.insert(entryKeys::pageItemKey_captionType, 2);
    custom.insert(entryKeys::pageItemKey_captionText, QStringLiteral("Typed"));
    list[1] = custom;
    flow();
    // The automatic picture lands where a manual one was: the cell's own values stay.
    setCellValue(33.0f, item::imageCustomOffsetX, 0, 0, 2);

    EXPECT_EQ(cellValue(item::placementType, 0, 0, 0).toInt(), 1);
    EXPECT_EQ(cellValue(item::imageCustomOffsetX, 0, 0, 0).toFloat(), 12.5f);
    EXPECT_EQ(cellValue(item::imageCustomScale, 0, 0, 0).toFloat(), 150.0f);
    EXPECT_TRUE(cellValue(item::imageCustomHasHorFlip, 0, 0, 0).toBool());
    EXPECT_EQ(cellValue(item::captionType, 0, 0, 1).toInt(), 2);
    EXPECT_EQ(cellValue(item::captionText, 0, 0, 1).toString(), QStringLiteral("Typed"));
    // The second flow is what tests the offset set above: it runs over a cell that already holds
    // 33.0, and neither the value nor the automatic placement may change.
    flow();
    EXPECT_EQ(cellValue(item::placementType, 0, 0, 2).toInt(), 0);
    EXPECT_EQ(cellValue(item::imageCustomOffsetX, 0, 0, 2).toFloat(), 33.0f);
}

// Picture 1 takes (0, 0), the next two cells are passed over and picture 2 lands in (1, 1).
// Pictures 3 and 4 are left over because the run may not add a page.
TEST_F(AutoFlowTest, SkippedAndCoveredCellsPassTheirPictureOn)
{
    setGrid(2, 2);
    setPages(1);
    setPictures(numberedPictures(4));
    // A first flow fills all four cells, so the skipped cell holds picture 2 before it changes its
    // type and the checks below can tell that it was emptied.
    flow();
    setCellValue(int(ItemType::Skipped), item::itemType, 0, 0, 1);
    // No span is set here; the stored type alone makes the flow pass the cell by, and the type
    // must still be there afterwards.
    setCellValue(int(ItemType::CoveredBySpan), item::itemType, 0, 1, 0);
    flow(false);

    EXPECT_EQ(cellValue(item::itemType, 0, 0, 1).toInt(), 1);
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 1).toString(), QString());
    EXPECT_EQ(cellValue(item::imageSequence, 0, 0, 1).toInt(), -1);
    EXPECT_EQ(cellValue(item::captionType, 0, 0, 1).toInt(), 0);
    EXPECT_EQ(cellValue(item::itemType, 0, 1, 0).toInt(), 3);
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 1, 1).toString(), QStringLiteral("/pictures/2.jpg"));
    EXPECT_EQ(cellValue(item::imageSequence, 0, 1, 1).toInt(), 2);
    EXPECT_EQ(entryPage(2), -1);
}

// An embedded cell keeps its own picture and takes none from the list, so picture 2 moves on to
// the third cell. Whether it uses up a number depends on its caption: a composed one (type 1)
// takes 2 and leaves 3 for the next picture, while types 0 and 2 only show 2, which the next
// picture then gets as well.
TEST_F(AutoFlowTest, EmbeddedCellsNumberByTheirCaptionType)
{
    const struct
    {
        int captionType;
        int embeddedSequence;
        const char *embeddedCaption;
        int nextSequence;
    } cases[] = {
        {1, 2, "/mine/own.jpg|2|1", 3}, // composed, takes its own number
        {2, 2, "Own text", 2},          // custom: shows the next picture's number
        {0, 2, "Own text", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.captionType);
        setGrid(1, 3);
        setPages(1);
        setPictures(numberedPictures(2));
        flow();
        // The cell held picture 2 from the first flow; type, path and caption are replaced
        // together so that nothing of the list's picture should remain in it.
        setCellValue(int(ItemType::Embedded), item::itemType, 0, 0, 1);
        setCellValue(QStringLiteral("/mine/own.jpg"), item::pictureFilePath, 0, 0, 1);
        setCellValue(c.captionType, item::captionType, 0, 0, 1);
        setCellValue(QStringLiteral("Own text"), item::captionText, 0, 0, 1);
        flow();
        EXPECT_EQ(cellValue(item::imageSequence, 0, 0, 1).toInt(), c.embeddedSequence);
        // The embedded picture has no entry in the list, so it may not keep the index that picture
        // 2 left there.
        EXPECT_EQ(cellValue(item::pictureIndex, 0, 0, 1).toInt(), -1);
        EXPECT_EQ(cellValue(item::captionText, 0, 0, 1).toString(), QString::fromUtf8(c.embeddedCaption));
        EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 1).toString(), QStringLiteral("/mine/own.jpg"));
        EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 2).toString(), QStringLiteral("/pictures/2.jpg"));
        EXPECT_EQ(cellValue(item::imageSequence, 0, 0, 2).toInt(), c.nextSequence);
    }
}

// A change of folder starts a new page only in list type 1 with the switch on. The two lists put
// the change in the middle of a page and exactly at its end, where a careless break would leave a
// whole page empty.
TEST_F(AutoFlowTest, FolderBreaksStartNewPages)
{
    using Placement = QList<QStringList>; // per page, the paths of cells (0,0) (0,1) (1,0) (1,1)
    const QStringList twoAThreeB{QStringLiteral("/A/1.jpg"), QStringLiteral("/A/2.jpg"), QStringLiteral("/B/1.jpg"),
                                 QStringLiteral("/B/2.jpg"), QStringLiteral("/B/3.jpg")};
    // Four pictures fill the 2x2 page, so the new folder arrives at page 2 with nothing to skip
    // and must start there at once.
    const QStringList fourAOneB{QStringLiteral("/A/1.jpg"), QStringLiteral("/A/2.jpg"), QStringLiteral("/A/3.jpg"),
                                QStringLiteral("/A/4.jpg"), QStringLiteral("/B/1.jpg")};
    // A null string is equal to an empty one in Qt's comparison, so this matches a cell whose path
    // is empty in either way.
    const QString none;
    const struct
    {
        const char *name;
        QStringList pictures;
        int listType;
        bool breaks;
        bool skipSecondPagesFirstCell;
        Placement placement;
    } cases[] = {
        {"break empties the rest of the page",
         twoAThreeB,
         1,
         true,
         false,
         {{QStringLiteral("/A/1.jpg"), QStringLiteral("/A/2.jpg"), none, none},
          {QStringLiteral("/B/1.jpg"), QStringLiteral("/B/2.jpg"), QStringLiteral("/B/3.jpg"), none}}},
        {"break meeting cell (0, 0) places the picture there",
         fourAOneB,
         1,
         true,
         false,
         {{QStringLiteral("/A/1.jpg"), QStringLiteral("/A/2.jpg"), QStringLiteral("/A/3.jpg"),
           QStringLiteral("/A/4.jpg")},
          {QStringLiteral("/B/1.jpg"), none, none, none}}},
        {"no break in the files view",
         twoAThreeB,
         0,
         true,
         false,
         {{QStringLiteral("/A/1.jpg"), QStringLiteral("/A/2.jpg"), QStringLiteral("/B/1.jpg"),
           QStringLiteral("/B/2.jpg")},
          {QStringLiteral("/B/3.jpg"), none, none, none}}},
        {"no break when switched off",
         twoAThreeB,
         1,
         false,
         false,
         {{QStringLiteral("/A/1.jpg"), QStringLiteral("/A/2.jpg"), QStringLiteral("/B/1.jpg"),
           QStringLiteral("/B/2.jpg")},
          {QStringLiteral("/B/3.jpg"), none, none, none}}},
        // A new folder arriving at a page whose (0, 0) is skipped starts at the page's
        // first auto-flow cell instead of leaving the whole page empty.
        {"page starting with a skipped cell",
         fourAOneB,
         1,
         true,
         true,
         {{QStringLiteral("/A/1.jpg"), QStringLiteral("/A/2.jpg"), QStringLiteral("/A/3.jpg"),
           QStringLiteral("/A/4.jpg")},
          {none, QStringLiteral("/B/1.jpg"), none, none}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGrid(2, 2);
        setPages(2);
        globals().getPicturesValue().insert(keys::pictures::listType, c.listType);
        globals().getDocumentValue().insert(doc::breakByFoldersOn, c.breaks);
        // An empty list is flowed first so that page 2 has its cells before one of them is marked
        // as skipped; the pictures come only afterwards.
        setPictures({});
        flow();
        if (c.skipSecondPagesFirstCell)
            setCellValue(int(ItemType::Skipped), item::itemType, 1, 0, 0);
        setPictures(c.pictures);
        flow(false);
        // Stops here if the numbers differ, because the loops below read one page of the document
        // for each expected page.
        ASSERT_EQ(output().pageCount(), c.placement.size());
        for (int page = 0; page < c.placement.size(); ++page) {
            // Cells are numbered row by row: i / 2 is the row and i % 2 the column, so i = 2 is
            // cell (1, 0).
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(cellValue(item::pictureFilePath, page, i / 2, i % 2).toString(), c.placement[page][i])
                    << "page " << page << " cell " << i;
        }
    }
}

// Once a new folder waits for a page, the free cells of the current one stay empty, even when no
// further page exists. Given the right to add pages, the same list then puts the folder on a
// second page.
TEST_F(AutoFlowTest, APendingFolderWaitsForTheNextPage)
{
    // On the last page the new folder finds no cell: it overflows rather than squeezing in.
    setGrid(2, 2);
    setPages(1);
    globals().getPicturesValue().insert(keys::pictures::listType, 1);
    globals().getDocumentValue().insert(doc::breakByFoldersOn, true);
    setPictures({QStringLiteral("/A/1.jpg"), QStringLiteral("/B/1.jpg")});
    flow(false);
    EXPECT_EQ(entryPage(0), 0);
    EXPECT_EQ(entryPage(1), -1);
    // The cell beside the first picture is free and a picture is waiting, yet it must remain an
    // empty auto-flow cell.
    EXPECT_EQ(cellValue(item::itemType, 0, 0, 1).toInt(), 2);
    flow(true);
    EXPECT_EQ(output().pageCount(), 2);
    EXPECT_EQ(entryPage(1), 1);
}

// A span counts the extra cells to the right or below, so it may be at most the number of cells
// left in that direction. In a 3x3 grid a horizontal span of 3 at column 0 becomes 2, at column 2
// it becomes 0, and a negative one becomes 0.
TEST_F(AutoFlowTest, SpansAreClampedToTheGrid)
{
    const struct
    {
        int row, column;
        // Wider than an int on purpose, so that the extreme values reach the clamping as they are;
        // adding a row or column to them before comparing would overflow.
        qint64 horizontal, vertical;
        int storedHorizontal, storedVertical;
    } cases[] = {
        {0, 2, 3, 0, 0, 0},
        {0, 0, 3, 0, 2, 0},
        {0, 1, 1, 0, 1, 0},
        {0, 0, -4, 0, 0, 0},
        {1, 0, 0, 1, 0, 1},
        {1, 0, 0, 5, 0, 1},
        {2, 1, 0, 1, 0, 0},
        // A damaged file's spans: the largest numbers are clamped too, not wrapped around.
        {1, 1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 1, 1},
        {0, 0, std::numeric_limits<qint64>::min(), 0, 0, 0},
    };
    // The page is set up once for all cases, so spans from earlier ones stay on it: (0, 0) still
    // spans two cells when (0, 1) is tried. Keep this in mind when adding or reordering cases.
    setGrid(3, 3);
    setPages(1);
    flow();
    const QRectF first = output().calculateFirstPictureBoxBounds(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << "," << c.column << " " << c.horizontal << "x" << c.vertical);
        setCellValue(c.horizontal, item::horizontalSpan, 0, c.row, c.column);
        setCellValue(c.vertical, item::verticalSpan, 0, c.row, c.column);
        flow();
        EXPECT_EQ(cellValue(item::horizontalSpan, 0, c.row, c.column).toInt(), c.storedHorizontal);
        EXPECT_EQ(cellValue(item::verticalSpan, 0, c.row, c.column).toInt(), c.storedVertical);
        const QRectF frame = platform::rectFromString(cellValue(item::pictureBoxRect, 0, c.row, c.column).toString());
        // A frame with span n covers n + 1 frames and the n gutters between them. With a stored
        // span of 2 that is three frame widths and two gutters, so the size must follow the
        // clamped span, not the requested one.
        EXPECT_DOUBLE_EQ(frame.width(),
                         (first.width() + output().horizontalGutter()) * c.storedHorizontal + first.width());
        EXPECT_DOUBLE_EQ(frame.height(),
                         (first.height() + output().verticalGutter()) * c.storedVertical + first.height());
    }
}

TEST_F(AutoFlowTest, ShrinkingTheGridDropsEveryCellOutsideIt)
{
    const struct
    {
        // The first three cases lose rows and columns, only columns, and only rows; the last one
        // grows, where cells have to be added and none removed.
        int fromRows, fromColumns, toRows, toColumns;
    } cases[] = {{4, 3, 3, 2}, {4, 3, 4, 1}, {4, 3, 2, 3}, {2, 2, 3, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.fromRows << "x" << c.fromColumns << " to " << c.toRows << "x" << c.toColumns);
        setPages(2);
        setGrid(c.fromRows, c.fromColumns);
        // More than two pages of the largest grid can hold (2 x 12 = 24), so every auto-flow cell
        // has a picture before and after the change.
        setPictures(numberedPictures(30));
        flow(false);
        setGrid(c.toRows, c.toColumns);
        flow(false);
        QStringList expected;
        for (int r = 0; r < c.toRows; ++r) {
            for (int column = 0; column < c.toColumns; ++column)
                expected.append(pageItemKey(r, column));
        }
        // cellKeys() is compared as a whole list, so the expected keys need the same string order.
        expected.sort();
        for (int page = 0; page < 2; ++page)
            EXPECT_EQ(cellKeys(page), expected);
        EXPECT_EQ(globals().getPageInfoValue().value(keys::pageInfo::pageInfoSavedRows).toInt(), c.toRows);
        EXPECT_EQ(globals().getPageInfoValue().value(keys::pageInfo::pageInfoSavedColumns).toInt(), c.toColumns);
        // The pictures flowed into the smaller grid.
        EXPECT_EQ(entryPage(c.toRows * c.toColumns), 1);
    }
}

// A page of a damaged or older file may lack a value of its own and hold a cell outside
// the grid in its place: the cell still goes.
TEST_F(AutoFlowTest, ACellOutsideTheGridGoesFromAPageMissingAValueOfItsOwn)
{
    // Taking one value out of the page and putting one foreign cell in leaves the number of keys
    // unchanged. A flow that looked for surplus cells by counting keys would therefore miss this
    // one.
    setGrid(2, 2);
    setPages(1);
    setPictures(numberedPictures(4));
    flow(false);
    QVariantList pages = output().inMemoryPageArray();
    QVariantMap page = pages.at(0).toMap();
    page.remove(keys::pageInfo::pageInfoIsSelected);
    page.insert(pageItemKey(5, 0), newPageItem());
    pages[0] = page;
    output().setInMemoryPageArray(pages);
    flow(false);
    EXPECT_FALSE(output().pageInfo(0).contains(pageItemKey(5, 0)));
    EXPECT_EQ(cellKeys(0).size(), 4);
}

// Whatever page an entry held before (none, a stale one, a value of another kind), it
// holds the one its picture landed on; an entry that held it already is left as it was.
TEST_F(AutoFlowTest, EveryEntryHoldsThePageItsPictureLandedOn)
{
    setGrid(2, 2);
    setPages(2);
    setPictures(numberedPictures(10));
    globals().getPreferencesValue().insert(keys::preferences::list_addPagesAutoType, 0);
    // In groups by the expected page: entries 0 to 3 belong on page 0, 4 to 7 on page 1, and 8 and
    // 9 nowhere. Each group mixes entries that already hold the right page with absent or stale
    // ones; entry 3 holds it as a 64-bit integer, which counts as right too.
    const QVariant before[] = {QVariant(),        QVariant(int(3)), QVariant(int(0)), QVariant(qlonglong(0)),
                               QVariant(int(-1)), QVariant(int(1)), QVariant(),       QVariant(int(1)),
                               QVariant(int(1)),  QVariant(int(-1))};
    QVariantList &list = globals().getFolderFileListValue();
    for (int i = 0; i < 10; ++i) {
        QVariantMap entry = list.at(i).toMap();
        if (before[i].isValid())
            entry.insert(entryKeys::picturePageIndex, before[i]);
        else
            entry.remove(entryKeys::picturePageIndex);
        list[i] = entry;
    }
    // This copy shares its data with the list. A map the flow writes to detaches from it, so
    // sharing afterwards tells an untouched entry from one rewritten with equal values.
    const QVariantList held = list;
    flow(false);
    const int expected[] = {0, 0, 0, 0, 1, 1, 1, 1, -1, -1};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entryPage(i), expected[i]);
        // The validity check matters for entry 0: an invalid variant converts to 0, which is also
        // the page expected there, though the entry held nothing.
        const bool heldIt = before[i].isValid() && before[i].toInt() == expected[i];
        EXPECT_EQ(constMapIn(globals().getFolderFileListValue().at(i))->isSharedWith(*constMapIn(held.at(i))), heldIt);
    }
    // Flowed again with nothing changed, every entry stays as it is.
    const QVariantList flowed = globals().getFolderFileListValue();
    flow(false);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(constMapIn(globals().getFolderFileListValue().at(i))->isSharedWith(*constMapIn(flowed.at(i))));
}

// With randomizing on, the angles lie from minus the absolute value up to one below it: 5 and -5
// both give -5 to 4, and 1 gives -1 or 0. Without it every frame gets the stored angle itself,
// sign included.
TEST_F(AutoFlowTest, FrameAnglesAreSetOnlyWhenAsked)
{
    const struct
    {
        int angle;
        bool randomize;
        int low, high;
    } cases[] = {{5, true, -5, 4}, {-5, true, -5, 4}, {0, true, 0, 0}, {-7, false, -7, -7}, {1, true, -1, 0}};
    setGrid(4, 5);
    setPages(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << (c.randomize ? " random" : ""));
        globals().getDocumentValue().insert(doc::pictureFrameAngle, c.angle);
        globals().getDocumentValue().insert(doc::pictureFrameAngleRandomize, c.randomize);
        // Restarts the random numbers and asks for new angles before each run, since a run clears
        // the request. The forty angles of both pages are collected in a fixed order so that two
        // runs can be compared.
        const auto anglesAfterRun = [&](quint32 start) {
            output().restartFrameAngleRandom(start);
            globals().pageModelFlags().frameAnglesNeedReset = true;
            flow();
            QList<int> angles;
            for (int page = 0; page < 2; ++page) {
                for (int r = 0; r < 4; ++r) {
                    for (int column = 0; column < 5; ++column)
                        angles.append(cellValue(item::pictureBoxAngle, page, r, column).toInt());
                }
            }
            return angles;
        };
        const QList<int> angles = anglesAfterRun(11);
        QSet<int> distinct;
        for (int angle : angles) {
            EXPECT_GE(angle, c.low);
            EXPECT_LE(angle, c.high);
            distinct.insert(angle);
        }
        // Only the ranges with ten possible values are wide enough for this check; the others have
        // one or two.
        if (c.high - c.low >= 9) {
            EXPECT_GE(distinct.size(), 5); // spread over the range, not one value
        }
        EXPECT_EQ(anglesAfterRun(11), angles); // the same start gives the same angles

        // Without the flag the stored angles stay.
        setCellValue(42, item::pictureBoxAngle, 1, 3, 4);
        flow();
        EXPECT_EQ(cellValue(item::pictureBoxAngle, 1, 3, 4).toInt(), 42);
    }
}

// A page that is not a map and a cell that is a number are replaced by usable ones, and the
// pictures flow through them as usual. The angle of 3 reaches only the page the flow adds, because
// no reset of the existing frames was asked for.
TEST_F(AutoFlowTest, AddedPagesGetAnglesAndDamagedPagesAreRebuilt)
{
    setGrid(1, 2);
    setPages(2);
    globals().getDocumentValue().insert(doc::pictureFrameAngle, 3);
    QVariantList pages = output().inMemoryPageArray();
    pages[1] = QVariant(QStringLiteral("not a page"));
    QVariantMap page = pages.at(0).toMap();
    page.insert(pageItemKey(0, 0), QVariant(12));
    pages[0] = page;
    output().setInMemoryPageArray(pages);
    // Five pictures at two a page need three pages, one more than there are.
    setPictures(numberedPictures(5));
    flow();
    ASSERT_EQ(output().pageCount(), 3);
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 0).toString(), QStringLiteral("/pictures/1.jpg"));
    EXPECT_EQ(cellValue(item::pictureFilePath, 1, 0, 0).toString(), QStringLiteral("/pictures/3.jpg"));
    EXPECT_EQ(cellValue(item::pictureBoxAngle, 0, 0, 1).toInt(), 0);
    EXPECT_EQ(cellValue(item::pictureBoxAngle, 2, 0, 1).toInt(), 3); // the added page is turned
}

// Cells of older documents lack the flip: every cell has one after a run, a full one or
// one that only lays out the frames, whatever the cell holds.
TEST_F(AutoFlowTest, EveryCellHasAFlipAfterARun)
{
    for (const bool flowPass : {true, false}) {
        SCOPED_TRACE(flowPass ? "full run" : "frames only");
        setGrid(2, 2);
        setPages(2);
        setPictures(numberedPictures(2));
        QVariantList pages = output().inMemoryPageArray();
        QVariantMap page = pages.at(0).toMap();
        // One cell of each kind in the order of the cells. With the second cell skipped and the
        // third embedded, the two pictures land in the first and the last one.
        const int types[] = {int(ItemType::EmptyAutoFlow), int(ItemType::Skipped), int(ItemType::Embedded),
                             int(ItemType::AutoFlowPicture)};
        for (int i = 0; i < 4; ++i) {
            QVariantMap cell = newPageItem();
            cell.insert(item::itemType, types[i]);
            cell.remove(item::imageCustomHasHorFlip);
            page.insert(pageItemKey(i / 2, i % 2), cell);
        }
        pages[0] = page;
        output().setInMemoryPageArray(pages);
        QVariantList &list = globals().getFolderFileListValue();
        QVariantMap flipped = list.at(1).toMap();
        flipped.insert(entryKeys::pageItemKey_imageCustomHasHorFlip, true);
        list[1] = flipped;
        // Set in both rounds, so neither depends on the state the previous run left.
        globals().pageModelFlags().flowPassEnabled = flowPass;
        flow(false);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const QVariant flip = cellValue(item::imageCustomHasHorFlip, 0, i / 2, i % 2);
            // The type is checked as well, because an absent value would also read as false.
            EXPECT_EQ(flip.typeId(), QMetaType::Bool);
            // The second picture lands in the last cell and brings its flip.
            EXPECT_EQ(flip.toBool(), flowPass && i == 3);
        }
    }
}

// The flow remembers the content size and caption height it laid out with, and both start as
// unset; the width reads -1 before the first run.
TEST_F(AutoFlowTest, KeepsWhatTheElasticRefitCompares)
{
    EXPECT_EQ(output().previousContentWidth(), -1.0f);
    QVariantMap &d = globals().getDocumentValue();
    d.insert(doc::width, 600.0f);
    d.insert(doc::leftMargin, 20.0f);
    d.insert(doc::rightMargin, 30.0f);
    d.insert(doc::height, 800.0f);
    d.insert(doc::topMargin, 10.0f);
    d.insert(doc::bottomMargin, 40.0f);
    d.insert(doc::headersOn, true);
    d.insert(doc::headersHeight, 25.0f);
    d.insert(doc::footersOn, false);
    d.insert(doc::footersHeight, 99.0f);
    QVariantMap &captions = globals().getCaptionsValue();
    captions.insert(keys::captions::addCaptions, true);
    captions.insert(keys::captions::textFrameHeight, 20.0f);
    // Only the part of a caption outside the picture takes room from its row.
    const struct
    {
        int positioning;
        float offset;
        // The expected height is the text frame plus its offset, never below zero: 20 + 4 = 24, 20
        // - 12 = 8, and 20 - 30 gives 0. With positioning 1 the caption takes no room at all.
        float block;
    } cases[] = {{0, 4.0f, 24.0f}, {1, 4.0f, 0.0f}, {2, 4.0f, 24.0f}, {2, -12.0f, 8.0f}, {0, -30.0f, 0.0f}};
    for (const auto &c : cases) {
        captions.insert(keys::captions::positioning, c.positioning);
        captions.insert(keys::captions::textFrameOffset, c.offset);
        globals().pageModelFlags().flowPassEnabled = false; // a geometry-only run keeps them too
        flow();
        // Width is 600 - 20 - 30 = 550. Height is 800 - 10 - 40, less 25 for the headers, which
        // gives 725; the 99 of the footers does not count because they are off.
        EXPECT_EQ(output().previousContentWidth(), 550.0f);
        EXPECT_EQ(output().previousContentHeight(), 725.0f);
        EXPECT_EQ(output().previousCaptionBlockHeight(), c.block);
    }
}

// A flow leaves the pages whose result it knows: after every edit below the pages and the
// list come out exactly as a flow of every page gives them.
TEST_F(AutoFlowTest, KeptPagesComeOutAsAFullFlow)
{
    // A composer whose answers change with a suffix, announced by its generation.
    QString suffix;
    // Changed along with the suffix and never reset between cases, so that the composer's new
    // answers are noticed.
    quint64 generation = 1;
    const auto installComposer = [&] {
        output().setCaptionComposer(
            [&suffix](const QString &path, qint64 sequence, qint64 page) {
                return QStringLiteral("%1|%2|%3%4").arg(path).arg(sequence).arg(page).arg(suffix);
            },
            [&generation] { return generation; });
    };
    const auto rewriteEntry = [this](int index, const QString &key, const QVariant &value) {
        QVariantList &list = globals().getFolderFileListValue();
        QVariantMap entry = list.at(index).toMap();
        entry.insert(key, value);
        list[index] = entry;
    };
    using Edit = std::function<void()>;
    const struct
    {
        const char *name;
        Edit edit;
        // Thirty pictures fill seven pages and half of the eighth. An edit that moves no picture
        // to another cell costs only its own page, so 7 are kept; one that pushes pictures on
        // costs its page and all later ones, so a skipped cell on page 3 leaves 2.
        qint64 pagesKept; // -1: not checked
    } cases[] = {
        {"nothing", [] {}, 8},
        {"a cell on page 3 skipped", [&] { setCellValue(int(ItemType::Skipped), item::itemType, 2, 1, 0); }, 2},
        {"a picture on page 2 positioned by hand", [&] { rewriteEntry(4, entryKeys::pageItemKey_placementType, 1); },
         7},
        {"a typed caption on page 5", [&] { rewriteEntry(20, entryKeys::pageItemKey_captionType, 2); }, 7},
        {"a picture inserted on page 4",
         [&] {
             // Index 13 lies on page 13 / 4 = 3, the fourth, so only the three pages before it
             // keep their pictures. The stored count of files has to follow the list in each edit
             // that changes its length.
             QVariantList &list = globals().getFolderFileListValue();
             list.insert(13, entryFor(QStringLiteral("/pictures/new.jpg")));
             globals().getPicturesValue().insert(keys::pictures::fileListCount, int(list.size()));
         },
         3},
        {"the last picture removed",
         [&] {
             QVariantList &list = globals().getFolderFileListValue();
             list.removeLast();
             globals().getPicturesValue().insert(keys::pictures::fileListCount, int(list.size()));
         },
         7},
        {"pictures added beyond the last page",
         [&] {
             // With 39 pictures the half-empty eighth page is filled first and two more pages are
             // added, so the seven full ones are kept.
             QVariantList &list = globals().getFolderFileListValue();
             for (int i = 0; i < 9; ++i)
                 list.append(entryFor(QStringLiteral("/more/%1.jpg").arg(i)));
             globals().getPicturesValue().insert(keys::pictures::fileListCount, int(list.size()));
             globals().pageModelFlags().autoAddPagesRequested = true;
         },
         7},
        {"an embedded picture with a composed caption on page 6",
         [&] {
             // The composed caption takes a number and the cell takes a place, so everything from
             // page 6 on changes.
             setCellValue(int(ItemType::Embedded), item::itemType, 5, 0, 1);
             setCellValue(QStringLiteral("/mine/own.jpg"), item::pictureFilePath, 5, 0, 1);
             setCellValue(1, item::captionType, 5, 0, 1);
         },
         5},
        {"a span on page 1", [&] { setCellValue(1, item::horizontalSpan, 0, 1, 0); }, 7},
        {"a page selected", [&] { output().setPageInfoSelectedFlag(true, 3); }, 7},
        {"a cell value of another type", [&] { setCellValue(QVariant(qlonglong(0)), item::placementType, 6, 0, 0); },
         7},
        {"the second page removed",
         [&] {
             // The former page 3 moves up to second place and now has to show pictures 5 to 8;
             // only the first page is still right.
             QVariantList pages = output().inMemoryPageArray();
             pages.removeAt(1);
             output().setInMemoryPageArray(pages);
             globals().getOutputValue().insert(keys::output::numberOfPages, int(pages.size()));
         },
         1},
        {"the captions' settings changed",
         [&] {
             // No page or entry is touched here. The new generation alone must tell the flow that
             // every composed caption is out of date.
             suffix = QStringLiteral("!");
             ++generation;
         },
         0},
        {"folder breaks on",
         [&] {
             // The twenty pictures of the first folder fill five pages exactly, so the break moves
             // no picture, and still none of the pages may count as kept.
             globals().getPicturesValue().insert(keys::pictures::listType, 1);
             globals().getDocumentValue().insert(doc::breakByFoldersOn, true);
         },
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        suffix.clear();
        installComposer();
        globals().getPicturesValue().insert(keys::pictures::listType, 0);
        globals().getDocumentValue().insert(doc::breakByFoldersOn, false);
        setGrid(2, 2);
        setPages(8);
        QStringList paths = numberedPictures(20, QStringLiteral("/A"));
        paths += numberedPictures(10, QStringLiteral("/B"));
        setPictures(paths);
        flow(false);
        flow(false); // remembers what it left

        c.edit();
        // Taken after the edit and before the flow: both ways of flowing must start from the same
        // pages, list and flags, or their results could not be compared.
        const QVariantList pagesBefore = output().inMemoryPageArray();
        const QVariantList listBefore = globals().getFolderFileListValue();
        // The run uses this request up, so it is noted here and set again for the second run.
        const bool autoAdd = globals().pageModelFlags().autoAddPagesRequested;
        const QVariantMap pictures = globals().getPicturesValue();
        output().updatePageInfoArray();
        if (c.pagesKept >= 0) {
            EXPECT_EQ(output().pagesKeptByLastFlow(), c.pagesKept);
        }
        const QVariantList keptPages = output().inMemoryPageArray();
        const QVariantList keptList = globals().getFolderFileListValue();

        // The same edit flowed page by page.
        output().setPagesKept(false);
        output().setInMemoryPageArray(pagesBefore);
        globals().getOutputValue().insert(keys::output::numberOfPages, int(pagesBefore.size()));
        globals().setFolderFileListValue(listBefore);
        globals().getPicturesValue() = pictures;
        globals().pageModelFlags().autoAddPagesRequested = autoAdd;
        output().updatePageInfoArray();
        // Switched on again for the next case, whose count of kept pages depends on it.
        output().setPagesKept(true);
        // The loop below reads the same page number from both results, so their sizes have to
        // agree first.
        ASSERT_EQ(keptPages.size(), output().pageCount());
        for (qsizetype page = 0; page < keptPages.size(); ++page)
            EXPECT_EQ(keptPages.at(page).toMap(), output().pageInfo(page)) << "page " << page + 1;
        EXPECT_EQ(keptList, globals().getFolderFileListValue());
    }
}

// Every run that asks the captions where they stand tells them when it ends (a run that
// adds pages and a frames-only run too), and composes only in between: captions composed
// after a flow look at the disk again.
TEST_F(AutoFlowTest, EveryRunThatAsksForTheCaptionsGenerationEndsIt)
{
    int begun = 0;
    int ended = 0;
    // The second function opens a run and the third closes it. The composer itself checks that
    // exactly one run is open whenever a caption is asked for.
    output().setCaptionComposer(
        [&](const QString &path, qint64, qint64) {
            EXPECT_EQ(begun, ended + 1);
            return path;
        },
        [&begun] {
            ++begun;
            return quint64(1);
        },
        [&ended] { ++ended; });
    setGrid(2, 2);
    setPages(1);
    setPictures(numberedPictures(9));
    // Nine pictures on pages of four cells need three pages; adding the two must still count as
    // one run with one beginning and one end.
    flow(true);
    ASSERT_EQ(output().pageCount(), 3);
    // Holds only for the next flow: the first of the two below lays out frames only, and the
    // second is a full one again, which makes three runs in all.
    globals().pageModelFlags().flowPassEnabled = false;
    flow(false);
    flow(false);
    EXPECT_EQ(begun, 3);
    EXPECT_EQ(ended, 3);
}

} // namespace
} // namespace vellora::model
