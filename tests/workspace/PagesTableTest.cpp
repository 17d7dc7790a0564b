// The pages table: one row per page, its selection mirrored into the pages' flags, the
// page buttons, and the wheel turning pages over the table and the fitted preview.
#include "PreviewFixture.h"

#include "model/AddPagesSheet.h"
#include "render/ImageCache.h"
#include "workspace/FrameSelection.h"
#include "workspace/PagesTable.h"
#include "workspace/PictureListPanel.h"
#include "workspace/PreviewPanel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUndoCommand>
#include <QWheelEvent>

namespace vellora::testing {
namespace {

using workspace::PagesTable;
using workspace::PreviewPanel;

class PagesTableTest : public PreviewTest
{
protected:
    // A document of `pages` pages, its first page selected, with the preview panel and the
    // table beside it as the window hosts them.
    void build(int pages)
    {
        makeDocument(4);
        if (pages > 1) {
            ASSERT_TRUE(output().addPages(pages - 1, model::AddPagesPlace::EndOfDocument));
        }
        output().removeAllPageInfoSelectedFlag();
        output().setPageInfoSelectedFlag(true, 0);
        m_panel = std::make_unique<PreviewPanel>(model(), root().imageCache());
        m_table = std::make_unique<PagesTable>(model(), m_panel->preview());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_table->listModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_panel->preview().updatePreview();
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QListView *view = m_table->view();
        const QRect rect = view->visualRect(m_table->listModel()->index(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // A mouse wheel's notch has no phase; a touchpad gesture sends its phases.
    static void turnWheel(QWidget *target, int delta, ulong timestamp, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, phase,
                          false);
        wheel.setTimestamp(timestamp);
        QApplication::sendEvent(target, &wheel);
    }
    void showTable()
    {
        m_table->resize(140, 300);
        m_table->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_table.get()));
    }
    QStringList labels() const
    {
        QStringList texts;
        for (int row = 0; row < m_table->listModel()->rowCount(); ++row)
            texts.append(m_table->listModel()->index(row).data().toString());
        return texts;
    }

    std::unique_ptr<PreviewPanel> m_panel;
    std::unique_ptr<PagesTable> m_table;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(PagesTableTest, ARowPerPageAndAClickedRowBecomesThePageShownAlone)
{
    build(3);
    showTable();
    EXPECT_EQ(labels(), QStringList({QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 3")}));
    EXPECT_EQ(m_table->selectedRows(), QList<int>{0});

    // What a page carried goes with it.
    model().undoStack().stack().push(new QUndoCommand(QStringLiteral("edit")));
    output().itemSelection().setItemSelectionArray({QVariantMap{{QStringLiteral("page"), 0}}});
    clickRow(1);
    EXPECT_EQ(output().selectedPageIndexes(), QList<int>{1});
    EXPECT_EQ(output().previewPageNumber(), 2);
    EXPECT_EQ(model().undoStack().stack().count(), 0);
    EXPECT_TRUE(output().itemSelection().itemSelectionArray().isEmpty());
    EXPECT_TRUE(m_table->listModel()->index(1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m_table->listModel()->index(0).data(Qt::FontRole).value<QFont>().bold());

    // Several rows: several flags, and the preview shows its notice.
    clickRow(2, Qt::ShiftModifier);
    EXPECT_EQ(output().selectedPageIndexes(), QList<int>({1, 2}));
    EXPECT_TRUE(m_panel->preview().multiplePagesSelected());
    clickRow(0);
    EXPECT_FALSE(m_panel->preview().multiplePagesSelected());
    EXPECT_EQ(output().previewPageNumber(), 1);
}

TEST_F(PagesTableTest, TheTableFollowsTheFlagsThroughReloadsAndTakesItsSelectionBack)
{
    build(4);
    output().removeAllPageInfoSelectedFlag();
    output().setPageInfoSelectedFlag(true, 1);
    output().setPageInfoSelectedFlag(true, 3);
    globals().events().announcePages(model::PageChange::Count);
    EXPECT_EQ(m_table->selectedRows(), QList<int>({1, 3}));

    // A turn the preview makes selects its row.
    output().removeAllPageInfoSelectedFlag();
    output().setPageInfoSelectedFlag(true, 2);
    globals().events().announcePages(model::PageChange::Selection);
    EXPECT_EQ(m_table->selectedRows(), QList<int>{2});

    // Emptied, the table selects again what the flags hold.
    m_table->view()->clearSelection();
    EXPECT_EQ(m_table->selectedRows(), QList<int>{2});
    EXPECT_EQ(output().selectedPageIndexes(), QList<int>{2});

    // A document that comes in with no page selected shows its first page.
    output().removeAllPageInfoSelectedFlag();
    globals().events().announcePages(model::PageChange::Geometry);
    EXPECT_EQ(m_table->selectedRows(), QList<int>{0});
    EXPECT_EQ(output().selectedPageIndexes(), QList<int>{0});
}

TEST_F(PagesTableTest, TheButtonsAddAndRemovePages)
{
    build(2);
    showTable();
    addPagesSheet().answer = model::AddPagesChoice{2, model::AddPagesPlace::EndOfDocument};
    QTest::mouseClick(m_table->addButton(), Qt::LeftButton);
    EXPECT_EQ(m_table->listModel()->rowCount(), 4);

    clickRow(1);
    clickRow(3, Qt::ShiftModifier);
    QTest::mouseClick(m_table->removeButton(), Qt::LeftButton);
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::CautionAlert), 1);
    EXPECT_EQ(output().pageCount(), 1);
    EXPECT_EQ(m_table->listModel()->rowCount(), 1);
    EXPECT_EQ(m_table->selectedRows(), QList<int>{0});

    // One page of pictures and two empty ones: the empty ones go.
    ASSERT_TRUE(output().addPages(2, model::AddPagesPlace::EndOfDocument));
    m_table->removeEmptyPagesAction()->trigger();
    EXPECT_EQ(m_table->listModel()->rowCount(), 1);
    EXPECT_EQ(m_table->selectedRows(), QList<int>{0});
}

TEST_F(PagesTableTest, TheWheelTurnsAPagePerNotchAndPerGestureOverTheTableAndTheFittedPreview)
{
    build(4);
    showTable();
    QWidget *tableViewport = m_table->view()->viewport();
    // Notches in quick succession turn a page each, and nothing past the last page.
    turnWheel(tableViewport, -120, 1000);
    turnWheel(tableViewport, -120, 1060);
    EXPECT_EQ(output().previewPageNumber(), 3);
    EXPECT_EQ(m_table->selectedRows(), QList<int>{2});
    turnWheel(tableViewport, -120, 1120);
    turnWheel(tableViewport, -120, 1180);
    EXPECT_EQ(output().previewPageNumber(), 4);

    // A swipe up turns back one page on its first movement; its rest and momentum nothing.
    turnWheel(tableViewport, 0, 2000, Qt::ScrollBegin);
    turnWheel(tableViewport, 30, 2010, Qt::ScrollUpdate);
    turnWheel(tableViewport, 60, 2020, Qt::ScrollUpdate);
    turnWheel(tableViewport, 0, 2030, Qt::ScrollEnd);
    turnWheel(tableViewport, 60, 2040, Qt::ScrollMomentum);
    turnWheel(tableViewport, 60, 2050, Qt::ScrollMomentum);
    EXPECT_EQ(output().previewPageNumber(), 3);

    // Over the fitted preview: two notches 60 ms apart turn from page 1 to page 3.
    clickRow(0);
    m_panel->resize(500, 500);
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    QWidget *previewViewport = m_panel->findChild<QScrollArea *>()->viewport();
    turnWheel(previewViewport, -120, 4000);
    turnWheel(previewViewport, -120, 4060);
    EXPECT_EQ(output().previewPageNumber(), 3);
    EXPECT_EQ(m_table->selectedRows(), QList<int>{2});

    // Pages selected: nothing turns and the table, too short for its rows, does not scroll.
    QListView *view = m_table->view();
    view->selectionModel()->select(QItemSelection(m_table->listModel()->index(0), m_table->listModel()->index(2)),
                                   QItemSelectionModel::ClearAndSelect);
    m_table->resize(140, view->sizeHintForRow(0) * 2 + 40);
    QApplication::processEvents();
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    turnWheel(tableViewport, -120, 5000);
    turnWheel(bar, -120, 6000);
    turnWheel(previewViewport, -120, 7000);
    turnWheel(previewViewport, -120, 8000, Qt::ScrollBegin);
    EXPECT_EQ(output().selectedPageIndexes(), QList<int>({0, 1, 2}));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(PagesTableTest, AnotherPageLetsGoOfTheSelectedFramesAndTheirListRows)
{
    build(3);
    workspace::FrameSelection frames(model());
    workspace::PictureListPanel list(model(), root().imageCache());
    showTable();
    const auto selectFirstFrames = [&] {
        frames.selectOne({0, 0, 0});
        frames.addEntry({0, 0, 1});
        frames.syncPictureListSelections();
        ASSERT_EQ(model().pictures().restoreListRowSelections(), QList<int>({0, 1}));
        ASSERT_EQ(list.fileView()->selectionModel()->selectedRows().size(), 2);
    };
    const auto expectNothingSelected = [&](const char *how) {
        EXPECT_TRUE(output().itemSelection().itemSelectionArray().isEmpty()) << how;
        EXPECT_TRUE(model().pictures().restoreListRowSelections().isEmpty()) << how;
        EXPECT_TRUE(list.fileView()->selectionModel()->selectedRows().isEmpty()) << how;
        EXPECT_FALSE(list.totalsLabel()->text().contains(QStringLiteral("selected"))) << how;
    };

    selectFirstFrames();
    turnWheel(m_table->view()->viewport(), -120, 1000);
    EXPECT_EQ(output().previewPageNumber(), 2);
    expectNothingSelected("the wheel");

    clickRow(0);
    selectFirstFrames();
    m_panel->preview().nextPage();
    expectNothingSelected("the next-page button");

    clickRow(0);
    selectFirstFrames();
    clickRow(2);
    expectNothingSelected("a row of the table");
}

} // namespace
} // namespace vellora::testing
