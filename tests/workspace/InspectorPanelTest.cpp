#include "workspace/InspectorPanel.h"

#include "controls/SymbolButton.h"
#include "workspace/PreviewFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vellora::testing {
namespace {

namespace sel = model::keys::selection;

class InspectorPanelTest : public PreviewTest
{
protected:
    void select(int row, int column)
    {
        output().setItemSelectionArray(
            {QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, row}, {sel::columnIndex, column}}});
        globals().events().announcePages(model::PageChange::ItemSelection);
    }
    // The colour in the middle of the thumbnail shown, once it has arrived.
    static bool thumbnailShows(const QLabel *view, const QColor &colour)
    {
        const QPixmap pixmap = view->pixmap();
        if (pixmap.isNull())
            return false;
        const QImage image = pixmap.toImage();
        return near(image.pixel(image.width() / 2, image.height() / 2), colour);
    }
};

TEST_F(InspectorPanelTest, ASelectionChangeShowsTheFramesTypePathAndThumbnail)
{
    makeDocument(2);
    workspace::InspectorPanel panel(model(), root().imageCache());
    panel.resize(1400, 800);
    panel.show();
    EXPECT_EQ(panel.typeLabel()->text(), QStringLiteral("No Selection"));
    EXPECT_TRUE(panel.pathControl()->isHidden());

    select(0, 0);
    EXPECT_EQ(panel.typeLabel()->text(), QStringLiteral("Auto-Flow image"));
    EXPECT_EQ(panel.pathControl()->text(), picturePath(0));
    EXPECT_FALSE(panel.pathControl()->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnailShows(panel.thumbnailView(), kColours[0]); }, 10000));
    const QSize shown = panel.thumbnailView()->pixmap().deviceIndependentSize().toSize();
    EXPECT_EQ(std::max(shown.width(), shown.height()), workspace::InspectorPanel::kThumbnailSide);

    select(0, 1);
    EXPECT_EQ(panel.pathControl()->text(), picturePath(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnailShows(panel.thumbnailView(), kColours[1]); }, 10000));

    // The picture moved away: its path is marked missing.
    ASSERT_TRUE(QFile::remove(picturePath(1)));
    globals().events().announcePages(model::PageChange::Items);
    EXPECT_EQ(panel.pathControl()->text(), picturePath(1) + QStringLiteral(" ⚠️ Missing Image"));
    const auto orange = [&] { return panel.pathControl()->styleSheet().contains(QStringLiteral("#ff9500")); };
    EXPECT_TRUE(orange());
    select(0, 0);
    EXPECT_FALSE(orange());
    select(0, 1);
    EXPECT_TRUE(orange());

    output().setItemSelectionArray({});
    globals().events().announcePages(model::PageChange::ItemSelection);
    EXPECT_EQ(panel.typeLabel()->text(), QStringLiteral("No Selection"));
    EXPECT_TRUE(panel.thumbnailView()->pixmap().isNull());
}

// The Skip button's symbol is set only when it changes: it follows the frame both ways.
TEST_F(InspectorPanelTest, TheSkipSymbolFollowsTheFrame)
{
    makeDocument(2);
    workspace::InspectorPanel panel(model(), root().imageCache());
    panel.show();
    const auto shows = [&](workspace::InspectorMark mark) {
        const QSize side(16, 16);
        return panel.skipButton()->icon().pixmap(side).toImage()
               == QIcon(workspace::inspectorMarkIcon(mark)).pixmap(side).toImage();
    };
    const auto setType = [&](model::ItemType type) {
        output().setPageItemObject(int(type), model::keys::pageItem::itemType, 0, 0, 0);
        globals().events().announcePages(model::PageChange::Items);
    };
    select(0, 0);
    EXPECT_TRUE(shows(workspace::InspectorMark::Skip));
    setType(model::ItemType::Skipped);
    ASSERT_TRUE(panel.state().unskip);
    EXPECT_TRUE(shows(workspace::InspectorMark::Unskip));
    setType(model::ItemType::AutoFlowPicture);
    EXPECT_TRUE(shows(workspace::InspectorMark::Skip));
}

} // namespace
} // namespace vellora::testing
