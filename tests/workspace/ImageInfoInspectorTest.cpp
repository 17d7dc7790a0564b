/*
 * Drives the inspector's image info button, popover and panel together over a small document. A
 * selection is written to the output model and announced as a page change, then the panel's
 * labels, buttons and report text are read back. Nothing here tells the panel to refresh, so the
 * announcement alone has to reach it.
 */
#include "workspace/ImageInfoPanel.h"
#include "workspace/InspectorPanel.h"

#include "controls/Popover.h"
#include "controls/SymbolButton.h"
#include "workspace/PreviewFixture.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace vellora::testing {
namespace {

namespace sel = model::keys::selection;

class ImageInfoInspectorTest : public PreviewTest
{
protected:
    // The entries lie in row 0 of page 0, so only the column varies. The array is set before the
    // announcement so that whoever reacts finds the new selection.
    void select(const QList<int> &columns)
    {
        QVariantList entries;
        for (int column : columns)
            entries.append(QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, 0}, {sel::columnIndex, column}});
        output().setItemSelectionArray(entries);
        globals().events().announcePages(model::PageChange::ItemSelection);
    }
};

TEST_F(ImageInfoInspectorTest, TheInfoButtonOpensTheReportThatFollowsTheSelection)
{
    makeDocument(2);
    workspace::InspectorPanel inspector(model(), root().imageCache());
    inspector.show();
    workspace::ImageInfoPanel *panel = inspector.imageInfoPanel();

    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("No Selection"));
    inspector.imageInfoButton()->click();
    EXPECT_TRUE(inspector.imageInfoPopover()->isShown());

    select({0, 1});
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Multiple Selection"));
    EXPECT_FALSE(panel->saveButton()->isEnabled());

    select({0});
    EXPECT_TRUE(panel->messageLabel()->isHidden());
    EXPECT_TRUE(panel->copyButton()->isEnabled());
    EXPECT_EQ(panel->titleLabel()->text(),
              QStringLiteral("Image info for '%1'").arg(QFileInfo(picturePath(0)).fileName()));
    EXPECT_TRUE(panel->reportText().startsWith(QStringLiteral("Full path:\t") + picturePath(0)));

    inspector.toggleImageInfo();
    EXPECT_FALSE(inspector.imageInfoPopover()->isShown());
}

} // namespace
} // namespace vellora::testing
