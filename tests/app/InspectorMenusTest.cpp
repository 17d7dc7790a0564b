// The Image menu of the program as the composition root builds it follows the page-item
// inspector in the right pane.
#include "app/CompositionRoot.h"
#include "app/MenuTags.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/RecordingFileOpener.h"
#include "workspace/InspectorPanel.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;
using app::MenuTag;

namespace {

namespace item = model::keys::pageItem;
namespace sel = model::keys::selection;

class InspectorMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    }
    // By the menu rule: items whose commands come later stay disabled in the menu itself.
    bool enabled(int tag) { return app::isMenuItemEnabled(tag, root->menu().facts()); }
    // An embedded picture in the top-left cell of the first page, selected.
    void selectEmbeddedPicture(model::PlacementType placement)
    {
        model::Output &output = root->model().output();
        output.updatePageInfoArray();
        output.setPageItemObject(model::toInt(model::ItemType::Embedded), item::itemType, 0, 0, 0);
        output.setPageItemObject(dir.filePath(QStringLiteral("a.jpg")), item::pictureFilePath, 0, 0, 0);
        output.setPageItemObject(model::toInt(placement), item::placementType, 0, 0, 0);
        output.setPageItemObject(true, item::imageCustomHasHorFlip, 0, 0, 0);
        output.setItemSelectionArray({QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, 0}, {sel::columnIndex, 0}}});
        root->model().globals().events().announcePages(model::PageChange::Items);
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
    std::unique_ptr<app::CompositionRoot> root;
};

TEST_F(InspectorMenus, TheInspectorFillsThePictureTab)
{
    QWidget *tab = root->mainWindow().rightSidebarTabView()->widget(1);
    EXPECT_NE(tab->findChild<workspace::InspectorPanel *>(), nullptr);
}

TEST_F(InspectorMenus, TheImageMenuFollowsTheSelectedFrameAndStaysSoAfterAnExport)
{
    EXPECT_FALSE(enabled(MenuTag::Replace));
    EXPECT_FALSE(enabled(MenuTag::PlaceAndEmbed));

    selectEmbeddedPicture(model::PlacementType::Automatic);
    for (int tag : {MenuTag::PlaceAndEmbed, MenuTag::Replace, MenuTag::Remove, MenuTag::ManualPositioning,
                    MenuTag::ShowPictureInFileManager})
        EXPECT_TRUE(enabled(tag)) << tag;
    // An embedded picture is never skipped.
    for (int tag : {MenuTag::FitToFrame, MenuTag::SkipFrames})
        EXPECT_FALSE(enabled(tag)) << tag;

    selectEmbeddedPicture(model::PlacementType::Manual);
    EXPECT_TRUE(enabled(MenuTag::FitToFrame));
    EXPECT_TRUE(enabled(MenuTag::FlipHorizontally));
    root->menu().updateEnabling();
    EXPECT_TRUE(root->menu().actionForTag(MenuTag::FlipHorizontally)->isChecked());

    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    root->model().globals().getPreferencesValue().insert(model::keys::preferences::destFolderPath, out);
    exporting::OutputExport &run = root->controllers().outputExport();
    ASSERT_TRUE(run.startExportingButtonAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.isOutputInProgress(); }, 20000));
    for (int tag : {MenuTag::PlaceAndEmbed, MenuTag::Replace, MenuTag::Remove, MenuTag::FitToFrame})
        EXPECT_TRUE(enabled(tag)) << tag;

    // Frames that may be gone leave nothing selected.
    root->model().globals().events().announcePages(model::PageChange::ItemSelection);
    root->model().output().setItemSelectionArray({});
    root->model().globals().events().announcePages(model::PageChange::Items);
    for (int tag : {MenuTag::PlaceAndEmbed, MenuTag::Replace, MenuTag::Remove, MenuTag::FitToFrame})
        EXPECT_FALSE(enabled(tag)) << tag;
}

} // namespace

// The preview's context menu holds the menu bar's own items, so it follows the same
// enabling and ticks; a right click on the page opens it.
TEST_F(InspectorMenus, ThePreviewContextMenuHoldsTheMenuBarsItemsByPosition)
{
    auto *context = root->mainWindow().findChild<QMenu *>(QStringLiteral("previewContextualMenu"));
    ASSERT_NE(context, nullptr);
    const QList<QAction *> items = context->actions();
    ASSERT_EQ(items.size(), 11);
    const std::pair<int, int> positions[] = {{0, MenuTag::PlaceAndEmbed},     {4, MenuTag::ShowPictureInFileManager},
                                             {5, MenuTag::OpenPicture},       {6, MenuTag::ShowInfo},
                                             {8, MenuTag::ShowImagePreviews}, {9, MenuTag::ShowGuidesAndMarkers},
                                             {10, MenuTag::ShowAutoFlowLinks}};
    for (const auto &[position, tag] : positions)
        EXPECT_EQ(items.at(position), root->menu().actionForTag(tag)) << position;
    EXPECT_TRUE(items.at(3)->isSeparator());
    EXPECT_TRUE(items.at(7)->isSeparator());

    selectEmbeddedPicture(model::PlacementType::Manual);
    QWidget *page = context->parentWidget();
    root->mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root->mainWindow()));
    Q_EMIT page->customContextMenuRequested(QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return context->isVisible(); }));
    EXPECT_EQ(items.at(4)->isEnabled(), enabled(MenuTag::ShowPictureInFileManager));
    context->close();
}
