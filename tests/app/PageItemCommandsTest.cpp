// The Image menu's frame type items, Skip and the selected picture's file actions in the
// program as the composition root builds it.
#include "app/CompositionRoot.h"
#include "app/MenuTags.h"
#include "model/keys/PageKeys.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/RecordingFileOpener.h"
#include "workspace/BatchCaptionsSheet.h"
#include "workspace/FrameSelection.h"
#include "workspace/InspectorPanel.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vellora;
using app::MenuTag;

namespace {

namespace item = model::keys::pageItem;

// Each test gets its own program over a fresh temporary folder that holds its settings and data.
// The fakes stand in for alerts, dialogs, the existing-file question and the file opener. The
// model and the menu are the real ones, so a test runs a menu command and then reads the cell
// back.
class PageItemCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The overrides are filled by position, so the nullptr keeps the place of the port that is
        // not replaced here.
        root = std::make_unique<app::CompositionRoot>(
            std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
            dir.filePath(QStringLiteral("data")), app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        root->finishStartup();
        ASSERT_TRUE(root->model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        // The cells of the empty page.
        root->model().output().updatePageInfoArray();
        // Opening for writing is what creates a.jpg. It stays empty, because the tests compare
        // only its path.
        QFile picture(picturePath());
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    }
    QString picturePath() const { return dir.filePath(QStringLiteral("a.jpg")); }
    QAction *action(int tag) { return root->menu().actionForTag(tag); }
    // The three zeros address the same cell that selectCell writes.
    QVariant cellValue(const QString &key) { return root->model().output().getPageItemObject(key, 0, 0, 0); }
    // The top-left cell of the first page as the type, alone selected.
    void selectCell(model::ItemType type)
    {
        model::Output &output = root->model().output();
        output.setPageItemObject(model::toInt(type), item::itemType, 0, 0, 0);
        output.setPageItemObject(picturePath(), item::pictureFilePath, 0, 0, 0);
        workspace::FrameSelection &frames = workspace::FrameSelection::instance();
        // The selection is one instance for the whole process, so entries of an earlier call or
        // test could still be in it. Emptying it first makes this cell the only one selected.
        frames.removeAllItemSelectionEntries();
        frames.addEntry({0, 0, 0});
        // The inspector and the menu follow.
        root->model().globals().events().announcePages(model::PageChange::Items);
        // The tests read titles and enabling as soon as this returns, so the menu is updated here.
        root->menu().updateEnabling();
    }

    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
    // Declared last and so destroyed first: the program holds pointers to the fakes above and uses
    // files in dir.
    std::unique_ptr<app::CompositionRoot> root;
};

TEST_F(PageItemCommands, PositioningFromTheMenuIsUndoneByTheUndoItemThatNamesIt)
{
    EXPECT_FALSE(action(MenuTag::ManualPositioning)->isEnabled());
    selectCell(model::ItemType::Embedded);
    ASSERT_TRUE(action(MenuTag::ManualPositioning)->isEnabled());
    // selectCell writes no placement type, so the check mark shows what a cell has from the start.
    EXPECT_TRUE(action(MenuTag::AutomaticPositioning)->isChecked());

    ASSERT_TRUE(root->menu().run(MenuTag::ManualPositioning));
    EXPECT_EQ(cellValue(item::placementType).toInt(), model::toInt(model::PlacementType::Manual));
    EXPECT_TRUE(action(MenuTag::ManualPositioning)->isChecked());
    EXPECT_EQ(action(MenuTag::Undo)->text(), QStringLiteral("&Undo Change Positioning Type"));

    ASSERT_TRUE(root->menu().run(MenuTag::Undo));
    EXPECT_EQ(cellValue(item::placementType).toInt(), model::toInt(model::PlacementType::Automatic));
    EXPECT_EQ(action(MenuTag::Redo)->text(), QStringLiteral("&Redo Change Positioning Type"));
}

TEST_F(PageItemCommands, SkipIsTitledForTheSelectedCellAndFileActionsReachTheDesktop)
{
    selectCell(model::ItemType::Skipped);
    EXPECT_EQ(action(MenuTag::SkipFrames)->text(), QStringLiteral("Unskip"));
    // A picture path is stored in the cell, as selectCell writes one for whatever type it is
    // given. The path alone is therefore not enough to enable the item for a Skipped cell.
    EXPECT_FALSE(action(MenuTag::ShowPictureInFileManager)->isEnabled());
    ASSERT_TRUE(root->menu().run(MenuTag::SkipFrames));
    EXPECT_EQ(cellValue(item::itemType).toInt(), model::toInt(model::ItemType::EmptyAutoFlow));
    EXPECT_EQ(action(MenuTag::SkipFrames)->text(), QStringLiteral("Skip"));

    selectCell(model::ItemType::Embedded);
    ASSERT_TRUE(root->menu().run(MenuTag::ShowPictureInFileManager));
    ASSERT_TRUE(root->menu().run(MenuTag::OpenPicture));
    // The expected value is a list holding one list of one path, that is one reveal naming one
    // file. The opened files are a flat list.
    EXPECT_EQ(opener.revealedFiles, QList<QStringList>{QStringList{picturePath()}});
    EXPECT_EQ(opener.openedFiles, QStringList{picturePath()});
}

TEST_F(PageItemCommands, ImageTypeItemsFollowTheFrameAndTheLocksLeaveNothingToUndo)
{
    root->mainWindow().show();
    EXPECT_FALSE(action(MenuTag::AutoFlowImage)->isEnabled());
    // Nothing is selected yet, so the enabling of these four does not depend on a selected frame.
    for (int tag :
         {MenuTag::LockPageAutoFlow, MenuTag::LockDocumentAutoFlow, MenuTag::BatchImageType, MenuTag::BatchCaptions})
        EXPECT_TRUE(action(tag)->isEnabled()) << tag;

    selectCell(model::ItemType::Embedded);
    ASSERT_TRUE(action(MenuTag::AutoFlowImage)->isEnabled());
    EXPECT_TRUE(action(MenuTag::EmbeddedImage)->isChecked());
    ASSERT_TRUE(root->menu().run(MenuTag::AutoFlowImage));
    EXPECT_EQ(cellValue(item::itemType).toInt(), model::toInt(model::ItemType::AutoFlowPicture));
    EXPECT_EQ(cellValue(item::pictureFilePath).toString(), picturePath());
    EXPECT_EQ(action(MenuTag::Undo)->text(), QStringLiteral("&Undo Change Image Type"));

    // The inspector's image type pull-down offers the lock too.
    auto *inspector = root->mainWindow().findChild<workspace::InspectorPanel *>();
    ASSERT_TRUE(inspector);
    QAction *lock = nullptr;
    // A button without a menu contributes an empty list. Inside the loop, item is the QAction and
    // hides the namespace alias of the same name.
    for (QToolButton *button : inspector->findChildren<QToolButton *>())
        for (QAction *item : button->menu() ? button->menu()->actions() : QList<QAction *>())
            if (item->text() == QStringLiteral("Lock All Auto-Flow Images on This Page"))
                lock = item;
    ASSERT_TRUE(lock);
    lock->trigger();
    // The lock turns the AutoFlowPicture cell from the menu step back into Embedded. The Change
    // Image Type step that Undo offered before is gone as well, not merely left on top.
    EXPECT_EQ(cellValue(item::itemType).toInt(), model::toInt(model::ItemType::Embedded));
    EXPECT_TRUE(root->model().pictures().folderFileList().isEmpty());
    EXPECT_FALSE(action(MenuTag::Undo)->isEnabled());

    // A batch sheet holds the window's menu commands off until Done.
    ASSERT_TRUE(root->menu().run(MenuTag::BatchCaptions));
    auto *sheet = root->mainWindow().findChild<workspace::BatchCaptionsSheet *>();
    ASSERT_TRUE(sheet);
    // The enabling may change only once events are processed, so the test polls for up to five
    // seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !action(MenuTag::BatchImageType)->isEnabled(); }, 5000));
    sheet->accept();
    EXPECT_TRUE(QTest::qWaitFor([this] { return action(MenuTag::BatchImageType)->isEnabled(); }, 5000));
}

} // namespace
