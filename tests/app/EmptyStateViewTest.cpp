/*
 * Checks the view that covers the preview area while no document is open, offering a New and an
 * Open button. The view is driven through the documents controller and its events, and the tests
 * read back its visibility, the layout of the buttons, what a click starts and how the buttons
 * follow the pointer.
 */
#include "app/EmptyStateView.h"
#include "app/CompositionRoot.h"
#include "support/DialogDriver.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;

namespace {

// The area is declared after the root, so it is destroyed first and takes the view, its child,
// with it while the documents the view refers to still exist.
class EmptyStateViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))));
        area.resize(1000, 600);
        view = new app::EmptyStateView(documents(), root->model().globals().events(), &area);
        area.show();
    }

    model::AppDocuments &documents() { return root->model().appDocuments(); }

    QTemporaryDir dir;
    std::unique_ptr<app::CompositionRoot> root;
    QWidget area; // the preview area
    app::EmptyStateView *view = nullptr;
};

} // namespace

TEST_F(EmptyStateViewTest, CoversThePreviewAreaWithThePairInItsMiddle)
{
    documents().setEmptyStateHidden(false);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), area.rect());
    // The pair is 210 + 36 + 210 = 456 wide, so it starts at (1000 - 456) / 2 = 272 and, being 90
    // high, at (600 - 90) / 2 = 255. The second button follows at 272 + 210 + 36 = 518.
    EXPECT_EQ(view->newButton()->geometry(), QRect(272, 255, 210, 90));
    EXPECT_EQ(view->openButton()->geometry(), QRect(518, 255, 210, 90));
    EXPECT_EQ(view->newButton()->text(), QStringLiteral("New Document…"));
    EXPECT_EQ(view->openButton()->text(), QStringLiteral("Open Document…"));
    for (QAbstractButton *button : {view->newButton(), view->openButton()})
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 16)
            << qPrintable(button->text()) << " does not fit its button";

    area.resize(800, 400);
    EXPECT_EQ(view->size(), QSize(800, 400));
    // The same sums for the new size: (800 - 456) / 2 = 172 and (400 - 90) / 2 = 155.
    EXPECT_EQ(view->newButton()->pos(), QPoint(172, 155));

    documents().setEmptyStateHidden(true);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(EmptyStateViewTest, FollowsTheOpenDocuments)
{
    documents().setEmptyStateHidden(false);
    ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, 0, true}));
    EXPECT_FALSE(view->isVisible());
    // Closing the only document brings the view back without another call to setEmptyStateHidden.
    documents().closeDocumentMenuAction();
    EXPECT_EQ(documents().openDocumentCount(), 0);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(EmptyStateViewTest, NewShowsTheSplashAndOpenAsksForADocument)
{
    documents().setEmptyStateHidden(false);
    QTest::mouseClick(view->newButton(), Qt::LeftButton);
    EXPECT_TRUE(documents().splashShown());
    // The splash is closed again so that it is out of the way of the file dialog below.
    documents().closeSplashWindowButtonAction();

    // Open asks for a file; choosing none leaves everything as it was.
    vellora::testing::driveDialog<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); },
                                               [&] { QTest::mouseClick(view->openButton(), Qt::LeftButton); });
    EXPECT_EQ(documents().openDocumentCount(), 0);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(EmptyStateViewTest, TheButtonUnderThePointerBrightens)
{
    documents().setEmptyStateHidden(false);
    QTest::mouseMove(&area, view->newButton()->geometry().center());
    // The hover state changes when the move is delivered as an event, so it is waited for and not
    // read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->newButton()->hovered(); }));
    EXPECT_FALSE(view->openButton()->hovered());
    QTest::mouseMove(&area, view->openButton()->geometry().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->openButton()->hovered(); }));
    EXPECT_FALSE(view->newButton()->hovered());
    // This point lies outside both buttons, which start at 272 across, so neither may stay bright.
    QTest::mouseMove(&area, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->openButton()->hovered(); }));
}
