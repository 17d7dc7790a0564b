// Adding and removing pages, the pages' selected flags, template stripping, and the
// "Item Change" and "Page Change" undo steps.
#include "FlowFixture.h"

#include "support/FakeAddPagesSheet.h"
#include "support/VariantCompare.h"

#include "model/AddPagesSheet.h"
#include "model/UndoStack.h"

#include <QUndoCommand>

namespace vellora::model {
namespace {

namespace item = keys::pageItem;
namespace pageKeys = keys::pageInfo;
using Kind = testing::FakeUserInteraction::Kind;

// An extra key that the page model does not use. It tells pages without pictures apart, and pages
// made by the model lack it.
const QString kMark = QStringLiteral("testPageMark");

class PageOperationsTest : public testing::FlowTest
{
protected:
    // `count` pages, each marked with its number (0-based) so that the order can be read.
    void setMarkedPages(int count)
    {
        QVariantList pages;
        for (int i = 0; i < count; ++i) {
            QVariantMap page = makeRegularPageInfo();
            page.insert(kMark, i);
            pages.append(page);
        }
        output().setInMemoryPageArray(pages);
        // The document keeps its page count apart from the page array, so a test that replaces the
        // array sets both.
        globals().getOutputValue().insert(keys::output::numberOfPages, count);
    }
    // The marks of the pages in order; -1 for a page without one.
    QList<int> marks()
    {
        QList<int> result;
        for (qint64 i = 0; i < output().pageCount(); ++i)
            result.append(output().pageInfo(i).value(kMark, -1).toInt());
        return result;
    }
    // Clears the old flags first, so afterwards exactly the given pages are selected. Indexes
    // start at 0.
    void selectPages(const QList<int> &pages)
    {
        output().removeAllPageInfoSelectedFlag();
        for (int page : pages)
            output().setPageInfoSelectedFlag(true, page);
    }
    // A step that is none of the page model's, to see whether the stack was touched.
    void pushForeignStep() { undoStack().push(new QUndoCommand(QStringLiteral("Foreign"))); }
    // Where each picture path shows, as "page/row/column" texts.
    QMap<QString, QStringList> picturesShown()
    {
        // Each path maps to a list of places, so a picture shown twice appears as a list of two
        // and one that is lost has no entry.
        QMap<QString, QStringList> shown;
        for (qint64 page = 0; page < output().pageCount(); ++page) {
            for (int r = 0; r < output().rowCount(); ++r) {
                for (int c = 0; c < output().columnCount(); ++c) {
                    if (itemTypeHoldsPicture(cellValue(item::itemType, page, r, c).toInt()))
                        shown[cellValue(item::pictureFilePath, page, r, c).toString()].append(
                            QStringLiteral("%1/%2/%3").arg(page).arg(r).arg(c));
                }
            }
        }
        return shown;
    }
};

TEST_F(PageOperationsTest, AddsPagesInTheFourPlaces)
{
    // The shown page counts from 1, the marks from 0. With page 3 shown, the pages inserted after
    // it go to index 3, behind mark 2, and those inserted before it go to index 2. Before page 1
    // is the same as the beginning, and after page 5 the same as the end.
    const struct
    {
        AddPagesPlace place;
        int shownPage;
        QList<int> order;
    } cases[] = {
        {AddPagesPlace::EndOfDocument, 3, {0, 1, 2, 3, 4, -1, -1}},
        {AddPagesPlace::BeginningOfDocument, 3, {-1, -1, 0, 1, 2, 3, 4}},
        {AddPagesPlace::AfterCurrentPage, 3, {0, 1, 2, -1, -1, 3, 4}},
        {AddPagesPlace::BeforeCurrentPage, 3, {0, 1, -1, -1, 2, 3, 4}},
        {AddPagesPlace::BeforeCurrentPage, 1, {-1, -1, 0, 1, 2, 3, 4}},
        {AddPagesPlace::AfterCurrentPage, 5, {0, 1, 2, 3, 4, -1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.place) << " at page " << c.shownPage);
        // Every case starts again from five marked pages, since the one before has left seven.
        setMarkedPages(5);
        selectPages({2});
        output().setPreviewPageNumber(c.shownPage);
        events.clear();
        // Put on the stack so that the count of 1 below proves that adding pages drops the earlier
        // steps.
        pushForeignStep();
        globals().pageModelFlags() = PageModelFlags();
        EXPECT_TRUE(output().addPages(2, c.place));
        EXPECT_EQ(marks(), c.order);
        EXPECT_EQ(numberOfPages(), 7);
        // Only this step can be undone.
        EXPECT_EQ(undoStack().count(), 1);
        EXPECT_EQ(undoStack().undoText(), QStringLiteral("Page Change"));
        const PageModelFlags &flags = globals().pageModelFlags();
        EXPECT_TRUE(flags.fileListChanged);
        EXPECT_TRUE(flags.frameAnglesNeedReset);
        // The flag must be down again when addPages returns.
        EXPECT_FALSE(flags.pagesUpdating);
        // The table reloads, and the selected page keeps its selection.
        EXPECT_EQ(events.count(PageChange::Count), 1);
        EXPECT_GE(events.count(PageChange::Selection), 1);
        // The selection moves with its page: with two pages put at the beginning, the page marked
        // 2 is found at index 4.
        EXPECT_EQ(output().selectedPageIndexes(), QList<int>{int(c.order.indexOf(2))});
    }
}

TEST_F(PageOperationsTest, AddedPagesReceiveThePicturesThatFollowTheShownPage)
{
    // One cell on each page makes the page index equal to the picture's place in the order, which
    // keeps the expected numbers simple.
    setGrid(1, 1);
    setPages(5);
    setPictures(numberedPictures(5));
    flow();
    output().setPageInfoSelectedFlag(true, 0);
    // Taken after the selected flag is set, so that the comparison after undo covers the selection
    // as well.
    const QVariantList before = output().inMemoryPageArray();
    output().setPreviewPageNumber(3);
    ASSERT_TRUE(output().addPages(2, AddPagesPlace::AfterCurrentPage));
    // Pictures 4 and 5 move from the old pages at index 3 and 4 to the new ones now at those
    // places. The old pages slide to index 5 and 6 and are left empty, with cells of type 2.
    EXPECT_EQ(cellValue(item::pictureFilePath, 3, 0, 0).toString(), QStringLiteral("/pictures/4.jpg"));
    EXPECT_EQ(cellValue(item::pictureFilePath, 4, 0, 0).toString(), QStringLiteral("/pictures/5.jpg"));
    EXPECT_EQ(cellValue(item::itemType, 5, 0, 0).toInt(), 2);
    EXPECT_EQ(entryPage(4), 4);

    // Undo puts the five pages back, with page 1 selected, and flows again.
    undoStack().undo();
    EXPECT_EQ(output().pageCount(), 5);
    EXPECT_EQ(numberOfPages(), 5);
    // The flags are part of the page maps, so they return with the snapshot.
    EXPECT_EQ(output().selectedPageIndexes(), QList<int>{0});
    EXPECT_GE(events.count(PageChange::Selection), 1);
    EXPECT_EQ(entryPage(4), 4);
    EXPECT_EQ(cellValue(item::pictureFilePath, 4, 0, 0).toString(), QStringLiteral("/pictures/5.jpg"));
    // Every value comes back with its kind (floats stay floats through the snapshot).
    EXPECT_TRUE(testing::variantsIdentical(output().inMemoryPageArray(), before));
    undoStack().redo();
    EXPECT_EQ(output().pageCount(), 7);
    EXPECT_EQ(cellValue(item::pictureFilePath, 3, 0, 0).toString(), QStringLiteral("/pictures/4.jpg"));
}

TEST_F(PageOperationsTest, AddPagesCountIsKeptWithinTheMaximum)
{
    // A count of 0 or less does nothing and stays silent; a beep means that pages were asked for
    // but none fit. A page of 4 x 3 takes 12 cells, so a limit of 120 cells allows 10 pages: 8 + 5
    // is cut to 10, and 10 + 1 is refused.
    const struct
    {
        int pages;
        qint64 count;
        qint64 expected;
        bool beeps;
        PageModelLimits limits = {};
    } cases[] = {
        {3, 0, 3, false},
        {3, -2, 3, false},
        {int(kMaximumPageCount) - 1, 5, kMaximumPageCount, false},
        {int(kMaximumPageCount), 1, kMaximumPageCount, true},
        // Pages of 4 x 3 cells, at most 120 cells in all.
        {8, 5, 10, false, {120, kMaximumGridSide}},
        {10, 1, 10, true, {120, kMaximumGridSide}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pages << " + " << c.count << " within " << c.limits.maximumCells);
        setGrid(4, 3);
        // Set for every case, so that a limit from an earlier case does not carry over; cases
        // without limits of their own use the defaults.
        output().setPageModelLimits(c.limits);
        setPages(c.pages);
        undoStack().clear();
        pushForeignStep();
        user().calls.clear();
        events.clear();
        globals().pageModelFlags() = PageModelFlags();
        const bool added = output().addPages(c.count, AddPagesPlace::EndOfDocument);
        // Adding fewer pages than asked for still counts as success. False means that the number
        // of pages did not change.
        EXPECT_EQ(added, c.expected != c.pages);
        EXPECT_EQ(output().pageCount(), c.expected);
        EXPECT_EQ(numberOfPages(), c.expected);
        EXPECT_EQ(user().count(Kind::Beep), c.beeps ? 1 : 0);
        if (!added) {
            // Nothing changed: the earlier step is still there, nothing asks for a re-flow.
            EXPECT_EQ(undoStack().count(), 1);
            EXPECT_EQ(undoStack().undoText(), QStringLiteral("Foreign"));
            EXPECT_FALSE(globals().pageModelFlags().fileListChanged);
            EXPECT_TRUE(events.order.isEmpty());
        }
    }
}

TEST_F(PageOperationsTest, SheetShowsItsHintAndPlacesAndAddsWhatItAnswers)
{
    testing::FakeAddPagesSheet &sheet = addPagesSheet();
    setGrid(4, 3);
    setPages(1);
    // One page holds 12 of the 35 pictures. The other 23 need two more pages of 12 cells, which is
    // the number in the hint.
    setPictures(numberedPictures(35));
    flow(false); // 23 pictures find no cell
    // The fake sheet has no answer yet, which stands for a cancelled sheet: it is shown, but no
    // page is added.
    output().addPagesButtonAction();
    ASSERT_TRUE(sheet.shown);
    EXPECT_EQ(sheet.shown->hint, QStringLiteral("Additional pages to fit all Auto-Flow images: 2"));
    EXPECT_TRUE(sheet.shown->currentPagePlacesEnabled);
    EXPECT_EQ(output().pageCount(), 1); // cancelled

    setPages(3);
    // With two pages selected there is no single current page, so the places relative to it are
    // switched off. The answer below names one of them all the same.
    selectPages({0, 2});
    setPictures(numberedPictures(3));
    flow(false);
    sheet.answer = AddPagesChoice{2, AddPagesPlace::BeforeCurrentPage};
    output().addPagesButtonAction();
    // Three pictures fit on the three pages, so there is nothing to suggest.
    EXPECT_EQ(sheet.shown->hint, QString());
    EXPECT_FALSE(sheet.shown->currentPagePlacesEnabled);
    EXPECT_EQ(output().pageCount(), 5);
    // The places relative to the shown page were not on offer: the pages went to the end.
    EXPECT_TRUE(output().getPageInfoSelectedFlagForPageIndex(2));
    // Index 4 belongs to an added page, which must not start out selected. The old pages keep
    // index 0 to 2.
    EXPECT_FALSE(output().getPageInfoSelectedFlagForPageIndex(4));
}

TEST_F(PageOperationsTest, RemovesTheSelectedPagesButNeverTheLast)
{
    // When all pages are selected the first one stays, so a document always has a page. A single
    // page or an empty selection gives a beep, while a cancelled question ends without one.
    const struct
    {
        int pages;
        QList<int> selected;
        bool confirmed;
        QList<int> left;
        int beeps;
    } cases[] = {
        {4, {0, 1, 2, 3}, true, {0}, 0}, {4, {1, 3}, true, {0, 2}, 0}, {4, {2}, false, {0, 1, 2, 3}, 0},
        {1, {0}, true, {0}, 1},          {3, {}, true, {0, 1, 2}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pages << " pages, " << c.selected.size() << " selected");
        setMarkedPages(c.pages);
        selectPages(c.selected);
        undoStack().clear();
        pushForeignStep();
        user().calls.clear();
        // Queued before the action, because the question is asked and answered while the action
        // runs.
        user().cautionResponses.enqueue(c.confirmed);
        const qint64 removed = output().removePagesButtonAction();
        // Drops an answer that was not used, as may happen when the action ends with a beep;
        // otherwise the next case would receive it.
        user().cautionResponses.clear();
        EXPECT_EQ(marks(), c.left);
        EXPECT_EQ(removed, c.pages - c.left.size());
        EXPECT_EQ(numberOfPages(), c.left.size());
        EXPECT_EQ(user().count(Kind::Beep), c.beeps);
        if (removed > 0) {
            const auto *asked = user().last(Kind::CautionAlert);
            ASSERT_NE(asked, nullptr);
            EXPECT_EQ(asked->message, QStringLiteral("Are you sure you want to remove the selected pages?"));
            EXPECT_EQ(asked->firstButton, QStringLiteral("Remove"));
            EXPECT_EQ(asked->secondButton, QStringLiteral("Cancel"));
            EXPECT_EQ(undoStack().count(), 1);
            EXPECT_EQ(undoStack().undoText(), QStringLiteral("Page Change"));
            // The selected pages are gone, so the selection falls to the first remaining page.
            EXPECT_EQ(output().selectedPageIndexes(), QList<int>{0});
            EXPECT_FALSE(globals().pageModelFlags().fileListChanged); // flowed again at once
            undoStack().undo();
            EXPECT_EQ(marks().size(), c.pages);
            EXPECT_EQ(numberOfPages(), c.pages);
        } else {
            // Neither a refusal nor a cancelled question may touch the undo stack.
            EXPECT_EQ(undoStack().undoText(), QStringLiteral("Foreign"));
        }
        globals().pageModelFlags() = PageModelFlags();
        // The line above replaces the whole set of flags, so this one has to be raised again for
        // the next case.
        globals().pageModelFlags().startupFinished = true;
    }
}

TEST_F(PageOperationsTest, RemovesEmptyPagesAndReports)
{
    // A page counts as empty when no cell inside the grid holds a picture. If all pages are empty
    // the first stays, so three empty pages report two removed. A missing report means that the
    // question was cancelled and no alert may follow.
    const struct
    {
        const char *name;
        QList<bool> holdsPicture;
        bool confirmed;
        QList<int> left;
        const char *report;
    } cases[] = {
        {"all empty", {false, false, false}, true, {0}, "2 page(s) were removed."},
        {"all empty, cancelled", {false, false, false}, false, {0, 1, 2}, nullptr},
        {"one empty page", {false}, true, {0}, "Page 1 is empty but it cannot be removed."},
        {"none empty", {true, true}, true, {0, 1}, "No empty pages found."},
        {"mixed", {true, false, true, false}, true, {0, 2}, "2 page(s) were removed."},
        {"only the first holds a picture", {false, true}, true, {1}, "1 page(s) were removed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGrid(2, 2);
        setMarkedPages(int(c.holdsPicture.size()));
        setPictures({});
        // The marked pages start without cells, so the flow runs before single cells are written.
        flow(false);
        // Each entry of the list decides whether the page at the same index gets an embedded
        // picture. In the last case only the second page has one, so the first is removed and mark
        // 1 is left.
        for (int page = 0; page < c.holdsPicture.size(); ++page) {
            if (c.holdsPicture[page])
                setCellValue(int(ItemType::Embedded), item::itemType, page, 1, 1);
        }
        // A picture outside the grid does not count.
        QVariantList pages = output().inMemoryPageArray();
        QVariantMap first = pages[0].toMap();
        QVariantMap outside = newPageItem();
        outside.insert(item::itemType, 0);
        // Row 5 lies outside the 2 x 2 grid. The first page has this picture cell in every case
        // and is still treated as empty unless it also holds one inside the grid.
        first.insert(pageItemKey(5, 0), outside);
        pages[0] = first;
        // Lists and maps in a QVariant are values, so the changed page is put back into the list,
        // and the list into the model.
        output().setInMemoryPageArray(pages);

        user().calls.clear();
        user().cautionResponses.enqueue(c.confirmed);
        output().removeEmptyPagesAction();
        user().cautionResponses.clear();
        EXPECT_EQ(marks(), c.left);
        // Both a removal and a cancelled question leave the first page selected; reports that
        // nothing could be removed are not checked for this.
        if (!c.report || QString::fromUtf8(c.report).contains(QStringLiteral("were removed"))) {
            EXPECT_EQ(output().selectedPageIndexes(), QList<int>{0}); // as the table shows
        }
        EXPECT_FALSE(globals().pageModelFlags().pagesUpdating);
        const auto *report = user().last(Kind::ModalAlert);
        if (c.report) {
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->message, QString::fromUtf8(c.report));
            EXPECT_EQ(report->firstButton, QStringLiteral("OK"));
            EXPECT_EQ(report->informative, QString());
        } else {
            EXPECT_EQ(report, nullptr);
        }
    }
}

TEST_F(PageOperationsTest, SelectedFlagsIgnorePagesThatDoNotExist)
{
    // Valid indexes are 0 and 1. Setting the flag at 2 or -1 must neither add a page nor move the
    // selection.
    setPages(2);
    output().setPageInfoSelectedFlag(true, 1);
    output().setPageInfoSelectedFlag(true, 2);
    output().setPageInfoSelectedFlag(true, -1);
    EXPECT_EQ(output().selectedPageIndexes(), QList<int>{1});
    EXPECT_TRUE(getPageInfoSelectedFlag(1));
    // A page that does not exist reads as not selected.
    EXPECT_FALSE(getPageInfoSelectedFlag(7));
    output().removeAllPageInfoSelectedFlag();
    EXPECT_EQ(output().numberOfSelectedPages(), 0);
}

TEST_F(PageOperationsTest, TemplateKeepsTheCellLayoutButNoPictures)
{
    setGrid(2, 2);
    setPages(1);
    setPictures(numberedPictures(2));
    flow();
    // Builds one cell of each sort: a flowed picture at 0-0, a skipped cell at 0-1, and at 1-0 an
    // embedded picture with its own placement, angle and span.
    setCellValue(int(ItemType::Skipped), item::itemType, 0, 0, 1);
    setCellValue(int(ItemType::Embedded), item::itemType, 0, 1, 0);
    setCellValue(QStringLiteral("/mine/own.jpg"), item::pictureFilePath, 0, 1, 0);
    setCellValue(1, item::placementType, 0, 1, 0);
    setCellValue(9, item::pictureBoxAngle, 0, 1, 0);
    setCellValue(1, item::horizontalSpan, 0, 1, 0);
    flow();
    QVariantList pages = output().inMemoryPageArray();
    // The reference for the layout values, taken after the last flow and before the cell outside
    // the grid is added.
    const QVariantMap before = pages.at(0).toMap();
    QVariantMap withOutside = before;
    QVariantMap outside = newPageItem();
    outside.insert(item::itemType, 0);
    outside.insert(item::pictureFilePath, QStringLiteral("/outside.jpg"));
    withOutside.insert(pageItemKey(3, 3), outside);
    pages[0] = withOutside;

    const QVariantList &stripped = output().pageInfoArrayStrippingContentForTemplate(pages);
    // The array passed in is changed in place and returned by reference, so a caller who still
    // needs the pictures has to pass a copy.
    EXPECT_EQ(&stripped, &pages);
    const QVariantMap page = pages.at(0).toMap();
    // The flowed and the embedded picture both turn into empty cells of type 2, with path, index,
    // sequence and caption back at the defaults of a fresh cell.
    for (const auto &[row, column] : {std::pair{0, 0}, std::pair{1, 0}}) {
        const QVariantMap cell = page.value(pageItemKey(row, column)).toMap();
        EXPECT_EQ(cell.value(item::itemType).toInt(), 2);
        EXPECT_EQ(cell.value(item::pictureFilePath).toString(), QString());
        EXPECT_EQ(cell.value(item::pictureIndex).toInt(), -1);
        EXPECT_EQ(cell.value(item::imageSequence).toInt(), -1);
        EXPECT_EQ(cell.value(item::captionType).toInt(), 0);
        EXPECT_EQ(cell.value(item::captionText).toString(), QString());
    }
    const QVariantMap embedded = page.value(pageItemKey(1, 0)).toMap();
    const QVariantMap embeddedBefore = before.value(pageItemKey(1, 0)).toMap();
    // Placement, angle, box and span describe the layout and survive, although the cell no longer
    // holds its own picture.
    for (const QString &key : {item::placementType, item::pictureBoxAngle, item::pictureBoxRect, item::horizontalSpan})
        EXPECT_EQ(embedded.value(key), embeddedBefore.value(key)) << key.toStdString();
    EXPECT_EQ(page.value(pageItemKey(0, 1)), before.value(pageItemKey(0, 1))); // skipped stays
    // Only cells inside the grid are stripped; this one keeps its path.
    EXPECT_EQ(page.value(pageItemKey(3, 3)).toMap().value(item::pictureFilePath).toString(),
              QStringLiteral("/outside.jpg"));
    // The live pages are not touched.
    EXPECT_EQ(cellValue(item::itemType, 0, 1, 0).toInt(), 4);
}

TEST_F(PageOperationsTest, ItemChangesUndoAndRedoSeveralLevelsDeep)
{
    setGrid(2, 2);
    setPages(1);
    setPictures(numberedPictures(4));
    flow();
    const QVariantMap original = cell(0, 0, 1);
    // The state at index 0 is the cell before any edit, and index n is the cell after edit n. Undo
    // and redo are both checked against this list.
    QList<QVariantMap> states{original};
    for (int step = 1; step <= 3; ++step) {
        // Has to come before the change, as the step records the cell as it is at this moment.
        // Called afterwards, undo would restore the edited values.
        output().prepareUndoForPageItem(0, 0, 1);
        setCellValue(QStringLiteral("Caption %1").arg(step), item::captionText, 0, 0, 1);
        setCellValue(2, item::captionType, 0, 0, 1);
        setCellValue(float(step), item::imageCustomOffsetX, 0, 0, 1);
        states.append(cell(0, 0, 1));
    }
    EXPECT_EQ(undoStack().count(), 3);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Item Change"));
    events.clear();
    // Three edits were made, so the first undo returns to state 2 and the last to state 0, the
    // original.
    for (int step = 2; step >= 0; --step) {
        undoStack().undo();
        EXPECT_EQ(cell(0, 0, 1), states[step]) << step;
    }
    EXPECT_EQ(events.count(PageChange::Contents), 3);
    EXPECT_EQ(events.count(PageChange::Items), 3);
    EXPECT_FALSE(globals().pageModelFlags().fileListChanged); // same type and spans: no re-flow
    for (int step = 1; step <= 3; ++step) {
        undoStack().redo();
        EXPECT_EQ(cell(0, 0, 1), states[step]) << step;
    }
    // A new edit after an undo drops the steps that could be redone.
    undoStack().undo();
    output().prepareUndoForPageItem(0, 0, 1);
    EXPECT_FALSE(undoStack().canRedo());
    // One step was undone, which left two, and the new one makes three again. The step that could
    // have been redone is gone.
    EXPECT_EQ(undoStack().count(), 3);
}

TEST_F(PageOperationsTest, UndoingATypeChangeFlowsThePicturesAgain)
{
    const struct
    {
        const char *name;
        QString key;
        QVariant value;
    } cases[] = {
        {"skipped", item::itemType, int(ItemType::Skipped)},
        {"span", item::horizontalSpan, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGrid(2, 2);
        setPages(1);
        setPictures(numberedPictures(4));
        flow();
        const QMap<QString, QStringList> initial = picturesShown();
        undoStack().clear();
        // The edit as the frame editing does it: step, change, re-flow.
        output().prepareUndoForPageItem(0, 0, 0);
        // A span of 1 also covers the neighbour at 0-1. Two cells change, so each needs a step of
        // its own, and the neighbour's type is set to match the span.
        if (c.key == item::horizontalSpan) {
            output().prepareUndoForPageItem(0, 0, 1);
            setCellValue(int(ItemType::CoveredBySpan), item::itemType, 0, 0, 1);
        }
        setCellValue(c.value, c.key, 0, 0, 0);
        // Changing a cell does not move the other pictures. The flag asks for a flow, and
        // updatePreviewNow carries it out.
        globals().pageModelFlags().fileListChanged = true;
        output().updatePreviewNow();
        // Makes sure that the edit really moved pictures; otherwise the comparison after undo
        // would prove nothing.
        ASSERT_NE(picturesShown(), initial);

        // Undoes everything, because the span case has two steps and the skipped case one.
        while (undoStack().canUndo())
            undoStack().undo();
        EXPECT_EQ(picturesShown(), initial); // each picture once, where it was

        while (undoStack().canRedo())
            undoStack().redo();
        const QMap<QString, QStringList> shown = picturesShown();
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
        // Either edit takes one of the four cells away. The fourth picture, at index 3, finds no
        // place and its entry gives -1.
        EXPECT_EQ(entryPage(3), -1);
    }
}

TEST_F(PageOperationsTest, ASnapshotForACellThatIsGoneDoesNothing)
{
    setGrid(2, 2);
    setPages(2);
    setPictures({});
    flow();
    output().prepareUndoForPageItem(1, 1, 1);
    setCellValue(QStringLiteral("Edited"), item::captionText, 1, 1, 1);
    output().prepareUndoForPageItem(0, 1, 1); // this cell stays in the item but leaves the grid
    // The smaller grid no longer has a cell 1-1, which both steps refer to.
    setGrid(1, 2);
    flow();
    const QVariantList pagesBefore = output().inMemoryPageArray();
    events.clear();
    // Both steps are used up but change no page and send no event, as their cell is outside the
    // grid.
    undoStack().undo();
    undoStack().undo();
    EXPECT_EQ(output().inMemoryPageArray(), pagesBefore);
    EXPECT_TRUE(events.order.isEmpty());
    // A cell that is missing from the start registers nothing.
    output().prepareUndoForPageItem(7, 0, 0);
    EXPECT_FALSE(undoStack().canUndo());

    // The cells come back: the redo steps of the skipped undos skip too; the steps work
    // again from then on.
    setGrid(2, 2);
    flow();
    // Written between the skipped undos and their redos. If the redos put back what they had
    // recorded, they would overwrite this caption.
    setCellValue(QStringLiteral("New"), item::captionText, 1, 1, 1);
    undoStack().redo();
    undoStack().redo();
    EXPECT_EQ(cellValue(item::captionText, 1, 1, 1).toString(), QStringLiteral("New"));
    undoStack().undo();
    undoStack().undo();
    // The first step was taken before any caption was set, so undoing it gives an empty text.
    // "New" is kept for the redo, and "Edited" is not seen again.
    EXPECT_EQ(cellValue(item::captionText, 1, 1, 1).toString(), QString());
    // One redo is enough: the step for the cell on page 1 was pushed first, so it is also the
    // first to be redone.
    undoStack().redo();
    EXPECT_EQ(cellValue(item::captionText, 1, 1, 1).toString(), QStringLiteral("New"));
}

TEST_F(PageOperationsTest, PageChangesUndoAndRedoSeveralLevelsDeep)
{
    setMarkedPages(2);
    QList<QList<int>> states{marks()};
    for (int step = 1; step <= 3; ++step) {
        // Records the whole page array before it is replaced. Each round then puts a page in
        // front, so the marks run from 0, 1 over 10, 0, 1 to 30, 20, 10, 0, 1.
        output().prepareUndoForPageInfoArray();
        QVariantList pages = output().inMemoryPageArray();
        QVariantMap page = makeRegularPageInfo();
        page.insert(kMark, 10 * step);
        pages.prepend(page);
        output().setInMemoryPageArray(pages);
        states.append(marks());
    }
    EXPECT_EQ(undoStack().count(), 3);
    for (int step = 2; step >= 0; --step) {
        events.clear();
        undoStack().undo();
        EXPECT_EQ(marks(), states[step]);
        // The document's page count has to follow the restored array, or the next rebuild would
        // add or drop pages.
        EXPECT_EQ(numberOfPages(), states[step].size());
        EXPECT_EQ(events.count(PageChange::Contents), 1); // flowed again and drawn
    }
    // A restored array can be edited in place without changing the step's snapshot.
    output().setPageInfoSelectedFlag(true, 1);
    for (int step = 1; step <= 3; ++step) {
        undoStack().redo();
        EXPECT_EQ(marks(), states[step]);
    }
    undoStack().undo();
    undoStack().undo();
    undoStack().undo();
    EXPECT_TRUE(output().getPageInfoSelectedFlagForPageIndex(0)); // the first page is selected
    // The flag set on this page after the first round of undos is not part of the snapshot and
    // does not return.
    EXPECT_FALSE(output().getPageInfoSelectedFlagForPageIndex(1));
}

TEST_F(PageOperationsTest, TheUndoStackKeepsFiftySteps)
{
    setGrid(1, 1);
    setPages(1);
    setPictures({});
    flow();
    // Ten more edits than the stack keeps, so steps 1 to 10 are dropped. Step 11 recorded the cell
    // as edit 10 left it, which is as far back as undo can go.
    for (int step = 1; step <= 60; ++step) {
        output().prepareUndoForPageItem(0, 0, 0);
        setCellValue(QStringLiteral("Edit %1").arg(step), item::captionText, 0, 0, 0);
    }
    EXPECT_EQ(undoStack().count(), UndoStack::kUndoLimit);
    while (undoStack().canUndo())
        undoStack().undo();
    // The ten oldest steps are gone: the earliest state left is that after edit 10.
    EXPECT_EQ(cellValue(item::captionText, 0, 0, 0).toString(), QStringLiteral("Edit 10"));
    while (undoStack().canRedo())
        undoStack().redo();
    EXPECT_EQ(cellValue(item::captionText, 0, 0, 0).toString(), QStringLiteral("Edit 60"));
}

} // namespace
} // namespace vellora::model
