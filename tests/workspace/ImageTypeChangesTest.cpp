/*
 * Covers turning pictures in page frames from auto-flow to embedded and back, locking pages, and
 * changing captions in batches. A picture that gets embedded leaves the picture list and stays in
 * its frame while the others flow around it; one given back returns to the list at the place its
 * frame implies. The tests therefore compare both sides, the list's paths and the pages' cells,
 * along with the selection, sort settings and undo stack. Where a test embeds a cell by hand, it
 * flows again so that the other pictures make room.
 */
#include "model/FlowFixture.h"
#include "support/DialogDriver.h"

#include "workspace/BatchCaptionsSheet.h"
#include "workspace/BatchImageTypeSheet.h"
#include "workspace/FrameSelection.h"
#include "workspace/ImageTypeChanges.h"
#include "workspace/PageItemTypeChanges.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <memory>

namespace vellora::testing {
namespace {

namespace item = model::keys::pageItem;
namespace entryKeys = model::keys::fileList;
namespace pictureKeys = model::keys::pictures;
using model::CaptionType;
using model::ItemType;
using model::toInt;
using workspace::BatchCaptionMode;
using workspace::BatchScope;
using workspace::GridCell;
using workspace::ImageTypeMake;

// A grid over three pages, flowed from a numbered picture list; the frame selection and
// the type changes over it.
class ImageTypeChangesTest : public FlowTest
{
protected:
    // Frames fill row by row and page by page: build(2, 2, 7) puts 1.jpg to 4.jpg on the first
    // page, 5.jpg to 7.jpg and an empty cell on the second, and leaves the third empty.
    void build(int rows, int columns, int pictures)
    {
        setGrid(rows, columns);
        setPages(3);
        setPictures(numberedPictures(pictures));
        flow(false);
        // Each object is handed the ones made before it, so this order is fixed, and TearDown()
        // releases them the other way round.
        selection = std::make_unique<workspace::FrameSelection>(model());
        changes = std::make_unique<workspace::PageItemTypeChanges>(model(), *selection);
        imageTypes = std::make_unique<workspace::ImageTypeChanges>(model(), *selection, *changes);
    }
    void TearDown() override
    {
        imageTypes.reset();
        changes.reset();
        selection.reset();
        FlowTest::TearDown();
    }

    // Replaces the whole selection. The sync with the picture list runs once after the last entry,
    // not per cell.
    void select(const QList<GridCell> &cells)
    {
        selection->removeAllItemSelectionEntries();
        for (const GridCell &cell : cells)
            selection->addEntry(cell);
        selection->syncPictureListSelections();
    }
    QStringList listPaths()
    {
        QStringList paths;
        for (const QVariant &entry : globals().getFolderFileListValue())
            paths.append(entry.toMap().value(entryKeys::filePath).toString());
        return paths;
    }
    // Each cell of the page as "type:file name".
    QStringList pageCells(qint64 page)
    {
        // Cells are read row by row, and only the last part of the path is kept. Type 0 is an
        // auto-flow picture and 4 an embedded one; a cell left without a picture reads 2: with
        // nothing after the colon.
        QStringList cells;
        for (int row = 0; row < output().rowCount(); ++row) {
            for (int column = 0; column < output().columnCount(); ++column) {
                const QVariantMap cell = output().pageItemDictionaryForItem(page, row, column);
                cells.append(QStringLiteral("%1:%2").arg(
                    cell.value(item::itemType).toString(),
                    cell.value(item::pictureFilePath).toString().section(QLatin1Char('/'), -1)));
            }
        }
        return cells;
    }
    // Both ends are included, and the numbers are those in the file names, which start at 1: type
    // 0 from 5 to 7 gives 0:5.jpg, 0:6.jpg and 0:7.jpg.
    static QStringList picturesOf(const QString &type, int first, int last)
    {
        QStringList cells;
        for (int i = first; i <= last; ++i)
            cells.append(QStringLiteral("%1:%2.jpg").arg(type).arg(i));
        return cells;
    }
    // Writes the cell alone and leaves the picture list as it is, so a path may end up both listed
    // and embedded. The cell keeps its frame in the next flow, and the other pictures move around
    // it.
    void embedCell(const QString &path, qint64 page, int row, int column)
    {
        setCellValue(toInt(ItemType::Embedded), item::itemType, page, row, column);
        setCellValue(path, item::pictureFilePath, page, row, column);
        setCellValue(toInt(CaptionType::Automatic), item::captionType, page, row, column);
    }

    std::unique_ptr<workspace::FrameSelection> selection;
    std::unique_ptr<workspace::PageItemTypeChanges> changes;
    std::unique_ptr<workspace::ImageTypeChanges> imageTypes;
};

TEST_F(ImageTypeChangesTest, PreviousAutoFlowPicturePassesOverCellsWithoutOne)
{
    build(2, 2, 0);
    // Page 1: pictures 0 and 1, a skipped cell, an embedded one. Page 2: a covered cell,
    // an embedded one, picture 2, an empty cell.
    const struct
    {
        GridCell cell;
        ItemType type;
        int index;
    } layout[] = {
        {{0, 0, 0}, ItemType::AutoFlowPicture, 0}, {{0, 0, 1}, ItemType::AutoFlowPicture, 1},
        {{0, 1, 0}, ItemType::Skipped, -1},        {{0, 1, 1}, ItemType::Embedded, -1},
        {{1, 0, 0}, ItemType::CoveredBySpan, -1},  {{1, 0, 1}, ItemType::Embedded, -1},
        {{1, 1, 0}, ItemType::AutoFlowPicture, 2}, {{1, 1, 1}, ItemType::EmptyAutoFlow, -1},
    };
    for (const auto &cell : layout) {
        setCellValue(toInt(cell.type), item::itemType, cell.cell.page, cell.cell.row, cell.cell.column);
        setCellValue(cell.index, item::pictureIndex, cell.cell.page, cell.cell.row, cell.cell.column);
    }
    const struct
    {
        GridCell cell;
        std::optional<qint64> expected;
    } cases[] = {
        {{0, 0, 0}, std::nullopt}, // the first cell of the document
        {{0, 0, 1}, 0},
        {{0, 1, 1}, 1}, // over a skipped cell
        {{1, 0, 0}, 1}, // the last one of the page before
        {{1, 1, 0}, 1}, // over covered and embedded cells, the cell itself not counted
        {{1, 1, 1}, 2},
        {{2, 0, 0}, 2},
    };
    // The answer is the nearest auto-flow picture strictly before the cell in reading order. For
    // {1, 1, 0}, itself picture 2, the two cells before it on that page and the last two of the
    // page before do not count, which leaves picture 1 in {0, 0, 1}.
    for (const auto &test : cases)
        EXPECT_EQ(imageTypes->indexOfPreviousAutoFlowImage(test.cell.page, test.cell.row, test.cell.column),
                  test.expected)
            << test.cell.page << " " << test.cell.row << " " << test.cell.column;
}

TEST_F(ImageTypeChangesTest, SelectionToEmbeddedAndBackKeepsEachPictureInItsFrame)
{
    build(2, 2, 7);
    pictures().setGlobal(int(model::SortFileName), pictureKeys::fileListSortAttribute);
    pictures().setGlobal(int(model::SortFolderName), pictureKeys::folderListSortAttribute);
    select({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}); // the entry on page 2 is not shown
    imageTypes->changeSelectionImageTypeToEmbedded();

    EXPECT_EQ(listPaths(), (QStringList{QStringLiteral("/pictures/1.jpg"), QStringLiteral("/pictures/4.jpg"),
                                        QStringLiteral("/pictures/5.jpg"), QStringLiteral("/pictures/6.jpg"),
                                        QStringLiteral("/pictures/7.jpg")}));
    // 2.jpg and 3.jpg have left the list but keep their frames, so 4.jpg still falls in the fourth
    // frame and the next page does not shift.
    EXPECT_EQ(pageCells(0), (QStringList{QStringLiteral("0:1.jpg"), QStringLiteral("4:2.jpg"),
                                         QStringLiteral("4:3.jpg"), QStringLiteral("0:4.jpg")}));
    EXPECT_EQ(pageCells(1), picturesOf(QStringLiteral("0"), 5, 7) + QStringList{QStringLiteral("2:")});
    EXPECT_TRUE(selection->cells().isEmpty());
    // Nothing went back into the list: the order settings stay.
    EXPECT_EQ(pictures().getGlobal(pictureKeys::fileListSortAttribute).toInt(), int(model::SortFileName));
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Change Image Type"));

    const QVariantList pagesEmbedded = output().inMemoryPageArray();
    const QVariantList listEmbedded = globals().getFolderFileListValue();
    // Selected against their frame order, 3.jpg before 2.jpg. The list must still come back as 1
    // to 7, so the frames decide the order, not the selection.
    select({{0, 1, 0}, {0, 0, 1}});
    int reloads = 0; // each reloads the whole picture list
    const QMetaObject::Connection counting = QObject::connect(
        &globals().events(), &model::ModelEvents::pictureListChanged, [&reloads](model::ListChanges changes) {
            if (changes & (model::ListChange::Entries | model::ListChange::Order))
                ++reloads;
        });
    imageTypes->changeSelectionImageTypeToAutoFlow();
    QObject::disconnect(counting);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(listPaths(), numberedPictures(7));
    EXPECT_EQ(pageCells(0), picturesOf(QStringLiteral("0"), 1, 4));
    // Given back in the order of their frames, the list is in manual order from now on.
    EXPECT_EQ(pictures().getGlobal(pictureKeys::fileListSortAttribute).toInt(), int(model::SortManual));
    EXPECT_EQ(pictures().getGlobal(pictureKeys::folderListSortAttribute).toInt(), int(model::SortManual));

    ASSERT_EQ(undoStack().count(), 1);
    // The stack holds one step even after two changes, and undoing it leads back to the embedded
    // state, not to the start.
    undoStack().undo();
    EXPECT_EQ(output().inMemoryPageArray(), pagesEmbedded);
    EXPECT_EQ(globals().getFolderFileListValue(), listEmbedded);
}

TEST_F(ImageTypeChangesTest, FilesGivenBackAtOneIndexKeepTheirFramesOrderAndAreListedOnce)
{
    build(2, 2, 7);
    // 3.jpg now has two frames: its flowed one on the first page and this embedded one in the last
    // cell of the third. The first batch counts 7 because this frame is embedded already.
    embedCell(QStringLiteral("/pictures/3.jpg"), 2, 1, 1); // listed already
    flow(false);
    // Every picture embedded, then all given back: none finds an auto-flow picture before it.
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::Embedded, BatchScope::AllPages), 7);
    EXPECT_TRUE(listPaths().isEmpty());
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::AutoFlow, BatchScope::AllPages), 8);
    // The count above is of frames, not list entries: eight frames are given back, but seven files
    // are listed.
    EXPECT_EQ(listPaths(), numberedPictures(7));
    EXPECT_EQ(pageCells(0), picturesOf(QStringLiteral("0"), 1, 4));
    // The second frame of /pictures/3.jpg was emptied all the same.
    EXPECT_EQ(pageCells(2), QStringList(4, QStringLiteral("2:")));
}

TEST_F(ImageTypeChangesTest, AFileTheListStillHoldsIsNotListedAgainWhenGivenBack)
{
    build(2, 2, 3);
    embedCell(QStringLiteral("/pictures/2.jpg"), 0, 1, 1); // listed already
    embedCell(QStringLiteral("/elsewhere/9.jpg"), 1, 0, 0);
    flow(false);
    select({{0, 1, 1}});
    // 2.jpg is still listed at index 1, so its embedded frame just empties and the list stays at
    // three.
    imageTypes->changeSelectionImageTypeToAutoFlow();
    EXPECT_EQ(listPaths(), numberedPictures(3));
    EXPECT_EQ(pageCells(0), picturesOf(QStringLiteral("0"), 1, 3) + QStringList{QStringLiteral("2:")});

    // Only 9.jpg is left embedded. Unlike 2.jpg it is not listed yet, and it goes after 3.jpg, the
    // last auto-flow picture before its frame.
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::AutoFlow, BatchScope::AllPages), 1);
    EXPECT_EQ(listPaths(), numberedPictures(3) + QStringList{QStringLiteral("/elsewhere/9.jpg")});
}

TEST_F(ImageTypeChangesTest, BatchImageTypeCountsTheShownPageOrAllAndReportsIt)
{
    build(2, 2, 7);
    // The embedded frame takes the last cell of the first page and pushes 4.jpg on, so the first
    // page flows three pictures and the second four. The batch counts below rest on this.
    embedCell(QStringLiteral("/embedded.jpg"), 0, 1, 1);
    flow(false);
    pictures().setGlobal(int(model::SortFileName), pictureKeys::fileListSortAttribute);

    // Nothing embedded on page 2 yet.
    output().setPreviewPageNumber(2);
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::AutoFlow, BatchScope::ShownPage), 0);
    EXPECT_EQ(pictures().getGlobal(pictureKeys::fileListSortAttribute).toInt(), int(model::SortFileName));
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::Embedded, BatchScope::ShownPage), 4);
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::Embedded, BatchScope::AllPages), 3);
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::Embedded, BatchScope::AllPages), 0);
    // Each apply is its own step.
    EXPECT_EQ(undoStack().count(), 1);

    // Given back, the picture that was embedded from the start lands in its frame again.
    EXPECT_EQ(imageTypes->batchChangeImageType(ImageTypeMake::AutoFlow, BatchScope::AllPages), 8);
    // 1.jpg to 3.jpg come before its frame at list indices 0 to 2, so it goes in at index 3, which
    // flows into the fourth cell of the first page.
    EXPECT_EQ(cellValue(item::pictureFilePath, 0, 1, 1).toString(), QStringLiteral("/embedded.jpg"));
    EXPECT_EQ(cellValue(item::itemType, 0, 1, 1).toInt(), toInt(ItemType::AutoFlowPicture));

    using Texts = workspace::ImageTypeChanges;
    EXPECT_EQ(Texts::batchResultText(ImageTypeMake::Embedded, 0), QStringLiteral("No images were changed"));
    EXPECT_EQ(Texts::batchResultText(ImageTypeMake::Embedded, 3), QStringLiteral("3 image(s) were embedded"));
    EXPECT_EQ(Texts::batchResultText(ImageTypeMake::AutoFlow, 1),
              QStringLiteral("1 image(s) were added to Auto-Flow list"));
}

TEST_F(ImageTypeChangesTest, LockingAPageEmbedsItsPicturesAndTheRestFlowOnAround)
{
    // Twelve cells a page hold 1 to 12, 13 to 24, then 25 to 30 with six cells left empty. Preview
    // page numbers start at 1 while cell pages start at 0, so preview page 2 is page 1 in the
    // cells.
    build(3, 4, 30);
    output().setPreviewPageNumber(2);
    select({{1, 0, 0}});
    changes->changeSelectionPositioningToManual(); // a step locking must drop

    int selectionSyncs = 0; // each sets every row's flag and the list views follow
    const QMetaObject::Connection counting = QObject::connect(
        &globals().events(), &model::ModelEvents::pictureListChanged, [&selectionSyncs](model::ListChanges changes) {
            if (changes & model::ListChange::Selection)
                ++selectionSyncs;
        });
    imageTypes->lockFlowImagesOnPage();
    QObject::disconnect(counting);
    EXPECT_EQ(selectionSyncs, 1);
    // mid(24) starts at 25.jpg, so the list has lost exactly 13 to 24.
    EXPECT_EQ(listPaths(), numberedPictures(12) + numberedPictures(30).mid(24));
    EXPECT_EQ(pageCells(0), picturesOf(QStringLiteral("0"), 1, 12));
    EXPECT_EQ(pageCells(1), picturesOf(QStringLiteral("4"), 13, 24));
    EXPECT_EQ(pageCells(2), picturesOf(QStringLiteral("0"), 25, 30) + QStringList(6, QStringLiteral("2:")));
    EXPECT_EQ(cellValue(item::pictureIndex, 1, 0, 0).toInt(), -1);
    EXPECT_TRUE(selection->cells().isEmpty());
    // Locking leaves no step of its own, and the one from the positioning change above is gone as
    // well.
    EXPECT_EQ(undoStack().count(), 0);

    select({{2, 0, 0}});
    imageTypes->lockFlowImagesInDocument();
    EXPECT_TRUE(selection->cells().isEmpty());
    EXPECT_TRUE(listPaths().isEmpty());
    EXPECT_EQ(pageCells(2), picturesOf(QStringLiteral("4"), 25, 30) + QStringList(6, QStringLiteral("2:")));
    EXPECT_EQ(undoStack().count(), 0);
}

TEST_F(ImageTypeChangesTest, BatchCaptionsChangeOnlyPicturesAndCountEachOnce)
{
    build(2, 2, 7);
    embedCell(QStringLiteral("/embedded.jpg"), 0, 1, 1);
    flow(false);
    const QString shown = cellValue(item::captionText, 0, 0, 0).toString();
    ASSERT_FALSE(shown.isEmpty());

    // Every picture's caption is automatic at this point, including the embedded cell's, so there
    // is nothing to change.
    EXPECT_EQ(changes->batchChangeCaptions(BatchCaptionMode::Automatic, BatchScope::AllPages), 0);
    // The shown page: three auto-flow pictures and the embedded one keep their text.
    EXPECT_EQ(changes->batchChangeCaptions(BatchCaptionMode::KeepShownText, BatchScope::ShownPage), 4);
    EXPECT_EQ(cellValue(item::captionType, 0, 0, 0).toInt(), toInt(CaptionType::Custom));
    // An auto-flow picture's typed text is held in its list entry as well as in its cell; 1.jpg is
    // entry 0.
    EXPECT_EQ(globals().getFolderFileListValue().at(0).toMap().value(entryKeys::pageItemKey_captionText).toString(),
              shown);
    EXPECT_EQ(cellValue(item::captionType, 1, 0, 0).toInt(), toInt(CaptionType::Automatic));

    const QVariantList pagesBefore = output().inMemoryPageArray();
    const QVariantList listBefore = globals().getFolderFileListValue();
    // Page 1's kept texts are emptied, page 2's captions made typed and empty: each once.
    // Text left in an empty cell of page 3 shows nowhere and is not counted.
    setCellValue(QStringLiteral("left over"), item::captionText, 2, 0, 0);
    // Four pictures on the first page and four on the second make 8, though the first four are
    // custom already and only lose their text.
    EXPECT_EQ(changes->batchChangeCaptions(BatchCaptionMode::KeepEmptyText, BatchScope::AllPages), 8);
    for (const GridCell &cell : {GridCell{0, 0, 0}, GridCell{0, 1, 1}, GridCell{1, 1, 1}}) {
        EXPECT_EQ(cellValue(item::captionType, cell.page, cell.row, cell.column).toInt(), toInt(CaptionType::Custom));
        EXPECT_EQ(cellValue(item::captionText, cell.page, cell.row, cell.column).toString(), QString());
    }

    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Change Caption Type"));
    undoStack().undo();
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
    EXPECT_EQ(globals().getFolderFileListValue(), listBefore);
    undoStack().redo();
    // After the redo every picture has a typed, empty caption, so the same batch finds nothing to
    // do.
    EXPECT_EQ(changes->batchChangeCaptions(BatchCaptionMode::KeepEmptyText, BatchScope::AllPages), 0);

    EXPECT_EQ(workspace::PageItemTypeChanges::batchCaptionsResultText(0), QStringLiteral("No captions changed"));
    EXPECT_EQ(workspace::PageItemTypeChanges::batchCaptionsResultText(2), QStringLiteral("2 caption(s) changed"));
}

TEST_F(ImageTypeChangesTest, SheetsStayOpenShowingEachApplysResult)
{
    build(2, 2, 7);
    QWidget window;
    // QPointer becomes null once the sheet is deleted, which is how the test sees it go after
    // Done.
    QPointer<workspace::BatchSheet> images = workspace::BatchImageTypeSheet::showOver(*imageTypes, &window);
    // Index 1 embeds and index 0 gives back to auto-flow; scope index 1 takes in all pages.
    images->makeAllPopUp()->setCurrentIndex(1);
    images->scopePopUp()->setCurrentIndex(1);
    clickButton(*images, QStringLiteral("Apply"));
    EXPECT_EQ(images->resultText(), QStringLiteral("7 image(s) were embedded"));
    clickButton(*images, QStringLiteral("Apply"));
    EXPECT_EQ(images->resultText(), QStringLiteral("No images were changed"));
    images->makeAllPopUp()->setCurrentIndex(0);
    clickButton(*images, QStringLiteral("Apply"));
    EXPECT_EQ(images->resultText(), QStringLiteral("7 image(s) were added to Auto-Flow list"));
    EXPECT_TRUE(images->isVisible());
    clickButton(*images, QStringLiteral("Done"));
    // Waiting runs the event loop, which a deferred deletion needs; five seconds is just the upper
    // limit.
    EXPECT_TRUE(QTest::qWaitFor([&images] { return images.isNull(); }, 5000));

    QPointer<workspace::BatchSheet> captions = workspace::BatchCaptionsSheet::showOver(*changes, &window);
    EXPECT_EQ(captions->windowModality(), Qt::WindowModal);
    // The scope is left at its default, the shown page, whose four captions change.
    captions->makeAllPopUp()->setCurrentIndex(2);
    clickButton(*captions, QStringLiteral("Apply"));
    EXPECT_EQ(captions->resultText(), QStringLiteral("4 caption(s) changed"));
    // This goes over all pages, yet the result is again 4: the four just changed go back to
    // automatic, and the three on the second page never left it.
    captions->makeAllPopUp()->setCurrentIndex(0);
    captions->scopePopUp()->setCurrentIndex(1);
    clickButton(*captions, QStringLiteral("Apply"));
    EXPECT_EQ(captions->resultText(), QStringLiteral("4 caption(s) changed"));
    clickButton(*captions, QStringLiteral("Done"));
    EXPECT_TRUE(QTest::qWaitFor([&captions] { return captions.isNull(); }, 5000));
}

} // namespace
} // namespace vellora::testing
