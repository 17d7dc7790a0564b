/*
 * Checks changes of positioning, caption type and skipping made to the pictures in a frame
 * selection, one by one or as a batch. An auto-flow picture keeps its types in its file list
 * entry, and the flow carries them to whichever cell the picture lands in; an embedded picture
 * keeps them in its own cell. The tests therefore look at both the page array and the file list,
 * and undo has to restore the two together. After a direct edit of cells or list, flow() must run
 * before the cells are read. Selection changes act on the shown page, so the preview page number
 * matters as much as the selection.
 */
#include "model/FlowFixture.h"
#include "support/DialogDriver.h"

#include "workspace/BatchPositioningSheet.h"
#include "workspace/FrameSelection.h"
#include "workspace/PageItemTypeChanges.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <memory>

namespace vellora::testing {
namespace {

namespace item = model::keys::pageItem;
namespace entryKeys = model::keys::fileList;
using model::CaptionType;
using model::ItemType;
using model::PlacementType;
using model::toInt;
using workspace::BatchScope;
using workspace::GridCell;

// A 2 × 2 grid over three pages, seven auto-flow pictures and, on page 1, one embedded
// picture at (1, 1), flowed; the frame selection and the changes over it.
class PageItemTypeChangesTest : public FlowTest
{
protected:
    // The composer is set before the first flow so that captions come from it. The second flow
    // makes room for the embedded picture: page 1 then holds pictures 1 to 3 and the embedded one,
    // page 2 holds pictures 4 to 7, and page 3 is empty.
    void SetUp() override
    {
        FlowTest::SetUp();
        // The round number leads the text, as in "1 /pictures/1.jpg", so a caption tells in which
        // round it was composed. The member is read at each call, so raising it affects later
        // captions alone.
        output().setCaptionComposer([this](const QString &path, qint64, qint64) {
            return QStringLiteral("%1 %2").arg(m_captionRound).arg(path);
        });
        setGrid(2, 2);
        setPages(3);
        setPictures(numberedPictures(7));
        flow(false);
        setCellValue(toInt(ItemType::Embedded), item::itemType, 0, 1, 1);
        setCellValue(QStringLiteral("/embedded.jpg"), item::pictureFilePath, 0, 1, 1);
        setCellValue(toInt(CaptionType::Automatic), item::captionType, 0, 1, 1);
        flow(false);
        selection = std::make_unique<workspace::FrameSelection>(model());
        changes = std::make_unique<workspace::PageItemTypeChanges>(model(), *selection);
    }
    // The changes object was built on the selection, so it is released first.
    void TearDown() override
    {
        changes.reset();
        selection.reset();
        FlowTest::TearDown();
    }

    // Replaces the selection rather than adding to it, and clears the undo stack so that later
    // counts start at zero.
    void select(const QList<GridCell> &cells)
    {
        selection->removeAllItemSelectionEntries();
        for (const GridCell &cell : cells)
            selection->addEntry(cell);
        // The list rows follow the frames, as after a click.
        selection->syncPictureListSelections();
        undoStack().clear();
    }
    // The index is the place in the file list, counted from 0: picture 2 is entry 1. It must lie
    // within the list, since at() does not accept an index out of range.
    QVariant entryValue(const QString &key, int index)
    {
        return globals().getFolderFileListValue().at(index).toMap().value(key);
    }
    qint64 placementOf(qint64 page, int row, int column)
    {
        return cellValue(item::placementType, page, row, column).toLongLong();
    }

    // Raised by a test before a flow: composed captions then show the new number, kept ones the
    // old.
    int m_captionRound = 1;
    std::unique_ptr<workspace::FrameSelection> selection;
    std::unique_ptr<workspace::PageItemTypeChanges> changes;
};

TEST_F(PageItemTypeChangesTest, PositioningOfTheShownPagesSelectionIsOneStepThatPutsBackBothSnapshots)
{
    // Page 1 (index 0) is shown; the entry on page 2 is not touched.
    select({{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}});
    const QVariantList pagesBefore = output().inMemoryPageArray();
    const QVariantList listBefore = globals().getFolderFileListValue();

    changes->changeSelectionPositioningToManual();

    // Entries 1 and 2 are the pictures in cells (0, 1) and (1, 0) of the shown page.
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_placementType, 1).toInt(), toInt(PlacementType::Manual));
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_placementType, 2).toInt(), toInt(PlacementType::Manual));
    EXPECT_EQ(placementOf(0, 1, 1), toInt(PlacementType::Manual)); // the embedded picture's own cell
    EXPECT_EQ(placementOf(0, 0, 0), toInt(PlacementType::Automatic));
    EXPECT_EQ(placementOf(1, 0, 0), toInt(PlacementType::Automatic));
    // Entry 3 is the picture in the first cell of page 2, which was selected but not shown.
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_placementType, 3).toInt(), toInt(PlacementType::Automatic));
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Change Positioning Type"));

    const QVariantList pagesAfter = output().inMemoryPageArray();
    const QVariantList listAfter = globals().getFolderFileListValue();
    undoStack().undo();
    // Whole snapshots are compared, so a leftover in a cell or entry that the test does not name
    // would show as well.
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
    EXPECT_EQ(globals().getFolderFileListValue(), listBefore);
    undoStack().redo();
    EXPECT_EQ(output().inMemoryPageArray(), pagesAfter);
    EXPECT_EQ(globals().getFolderFileListValue(), listAfter);

    // A second change replaces the step.
    changes->changeSelectionPositioningToAutomatic();
    EXPECT_EQ(undoStack().count(), 1);
    EXPECT_EQ(placementOf(0, 0, 1), toInt(PlacementType::Automatic));
}

TEST_F(PageItemTypeChangesTest, ManualPositioningTravelsWithTheAutoFlowPicture)
{
    select({{0, 0, 1}}); // the second picture
    changes->changeSelectionPositioningToManual();

    // A picture inserted before it moves it one cell on.
    QVariantList list = globals().getFolderFileListValue();
    list.prepend(entryFor(QStringLiteral("/pictures/new.jpg")));
    globals().setFolderFileListValue(list);
    // The count is held apart from the list, so it is brought into line before the flow.
    globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    flow(false);

    // Picture 2 went from entry 1 to entry 2, and so from cell (0, 1) to (1, 0). Its old cell now
    // holds picture 1 and must not stay manual, which it would if the type belonged to the cell.
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 1, 0).toString(), QStringLiteral("/pictures/2.jpg"));
    EXPECT_EQ(placementOf(0, 1, 0), toInt(PlacementType::Manual));
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 0, 1).toString(), QStringLiteral("/pictures/1.jpg"));
    EXPECT_EQ(placementOf(0, 0, 1), toInt(PlacementType::Automatic));
}

TEST_F(PageItemTypeChangesTest, ManualCaptionKeepsTheCaptionShownUntilMadeAutomaticAgain)
{
    // (0, 0) auto-flow, (1, 1) embedded: both keep the caption composed in round 1.
    select({{0, 0, 0}, {0, 1, 1}});
    changes->changeSelectionCaptionTypeToManual();
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Change Caption Type"));
    // The auto-flow picture's kind and text go into its list entry; for the embedded one the cell
    // is checked.
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_captionType, 0).toInt(), toInt(CaptionType::Custom));
    EXPECT_EQ(entryValue(entryKeys::pageItemKey_captionText, 0).toString(), QStringLiteral("1 /pictures/1.jpg"));
    EXPECT_EQ(cellValue(item::captionType, 0, 1, 1).toInt(), toInt(CaptionType::Custom));

    m_captionRound = 2;
    flow(false);
    // A flow in round 2 would compose "2 ..." for an automatic caption; the leading 1 shows that
    // the text was kept.
    EXPECT_EQ(cellValue(item::captionText, 0, 0, 0).toString(), QStringLiteral("1 /pictures/1.jpg"));
    EXPECT_EQ(cellValue(item::captionText, 0, 1, 1).toString(), QStringLiteral("1 /embedded.jpg"));

    changes->changeSelectionCaptionTypeToAutomatic();
    // The change composes the captions anew by itself, without a flow() call from the test.
    EXPECT_EQ(cellValue(item::captionText, 0, 0, 0).toString(), QStringLiteral("2 /pictures/1.jpg"));
    EXPECT_EQ(cellValue(item::captionText, 0, 1, 1).toString(), QStringLiteral("2 /embedded.jpg"));

    changes->changeSelectionCaptionTypeToManual();
    m_captionRound = 3;
    flow(false);
    EXPECT_EQ(cellValue(item::captionText, 0, 0, 0).toString(), QStringLiteral("2 /pictures/1.jpg"));

    // A picture without a caption gets the typed kind with the text it has (none).
    selection->removeAllItemSelectionEntries();
    select({{0, 0, 1}});
    // Sets up a picture with no caption; the flow carries that to the cell before the manual
    // change reads it.
    changes->setCaptionType(CaptionType::None, 0, 0, 1);
    flow(false);
    changes->changeSelectionCaptionTypeToManual();
    EXPECT_EQ(cellValue(item::captionType, 0, 0, 1).toInt(), toInt(CaptionType::Custom));
    EXPECT_EQ(cellValue(item::captionText, 0, 0, 1).toString(), QString());
}

TEST_F(PageItemTypeChangesTest, SettersWriteOnlyWherePicturesKeepTheirTypes)
{
    setCellValue(toInt(ItemType::Skipped), item::itemType, 2, 0, 0);
    flow(false);
    const QVariantList listBefore = globals().getFolderFileListValue();
    // A skipped cell, an empty cell (page 3 holds no picture after the skip), a cell
    // outside the grid and a page that does not exist.
    for (const GridCell &cell : {GridCell{2, 0, 0}, GridCell{2, 1, 1}, GridCell{0, 2, 0}, GridCell{9, 0, 0}}) {
        const QVariantMap before = output().pageItemDictionaryForItem(cell.page, cell.row, cell.column);
        changes->setPlacementType(PlacementType::Manual, cell.page, cell.row, cell.column);
        changes->setCaptionType(CaptionType::Custom, cell.page, cell.row, cell.column);
        EXPECT_EQ(output().pageItemDictionaryForItem(cell.page, cell.row, cell.column), before)
            << cell.page << " " << cell.row << " " << cell.column;
    }
    // An entry belonging to some other picture must not be hit in place of the missing one.
    EXPECT_EQ(globals().getFolderFileListValue(), listBefore);
}

TEST_F(PageItemTypeChangesTest, BatchCountsOnlyThePicturesItChangesThenReportsNoChanges)
{
    // Two pictures are manual already: the third (page 1) and the fifth (page 2).
    select({{0, 1, 0}, {1, 0, 1}});
    // Page 2 has to be shown for the fifth picture to change, then page 1 for the third. Selecting
    // again in between also clears the undo stack.
    output().setPreviewPageNumber(2);
    changes->changeSelectionPositioningToManual();
    output().setPreviewPageNumber(1);
    select({{0, 1, 0}});
    changes->changeSelectionPositioningToManual();

    // The shown page only: four pictures there, one of them manual already.
    EXPECT_EQ(changes->batchChangePositioning(PlacementType::Manual, BatchScope::ShownPage), 3);
    EXPECT_EQ(placementOf(1, 0, 0), toInt(PlacementType::Automatic));
    // Every page: seven auto-flow pictures and the embedded one, five manual by now.
    EXPECT_EQ(changes->batchChangePositioning(PlacementType::Manual, BatchScope::AllPages), 3);
    EXPECT_EQ(changes->batchChangePositioning(PlacementType::Manual, BatchScope::AllPages), 0);
    // Nothing changed, yet the apply is its own step.
    EXPECT_EQ(undoStack().count(), 1);
    EXPECT_EQ(changes->batchChangePositioning(PlacementType::Automatic, BatchScope::AllPages), 8);

    EXPECT_EQ(workspace::PageItemTypeChanges::batchResultText(3), QStringLiteral("Positioning changed for 3 image(s)"));
    EXPECT_EQ(workspace::PageItemTypeChanges::batchResultText(0), QStringLiteral("No changes"));
}

TEST_F(PageItemTypeChangesTest, SheetStaysOpenAndShowsEachApplysResult)
{
    QWidget window;
    // The guarded pointer turns null when the sheet is deleted, which the end of the test waits
    // for.
    QPointer<workspace::BatchPositioningSheet> sheet = workspace::BatchPositioningSheet::showOver(*changes, &window);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QStringList results;
    // Index 1 in both pop-ups stands for manual and every page: all eight pictures start
    // automatic, and the first apply reports 8.
    sheet->makeAllPopUp()->setCurrentIndex(1);
    sheet->scopePopUp()->setCurrentIndex(1);
    clickButton(*sheet, QStringLiteral("Apply"));
    results << sheet->resultText();
    clickButton(*sheet, QStringLiteral("Apply"));
    results << sheet->resultText();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(results,
              (QStringList{QStringLiteral("Positioning changed for 8 image(s)"), QStringLiteral("No changes")}));
    clickButton(*sheet, QStringLiteral("Done"));
    // Closed, it goes.
    EXPECT_TRUE(QTest::qWaitFor([&sheet] { return sheet.isNull(); }, 5000));
}

TEST_F(PageItemTypeChangesTest, SkipTurnsEverySelectedCellAndOneUndoBringsThemAllBack)
{
    // Page 3: an eighth picture at (0, 0), a skipped cell, two empty cells.
    QVariantList list = globals().getFolderFileListValue();
    // Seven pictures and the embedded one fill two pages exactly, so it takes an eighth to put a
    // picture on page 3.
    list.append(entryFor(QStringLiteral("/pictures/8.jpg")));
    globals().setFolderFileListValue(list);
    globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    setCellValue(toInt(ItemType::Skipped), item::itemType, 2, 0, 1);
    flow(false);
    ASSERT_EQ(cellValue(item::pictureFilePath, 2, 0, 0).toString(), QStringLiteral("/pictures/8.jpg"));
    output().setPreviewPageNumber(3);
    // An empty cell, the skipped one and the picture; an entry on page 1 is ignored.
    select({{2, 1, 1}, {2, 0, 1}, {2, 0, 0}, {0, 0, 0}});
    const QVariantList pagesBefore = output().inMemoryPageArray();
    const QVariantList listBefore = globals().getFolderFileListValue();

    // Each selected cell turns according to what it was: the picture's cell and the empty one
    // become skipped, while the skipped one opens again. Picture 8 then flows from (0, 0) to (0,
    // 1).
    changes->skipSelectedCells();
    EXPECT_EQ(cellValue(item::itemType, 2, 0, 0).toInt(), toInt(ItemType::Skipped));
    // Unskipped, the cell takes the picture the skipped cell before it gave up.
    EXPECT_EQ(cellValue(item::pictureFilePath, 2, 0, 1).toString(), QStringLiteral("/pictures/8.jpg"));
    EXPECT_EQ(cellValue(item::itemType, 2, 1, 1).toInt(), toInt(ItemType::Skipped));
    EXPECT_EQ(cellValue(item::itemType, 0, 0, 0).toInt(), toInt(ItemType::AutoFlowPicture));
    // Three cells turned and a picture moved, yet there is one entry to undo.
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Item Change"));

    const QVariantList pagesAfter = output().inMemoryPageArray();
    undoStack().undo();
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
    EXPECT_EQ(globals().getFolderFileListValue(), listBefore);
    undoStack().redo();
    EXPECT_EQ(output().inMemoryPageArray(), pagesAfter);
}

} // namespace
} // namespace vellora::testing
