/*
 * Works the destination folder controls as a user would, by menu index, button, drop or stored
 * setting, and compares what they show with what is stored. The controls sit on the destination,
 * model events, fake user and fake file opener of the shared export fixture. A choice goes through
 * the controls into the preferences, and the tests read it back from there and from the menu
 * ticks, the folder name, the path and the badge.
 */
#include "support/ExportFixture.h"

#include "app/DestinationControls.h"
#include "controls/FolderDropArea.h"
#include "controls/SummaryLabel.h"
#include "export/Destination.h"
#include "model/keys/PreferencesKeys.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace vellora::testing {
namespace {

namespace prefs = model::keys::preferences;
using app::DestinationControls;
using exporting::DestinationMenuFirstFolder;
using exporting::DestinationMenuNone;
using exporting::DestinationMenuReveal;
using exporting::DestinationMenuSelectFolder;

// Adds two real folders, Proofs and Prints, and fresh controls to the export fixture. The controls
// are not shown unless a test does so itself.
class DestinationControlsTest : public ExportTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the controls are built on the objects it provides.
        ExportTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : {"Proofs", "Prints"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(name));
        m_controls = std::make_unique<DestinationControls>(destination(), globals().events(), user(), opener());
    }
    void TearDown() override
    {
        // The controls work on the base fixture's objects, so they must be gone before the base
        // takes those down.
        m_controls.reset();
        ExportTest::TearDown();
    }
    QString folder(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Separators become "-", so that one list comparison checks titles, order and grouping
    // together.
    QStringList itemTitles() const
    {
        QStringList titles;
        for (QAction *item : m_controls->popUpItems())
            titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return titles;
    }
    // The indexes of the ticked items.
    QList<int> ticked() const
    {
        // Gives every ticked index and not just the first, so a tick left behind on an old item
        // fails the comparison.
        QList<int> indexes;
        const QList<QAction *> items = m_controls->popUpItems();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isChecked())
                indexes << i;
        return indexes;
    }
    // Asks isHidden and not isVisible: a child of a window that was never shown is not visible
    // whatever its own state, while isHidden tells whether the badge itself was hidden.
    bool badgeShown() const { return !m_controls->noFolderBadge()->isHidden(); }
    QString destFolderPath() { return globals().getPreferencesValue().value(prefs::destFolderPath).toString(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DestinationControls> m_controls;
};

TEST_F(DestinationControlsTest, WithNoRecentFoldersThePopUpOffersTheCommandsAndTicksNone)
{
    m_controls->loadDestinationControlsAtStartup();
    const QStringList fixed{QStringLiteral("Recent Folders"),
                            QStringLiteral("Select Folder…"),
                            QStringLiteral("None"),
                            QStringLiteral("-"),
                            QStringLiteral("Reveal in File Manager"),
                            QStringLiteral("-"),
                            QStringLiteral("Recent Folders:")};
    // The seven fixed rows take the indexes 0 to 6, so recent folders start at index 7, which is
    // DestinationMenuFirstFolder.
    EXPECT_EQ(itemTitles(), fixed);
    EXPECT_EQ(ticked(), QList<int>{DestinationMenuNone});
    // The row at index 6 is only a heading for the folders below it, so it cannot be chosen.
    EXPECT_FALSE(m_controls->popUpItems().at(6)->isEnabled());
    EXPECT_TRUE(badgeShown());
    EXPECT_EQ(m_controls->folderNameField()->text(), QStringLiteral("Not specified"));

    // Reveal with no folder: a beep, nothing opens.
    m_controls->recentFoldersPopUpAction(DestinationMenuReveal);
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 1);
    EXPECT_TRUE(opener().openedFiles.isEmpty());
}

TEST_F(DestinationControlsTest, ChosenFoldersBecomeItemsAndChoosingOneMakesItTheDestination)
{
    // The answers for three folder dialogs, used up in order; the empty path at the end is a
    // cancelled dialog.
    user().chosenFolders << folder("Proofs") << folder("Prints") << QString();
    m_controls->selectFolderButtonAction();
    m_controls->recentFoldersPopUpAction(DestinationMenuSelectFolder);
    // Folders are listed in the order they were chosen, so Prints, the second, stands at index 8
    // and carries the tick as the current destination.
    EXPECT_EQ(itemTitles().mid(DestinationMenuFirstFolder),
              (QStringList{QStringLiteral("Proofs"), QStringLiteral("Prints")}));
    EXPECT_FALSE(m_controls->popUpItems().at(DestinationMenuFirstFolder)->icon().isNull());
    EXPECT_EQ(ticked(), QList<int>{DestinationMenuFirstFolder + 1});
    EXPECT_EQ(destFolderPath(), folder("Prints"));
    EXPECT_FALSE(badgeShown());
    EXPECT_EQ(m_controls->folderNameField()->text(), QStringLiteral("Prints"));

    // A cancelled folder dialog changes nothing and the destination stays ticked.
    m_controls->recentFoldersPopUpAction(DestinationMenuSelectFolder);
    EXPECT_EQ(destFolderPath(), folder("Prints"));
    EXPECT_EQ(ticked(), QList<int>{DestinationMenuFirstFolder + 1});

    // Choosing a folder already listed moves the tick and leaves the order alone: Proofs keeps
    // index 7.
    m_controls->recentFoldersPopUpAction(DestinationMenuFirstFolder);
    EXPECT_EQ(destFolderPath(), folder("Proofs"));
    EXPECT_EQ(ticked(), QList<int>{DestinationMenuFirstFolder});
    // The path is shown with the platform's separators, while the preference keeps Qt's forward
    // slashes.
    EXPECT_EQ(m_controls->pathField()->text(), QDir::toNativeSeparators(folder("Proofs")));
    m_controls->recentFoldersPopUpAction(DestinationMenuReveal);
    EXPECT_EQ(opener().openedFiles, QStringList{folder("Proofs")});

    m_controls->recentFoldersPopUpAction(DestinationMenuNone);
    // None stores an empty path, and the badge shows again.
    EXPECT_EQ(destFolderPath(), QString());
    EXPECT_EQ(ticked(), QList<int>{DestinationMenuNone});
    EXPECT_TRUE(badgeShown());
    EXPECT_EQ(m_controls->folderNameField()->text(), QStringLiteral("Not specified"));
}

TEST_F(DestinationControlsTest, ADroppedFolderBecomesTheDestinationAndARecentFolder)
{
    QMimeData data;
    // The events are sent straight to the drop area, so no real drag is needed. Both hold only a
    // pointer to the data, which therefore has to live until the drop is handled.
    data.setUrls({QUrl::fromLocalFile(folder("Proofs"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event comes before the drop, as in a real drag, where a widget gets a drop only
    // after accepting the drag.
    QCoreApplication::sendEvent(m_controls->dropArea(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_controls->dropArea(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(destFolderPath(), folder("Proofs"));
    // A dropped folder is recorded as recent just like one picked in the dialog, so it also gets a
    // menu item and the tick.
    EXPECT_EQ(destination().recentFolderPaths(), QStringList{folder("Proofs")});
    EXPECT_EQ(ticked(), QList<int>{DestinationMenuFirstFolder});
    EXPECT_FALSE(badgeShown());
}

// The export folder's path is shown, never typed: no text field, no caret on a click; a
// path too long for the sheet loses its middle, and its tool tip holds it whole.
TEST_F(DestinationControlsTest, ThePathIsAReadOnlyDisplayThatShortensInTheMiddle)
{
    const QString deep = folder("Proofs") + QStringLiteral("/a folder with a rather long name for this sheet/final");
    ASSERT_TRUE(QDir().mkpath(deep));
    // At 260 pixels the controls are too narrow for the long path, which forces it to be
    // shortened.
    m_controls->resize(260, m_controls->sizeHint().height());
    m_controls->show();
    // The shortening depends on the real width of the label, so the window has to be up and laid
    // out before the path is set.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controls.get()));
    m_controls->setCustomDestinationFolder(deep);

    EXPECT_TRUE(m_controls->findChildren<QLineEdit *>().isEmpty());
    controls::SummaryLabel *path = m_controls->pathField();
    QTest::mouseClick(path, Qt::LeftButton);
    EXPECT_FALSE(path->hasFocus());
    // text() keeps the whole path; only shownText() gives the shortened form, so code reading the
    // label still gets a usable path.
    EXPECT_EQ(path->text(), QDir::toNativeSeparators(deep));
    EXPECT_EQ(path->toolTip(), QDir::toNativeSeparators(deep));
    const QString shown = path->shownText();
    // The character 0x2026 is the ellipsis that stands for the part left out.
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("final"))) << shown.toStdString();
    // section with 0, 0 takes what stands before the ellipsis. That part must begin the real path,
    // and the check above has the end intact, so only the middle was lost.
    EXPECT_TRUE(QDir::toNativeSeparators(deep).startsWith(shown.section(QChar(0x2026), 0, 0))) << shown.toStdString();

    // With no folder, nothing shows and no tool tip is left behind.
    m_controls->recentFoldersPopUpAction(DestinationMenuNone);
    EXPECT_TRUE(path->text().isEmpty());
    EXPECT_TRUE(path->toolTip().isEmpty());
}

TEST_F(DestinationControlsTest, AtStartAStoredDestinationThatWasDeletedLeavesNone)
{
    m_controls->setCustomDestinationFolder(folder("Proofs"));
    // The folder is removed on disk only, so the preference and the recent list still name it when
    // the next controls load.
    ASSERT_TRUE(QDir(folder("Proofs")).removeRecursively());
    // New controls on the same destination play the next start of the program; the fixture's own
    // have already been used.
    auto controls = std::make_unique<DestinationControls>(destination(), globals().events(), user(), opener());
    controls->loadDestinationControlsAtStartup();
    EXPECT_EQ(destFolderPath(), QString());
    EXPECT_TRUE(destination().recentFolderPaths().isEmpty());
    // The deleted folder has left the recent list too, so only the seven fixed rows remain.
    EXPECT_EQ(controls->popUpItems().size(), DestinationMenuFirstFolder);
    EXPECT_TRUE(controls->popUpItems().at(DestinationMenuNone)->isChecked());
    EXPECT_FALSE(controls->noFolderBadge()->isHidden());
}

} // namespace
} // namespace vellora::testing
