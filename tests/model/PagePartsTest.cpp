// The parts of the output controller on their own: each works on what it was handed,
// not on the shared controller; and the undo step base they share.
#include "FlowFixture.h"

#include "model/AddPagesSheet.h"
#include "model/AutoFlow.h"
#include "model/ItemSelection.h"
#include "model/PageArray.h"
#include "model/PageOperations.h"
#include "model/UndoCommand.h"

#include <QUndoStack>

namespace vellora::model {
namespace {

namespace item = keys::pageItem;
using PagePartsTest = testing::FlowTest;

// Counts the work its steps run.
class CountingStep final : public UndoCommand
{
public:
    // The counters belong to the test and are held by reference, because the stack owns and
    // deletes the steps while the test still reads the counts.
    CountingStep(int &undone, int &redone, UndoMergeId id)
        : UndoCommand(QStringLiteral("Counting"), id), m_undone(undone), m_redone(redone)
    {
    }

protected:
    void undoStep() override { ++m_undone; }
    void redoStep() override { ++m_redone; }

private:
    int &m_undone;
    int &m_redone;
};

TEST(UndoCommandBase, PushRunsNothingThenUndoAndRedoRunTheSteps)
{
    QUndoStack stack;
    int undone = 0;
    int redone = 0;
    // QUndoStack::push calls redo on a new command at once, so the base has to swallow that first
    // call; otherwise the step would run a second time.
    stack.push(new CountingStep(undone, redone, UndoMergeId::None));
    EXPECT_EQ(redone, 0); // the work was done before the push
    stack.undo();
    stack.redo();
    stack.undo();
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(redone, 1);

    // Steps of one merge id without a merge of their own stay apart.
    stack.clear();
    stack.push(new CountingStep(undone, redone, UndoMergeId::PictureOffset));
    // QUndoStack offers a new command to the one before it when their ids match, so two entries
    // remain only because the base declines the merge.
    stack.push(new CountingStep(undone, redone, UndoMergeId::PictureOffset));
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.command(0)->id(), int(UndoMergeId::PictureOffset));
}

TEST_F(PagePartsTest, AFlowFillsThePagesAndGuttersItWasHandedOnly)
{
    setGrid(2, 2);
    setPages(1);
    setPictures(numberedPictures(6));
    output().updatePageInfoArray();
    const QVariantList shared = output().inMemoryPageArray();

    PageArray pages(globals());
    pages.setPages({makeRegularPageInfo()});
    // Both gutters start at -1 so that a flow which left them untouched would show in the
    // comparison below.
    Gutters gutters{-1.0f, -1.0f};
    const PageModelLimits limits;
    const ModelPorts ports = model().ports();
    AutoFlow flow(globals(), pages, gutters, limits, ports);
    // Six pictures need two pages of four cells and the array holds one, so the flow has to add a
    // page. The flag is set after the shared flow has run.
    globals().pageModelFlags().autoAddPagesRequested = true;
    flow.updatePageInfoArray();

    EXPECT_EQ(pages.pageCount(), 2);
    // Page 1, row 0, column 1, counted from zero: the first page takes four pictures, so this cell
    // holds index 4 + 1 = 5, the sixth.
    EXPECT_EQ(pages.getPageItemObject(item::pictureFilePath, 1, 0, 1), QVariant(QStringLiteral("/pictures/6.jpg")));
    EXPECT_EQ(gutters.horizontal, output().layoutGeometry().gutters().horizontal);
    EXPECT_EQ(gutters.vertical, output().layoutGeometry().gutters().vertical);
    EXPECT_EQ(output().inMemoryPageArray(), shared);
}

TEST_F(PagePartsTest, PageOperationsPushOnTheStackTheyWereHandedOrNone)
{
    setGrid(2, 2);
    setPages(1);
    output().updatePageInfoArray();
    const ModelPorts ports = model().ports();
    const PageModelLimits limits;

    for (const bool withStack : {false, true}) {
        SCOPED_TRACE(withStack);
        PageArray pages(globals());
        pages.setPages({makeRegularPageInfo()});
        Gutters gutters;
        AutoFlow flow(globals(), pages, gutters, limits, ports);
        // Declared after the pages and the flow, so the steps it owns are destroyed before the
        // objects they work on.
        QUndoStack own;
        PageOperations operations(globals(), pages, flow, limits, ports, withStack ? &own : nullptr);
        const int sharedSteps = undoStack().count();

        ASSERT_TRUE(operations.addPages(2, AddPagesPlace::EndOfDocument, 1));
        EXPECT_EQ(pages.pageCount(), 3);
        EXPECT_EQ(undoStack().count(), sharedSteps);
        // Without a stack the pages are still added but nothing is recorded. With one, both pages
        // form a single step, so one undo goes from 3 back to 1.
        EXPECT_EQ(own.count(), withStack ? 1 : 0);
        if (withStack) {
            own.undo();
            EXPECT_EQ(pages.pageCount(), 1);
            own.redo();
            EXPECT_EQ(pages.pageCount(), 3);
        }
        EXPECT_EQ(output().pageCount(), 1);
    }
}

TEST_F(PagePartsTest, TheSelectionReachesThePageArrayItWasHanded)
{
    setGrid(1, 1);
    PageArray pages(globals());
    pages.setPages({QVariantMap{{pageItemKey(0, 0), newPageItem()}}});
    ItemSelection selection(pages);
    selection.setItemSelectionArray({QVariantMap{
        {keys::selection::pageIndex, 0}, {keys::selection::rowIndex, 0}, {keys::selection::columnIndex, 0}}});
    // The value comes first, then the key. The selection holds only indexes, so the path must land
    // in the array's cell.
    selection.setSelectionPageItemObject(QStringLiteral("/x.jpg"), item::pictureFilePath);
    EXPECT_EQ(pages.getPageItemObject(item::pictureFilePath, 0, 0, 0), QVariant(QStringLiteral("/x.jpg")));
    EXPECT_EQ(selection.selectionPageItemObjectWithKey(item::pictureFilePath), QVariant(QStringLiteral("/x.jpg")));
}

} // namespace
} // namespace vellora::model
