// The Image menu of the program as the composition root builds it follows the page-item
// inspector in the right pane.
#include "app/CompositionRoot.h"
#include "app/MenuTags.h"
#include "controls/Popover.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/RecordingFileOpener.h"
#include "workspace/InspectorPanel.h"
#include "workspace/Preview.h"
#include "workspace/PreviewPanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellora;
using app::MenuTag;
using Kind = vellora::testing::FakeUserInteraction::Kind;

namespace {

namespace item = model::keys::pageItem;
namespace sel = model::keys::selection;

// Fixture in which every test gets its own program, built by the composition root over a fresh
// temporary folder. The tests change the model through root, then ask the menu rule or the actions
// what is on offer. The fakes answer in place of dialogs and record what the program asked or
// opened.
class InspectorMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The defaults file and the data folder both lie in the temporary folder, so tests share
        // no settings. The overrides hold plain addresses of the fixture's fakes, which therefore
        // have to outlive root.
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        // The page items written by the tests need an open document, so a failure here ends the
        // set-up at once.
        ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    }
    // By the menu rule: items whose commands come later stay disabled in the menu itself.
    bool enabled(int tag) { return app::isMenuItemEnabled(tag, root->menu().facts()); }
    // An embedded picture in the top-left cell of the first page, selected.
    void selectEmbeddedPicture(model::PlacementType placement)
    {
        // Can be called again with another placement: it writes the same cell and replaces the
        // selection, so only the placement differs between two calls.
        model::Output &output = root->model().output();
        output.updatePageInfoArray();
        output.setPageItemObject(model::toInt(model::ItemType::Embedded), item::itemType, 0, 0, 0);
        output.setPageItemObject(dir.filePath(QStringLiteral("a.jpg")), item::pictureFilePath, 0, 0, 0);
        output.setPageItemObject(model::toInt(placement), item::placementType, 0, 0, 0);
        // Set for either placement. The test reads it back as the tick of FlipHorizontally once
        // the placement is Manual.
        output.setPageItemObject(true, item::imageCustomHasHorFlip, 0, 0, 0);
        output.setItemSelectionArray({QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, 0}, {sel::columnIndex, 0}}});
        // Announced last, when the item's values and the selection are all in place, so that
        // listeners never read a half-written frame.
        root->model().globals().events().announcePages(model::PageChange::Items);
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
    // Declared last and so destroyed first: the fakes it points to and the folder holding its
    // files are still there while it shuts down.
    std::unique_ptr<app::CompositionRoot> root;
};

TEST_F(InspectorMenus, TheInspectorFillsThePictureTab)
{
    // The search goes through all descendants, so the panel may sit at any depth inside the tab.
    QWidget *tab = root->mainWindow().rightSidebarTabView()->widget(1);
    EXPECT_NE(tab->findChild<workspace::InspectorPanel *>(), nullptr);
}

TEST_F(InspectorMenus, TheImageMenuFollowsTheSelectedFrameAndStaysSoAfterAnExport)
{
    // A document is open but no frame is selected, and that alone keeps these items off.
    EXPECT_FALSE(enabled(MenuTag::Replace));
    EXPECT_FALSE(enabled(MenuTag::PlaceAndEmbed));

    selectEmbeddedPicture(model::PlacementType::Automatic);
    for (int tag : {MenuTag::PlaceAndEmbed, MenuTag::Replace, MenuTag::Remove, MenuTag::ManualPositioning,
                    MenuTag::ShowPictureInFileManager})
        EXPECT_TRUE(enabled(tag)) << tag;
    // An embedded picture is never skipped.
    for (int tag : {MenuTag::FitToFrame, MenuTag::SkipFrames})
        EXPECT_FALSE(enabled(tag)) << tag;

    // The same cell again, now placed by hand: FitToFrame, off a moment ago under Automatic, has
    // to come on.
    selectEmbeddedPicture(model::PlacementType::Manual);
    EXPECT_TRUE(enabled(MenuTag::FitToFrame));
    EXPECT_TRUE(enabled(MenuTag::FlipHorizontally));
    // enabled() works out the rule anew on each call, but a tick is stored in the QAction, so the
    // menu is brought up to date before the tick is read.
    root->menu().updateEnabling();
    EXPECT_TRUE(root->menu().actionForTag(MenuTag::FlipHorizontally)->isChecked());

    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    root->model().globals().getPreferencesValue().insert(model::keys::preferences::destFolderPath, out);
    exporting::OutputExport &run = root->controllers().outputExport();
    ASSERT_TRUE(run.startExportingButtonAction());
    // The wait keeps the event loop running, which a plain sleep would not, and gives up after 20
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.isOutputInProgress(); }, 20000));
    // Nothing is selected anew after the export, so these items stay on only if the selection came
    // through it.
    for (int tag : {MenuTag::PlaceAndEmbed, MenuTag::Replace, MenuTag::Remove, MenuTag::FitToFrame})
        EXPECT_TRUE(enabled(tag)) << tag;

    // Frames that may be gone leave nothing selected.
    root->model().globals().events().announcePages(model::PageChange::ItemSelection);
    // Emptied between the two announcements, so the second one finds no selected frame and the
    // items have to go off.
    root->model().output().setItemSelectionArray({});
    root->model().globals().events().announcePages(model::PageChange::Items);
    for (int tag : {MenuTag::PlaceAndEmbed, MenuTag::Replace, MenuTag::Remove, MenuTag::FitToFrame})
        EXPECT_FALSE(enabled(tag)) << tag;
}

// The preview's context menu: its own titles by position, and each item enabled,
// ticked and run as its twin in the menu bar. A right click on the page opens it.
TEST_F(InspectorMenus, ThePreviewContextMenuOffersItsItemsByPositionAndRunsTheirTwins)
{
    auto *context = root->mainWindow().findChild<QMenu *>(QStringLiteral("previewContextualMenu"));
    ASSERT_NE(context, nullptr);
    // Positions in this list serve as names for the rest of the test, up to 16 for Select All, so
    // the size check has to stop the test before any indexing.
    const QList<QAction *> items = context->actions();
    const QStringList titles{
        QStringLiteral("Place & Embed Image…"),
        QStringLiteral("Place & Embed Multiple Images…"),
        QStringLiteral("Add Images to Auto-Flow…"),
        QString(),
        QStringLiteral("Show in File Manager"),
        QStringLiteral("Open with Default App"),
        QStringLiteral("Show Image Info"),
        QString(),
        QStringLiteral("Show Image Previews"),
        QStringLiteral("Show Guides and Markers"),
        QStringLiteral("Show Auto-Flow Links"),
        QString(),
        QStringLiteral("Zoom In"),
        QStringLiteral("Zoom Out"),
        QStringLiteral("Fit to Window"),
        QString(),
        QStringLiteral("Select All Cells on Page"),
    };
    ASSERT_EQ(items.size(), titles.size());
    // A single ampersand in a Qt action text marks a mnemonic, and a doubled one shows as a plain
    // ampersand. "Place & Embed Image…" is therefore expected as "Place && Embed Image…".
    for (int index = 0; index < titles.size(); ++index) {
        // An empty title stands for a separator, here at 3, 7, 11 and 15.
        EXPECT_EQ(items[index]->isSeparator(), titles[index].isEmpty()) << index;
        // Shown as it stands: no keyboard mnemonic.
        EXPECT_EQ(items[index]->text(), QString(titles[index]).replace(QLatin1Char('&'), QLatin1String("&&"))) << index;
    }

    root->mainWindow().show();
    root->finishStartup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root->mainWindow()));
    QWidget *page = context->parentWidget();
    // Opens the menu as a right click would, and returns the positions of the enabled items joined
    // by spaces. Separators are left out, so 3, 7, 11 and 15 never appear.
    const auto openMenu = [&] {
        Q_EMIT page->customContextMenuRequested(QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitFor([&] { return context->isVisible(); }));
        QStringList enabled;
        for (QAction *item : items)
            if (!item->isSeparator() && item->isEnabled())
                enabled << QString::number(items.indexOf(item));
        // Closed before returning; otherwise the next call would find the menu already visible and
        // its wait would prove nothing.
        context->close();
        return enabled.join(QLatin1Char(' '));
    };
    // Nothing selected: what needs a frame is off; the frames' image information tells why.
    EXPECT_EQ(openMenu(), QStringLiteral("1 2 6 8 9 10 12 13 14 16"));
    // One picture: the inspector turns on 0, 4 and 5; at the widest zoom Zoom In is off.
    const QString picture = dir.filePath(QStringLiteral("a.jpg"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    selectEmbeddedPicture(model::PlacementType::Automatic);
    EXPECT_EQ(openMenu(), QStringLiteral("0 1 2 4 5 6 8 9 10 12 13 14 16"));

    workspace::PreviewPanel *previewPanel = root->mainWindow().findChild<workspace::PreviewPanel *>();
    ASSERT_NE(previewPanel, nullptr);
    workspace::Preview &preview = previewPanel->preview();
    auto *inspector = root->mainWindow().findChild<workspace::InspectorPanel *>();
    ASSERT_NE(inspector, nullptr);
    using Effect = std::pair<int, QString>; // how often, and the last one
    // Guards the first probe, taken before anything was opened: last() must not be called on an
    // empty list.
    const auto last = [](const QStringList &list) { return list.isEmpty() ? QString() : list.last(); };
    // A toggle has no count, so the first part stays 0 and only the text "0" or "1" tells the
    // states apart.
    const auto flag = [](bool on) { return Effect{0, QString::number(on)}; };
    // Counted effects: the item and then its twin each add one of the same. Others are
    // taken back by the tag given.
    const struct
    {
        int index;
        int twin;
        std::function<Effect()> probe;
        int undoTag;
    } runs[] = {
        {0, MenuTag::PlaceAndEmbed,
         [&] {
             return Effect{user.count(Kind::ChooseImageFile), user.last(Kind::ChooseImageFile)->message};
         },
         0},
        {1, MenuTag::PlaceAndEmbedMultiple,
         [&] {
             return Effect{user.count(Kind::ChooseFiles), user.last(Kind::ChooseFiles)->message};
         },
         0},
        {2, MenuTag::AddToAutoFlow,
         [&] {
             return Effect{user.count(Kind::ChooseFiles), user.last(Kind::ChooseFiles)->message};
         },
         0},
        {4, MenuTag::ShowPictureInFileManager,
         [&] {
             // value(0) gives an empty list when nothing has been revealed yet, so the probe can
             // also run before the first trigger.
             return Effect{int(opener.revealedFiles.size()), opener.revealedFiles.value(0).join(u';')};
         },
         0},
        {5, MenuTag::OpenPicture,
         [&] {
             return Effect{int(opener.openedFiles.size()), last(opener.openedFiles)};
         },
         0},
        {6, MenuTag::ShowInfo, [&] { return flag(inspector->imageInfoPopover()->isShown()); }, MenuTag::ShowInfo},
        {8, MenuTag::ShowImagePreviews, [&] { return flag(preview.imagesShown()); }, MenuTag::ShowImagePreviews},
        {9, MenuTag::ShowGuidesAndMarkers, [&] { return flag(preview.guidesShown()); }, MenuTag::ShowGuidesAndMarkers},
        {10, MenuTag::ShowAutoFlowLinks, [&] { return flag(preview.linksShown()); }, MenuTag::ShowAutoFlowLinks},
        {12, MenuTag::ZoomIn,
         [&] {
             // Compared as text, which for a floating-point factor keeps six significant digits,
             // so tiny rounding differences after zooming in and out again do not count.
             return Effect{0, QString::number(preview.zoomFactor())};
         },
         MenuTag::ZoomOut},
        {13, MenuTag::ZoomOut,
         [&] {
             return Effect{0, QString::number(preview.zoomFactor())};
         },
         MenuTag::ZoomIn},
    };
    // The fake chooser has answered before, so that the last call can be read.
    user.chooseImageFile(QString());
    user.chooseFilesAndFolders(QString());
    for (const auto &r : runs) {
        SCOPED_TRACE(r.index);
        QAction *twin = root->menu().actionForTag(r.twin);
        ASSERT_NE(twin, nullptr);
        // The toggles show their twin's tick.
        EXPECT_EQ(items[r.index]->isCheckable(), twin->isCheckable());
        EXPECT_EQ(items[r.index]->isChecked(), twin->isChecked());
        // Effects are compared with the state just before, not with fixed numbers, because rows
        // share counters: items 1 and 2 both add to ChooseFiles.
        const Effect before = r.probe();
        items[r.index]->trigger();
        const Effect byItem = r.probe();
        EXPECT_EQ(items[r.index]->isChecked(), twin->isChecked());
        // The effect must differ from before, and the undo through the menu bar must restore it
        // exactly, so each row leaves the state as the next one expects it.
        if (r.undoTag != 0) {
            EXPECT_NE(byItem, before);
            root->menu().actionForTag(r.undoTag)->trigger();
            EXPECT_EQ(r.probe(), before);
            EXPECT_EQ(items[r.index]->isChecked(), twin->isChecked());
            continue;
        }
        EXPECT_EQ(byItem.first, before.first + 1);
        twin->trigger();
        // With a count of 1 before, the item makes it 2 and the twin 3. The text must equal the
        // item's, which shows that both ran the same command.
        EXPECT_EQ(r.probe(), Effect(byItem.first + 1, byItem.second));
    }
    EXPECT_EQ(opener.revealedFiles.value(0), QStringList{picture});
    EXPECT_EQ(opener.openedFiles.value(0), picture);

    // Fit to Window fits the page again however it was zoomed, as its twin does.
    root->menu().actionForTag(MenuTag::FitToWindow)->trigger();
    const QString fitted = QString::number(preview.zoomFactor());
    root->menu().actionForTag(MenuTag::ZoomIn)->trigger();
    // Without a real change of zoom here, the check after Fit to Window would pass even if the
    // item did nothing.
    ASSERT_NE(QString::number(preview.zoomFactor()), fitted);
    items[14]->trigger();
    EXPECT_EQ(QString::number(preview.zoomFactor()), fitted);

    // Select All takes every frame of the page shown.
    root->model().output().setItemSelectionArray({});
    items[16]->trigger();
    const model::Output &output = root->model().output();
    EXPECT_EQ(output.itemSelectionArray().size(), output.rowCount() * output.columnCount());

    // Without a document nothing is on offer.
    dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
    ASSERT_TRUE(root->menu().run(MenuTag::Close));
    ASSERT_FALSE(root->model().appDocuments().atLeastOneDocumentIsOpen());
    for (QAction *item : items)
        EXPECT_TRUE(item->isSeparator() || !item->isEnabled()) << items.indexOf(item);
    items[16]->trigger();
    // Select All had filled the selection before the close, so an empty array means that it was
    // dropped and that this trigger added nothing.
    EXPECT_TRUE(output.itemSelectionArray().isEmpty());
}

} // namespace
