// The picture list panel offscreen, driven through its buttons, views and menus with
// the controllers the program builds.
#include "PreviewFixture.h"

#include "model/SettingEnums.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/ImageCache.h"
#include "support/ApplicationPalette.h"
#include "workspace/ListCellDelegate.h"
#include "workspace/PictureListModel.h"
#include "workspace/PictureListPanel.h"
#include "workspace/PictureListText.h"
#include "workspace/PreviewPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QUndoStack>
#include <QWheelEvent>

namespace vellora::testing {
namespace {

using workspace::PictureListPanel;
namespace k = model::keys::fileList;
namespace p = model::keys::pictures;
namespace prefs = model::keys::preferences;

// Drives a shown PictureListPanel through clicks, keys, wheel events, drops and menus, then
// compares the model's entries and selection flags with what the file, folder and grid views and
// the totals label show. A test usually prepares pictures with makeDocument or writeFolders, opens
// the panel with showPanel and acts on it. Where a test writes flags or entries itself and the
// panel is to follow, it announces the change afterwards. Requests to the desktop end in m_shown
// and m_opened, so they can be compared as plain lists.
class PictureListPanelTest : public PreviewTest
{
protected:
    std::unique_ptr<PictureListPanel> showPanel()
    {
        // The list takes pictures only into a document: the areas as they stand become one.
        if (!appDocuments().atLeastOneDocumentIsOpen()) {
            EXPECT_TRUE(appDocuments().createNewAppDocument());
        }
        // The callbacks set below hold this fixture, so the panel must not outlive the test; the
        // caller owns it through the returned pointer.
        auto panel = std::make_unique<PictureListPanel>(model(), root().imageCache());
        workspace::PictureListDesktop desktop;
        desktop.showItems = [this](const QStringList &paths) {
            m_shown.append(paths);
            return true;
        };
        desktop.openPath = [this](const QString &path) {
            m_opened.append(path);
            return true;
        };
        panel->setDesktop(desktop);
        panel->resize(360, 600);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return panel;
    }
    // Two folders of pictures: a/ with `inA`, b/ with `inB`.
    QStringList writeFolders(int inA, int inB)
    {
        // Paths come back in list order, the whole of a/ before b/, so with inA = 4 the first file
        // of b/ is at index 4.
        QStringList written;
        for (const auto &[name, count] : {std::pair{QStringLiteral("a"), inA}, std::pair{QStringLiteral("b"), inB}}) {
            QDir(folder()).mkpath(name);
            for (int i = 0; i < count; ++i) {
                // The folder's name fills both %1 places: name "a" and i = 2 give a/a-2.png.
                const QString path = QDir(folder()).filePath(QStringLiteral("%1/%1-%2.png").arg(name).arg(i));
                // The colours start over when there are more files than colours, so a count of 12
                // needs no larger table.
                EXPECT_TRUE(writeSolidPicture(path, kColours[i % kColours.size()]));
                written.append(path);
            }
        }
        return written;
    }
    // The selection model lists rows in no promised order, so they are sorted before a test
    // compares them with a fixed list.
    QList<int> selectedFileRows(PictureListPanel &panel)
    {
        QList<int> rows;
        for (const QModelIndex &index : panel.fileView()->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QList<int> selectedFolderRows(PictureListPanel &panel)
    {
        QList<int> rows;
        for (const QModelIndex &index : panel.folderView()->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the view around it. The row must be scrolled into sight for the click to reach it.
    void clickRow(QTableView *view, int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // Goes from an entry to its cell and back. An entry in the grid returns its own number; one
    // past the end has no cell and gives -1.
    int gridEntryAt(PictureListPanel &panel, int entry)
    {
        return panel.gridModel()->entryIndex(panel.gridModel()->indexOfEntry(entry));
    }

    QStringList m_shown;
    QStringList m_opened;
};

TEST_F(PictureListPanelTest, AddedPicturesShowAsRowsWithBadgesAndTotals)
{
    makeDocument(1);
    pictures().removeAllFiles(); // a document with its page and no pictures
    const auto panel = showPanel();
    EXPECT_TRUE(panel->dropMessage()->isVisible());
    EXPECT_FALSE(panel->removeButton()->isEnabled());
    EXPECT_EQ(panel->totalsLabel()->text(), QStringLiteral("0 files"));

    writeFolders(3, 2);
    // The add button takes its choice from this queue, so the answer has to be there before the
    // click. A whole folder and one file of the other make 3 + 1 = 4 rows.
    user().chosenFiles.enqueue(
        {QDir(folder()).filePath(QStringLiteral("a")), QDir(folder()).filePath(QStringLiteral("b/b-1.png"))});
    // The rows are checked directly after the click, without waiting: adding through the button is
    // finished when the click returns.
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);

    ASSERT_EQ(panel->fileModel()->rowCount(), 4);
    EXPECT_FALSE(panel->dropMessage()->isVisible());
    // The added pictures come back selected, flowed into the page's four frames.
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{0, 1, 2, 3}));
    EXPECT_TRUE(panel->removeButton()->isEnabled());
    EXPECT_EQ(panel->totalsLabel()->text(), QStringLiteral("4 files, 4 selected"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(workspace::pictureListPageBadge(panel->fileModel()->index(row).data(workspace::EntryRole).toMap()),
                  QStringLiteral("1"))
            << row;

    // Removing the selection empties the list and shows the drop message again.
    QTest::mouseClick(panel->removeButton(), Qt::LeftButton);
    EXPECT_EQ(panel->fileModel()->rowCount(), 0);
    EXPECT_TRUE(panel->dropMessage()->isVisible());
    EXPECT_FALSE(panel->removeButton()->isEnabled());
    EXPECT_EQ(panel->totalsLabel()->text(), QStringLiteral("0 files"));
}

TEST_F(PictureListPanelTest, TheTotalsFollowTheListWhenTheLastDocumentCloses)
{
    writeFolders(3, 1);
    makeDocument(1);
    pictures().removeAllFiles();
    const auto panel = showPanel();
    user().chosenFiles.enqueue({QDir(folder()).filePath(QStringLiteral("a"))});
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_EQ(panel->fileModel()->rowCount(), 3);

    // Closing asks about unsaved changes, and the answer is taken from this queue, so it must be
    // there before the close action runs.
    dialogs().saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
    appDocuments().closeDocumentMenuAction();
    ASSERT_FALSE(appDocuments().atLeastOneDocumentIsOpen());
    // The rows are compared with the model's own list instead of a fixed count: what matters is
    // that the two agree after the close.
    EXPECT_EQ(panel->fileModel()->rowCount(), int(pictures().folderFileList().size()));
    // The expected text comes from the function that words the totals, fed with the rows now
    // shown, so a label left over from the closed document would differ.
    EXPECT_EQ(panel->totalsLabel()->text(), workspace::pictureListTotals(0, 0, panel->fileModel()->rowCount(), 0, 0));
}

TEST_F(PictureListPanelTest, TheThumbnailsGoWhenTheListEmptiesUnlessAFrameStillShowsAPicture)
{
    // Both passes do the same removal. Only the second leaves a frame with an embedded picture,
    // and there the cached thumbnail has to survive.
    for (const bool embeddedLeft : {false, true}) {
        SCOPED_TRACE(embeddedLeft);
        makeDocument(2);
        const auto panel = showPanel();
        render::ImageCache &cache = root().imageCache();
        QImage thumbnail(4, 3, QImage::Format_RGB32);
        thumbnail.fill(Qt::red);
        // Placing the image in the cache directly makes the later lookup depend on the removal
        // alone, not on whether a background request had finished.
        cache.addImageToCache(thumbnail, picturePath(0));
        // The first frame keeps its picture as an embedded one.
        if (embeddedLeft)
            output().setPageItemObject(model::toInt(model::ItemType::Embedded), model::keys::pageItem::itemType, 0, 0,
                                       0);
        // The flags are set without an announcement: the removal goes by the flags in the model,
        // not by what the view has selected.
        pictures().storeSelectionFlags({0, 1});
        panel->removeButtonAction();
        ASSERT_EQ(panel->fileModel()->rowCount(), 0);
        bool found = false;
        cache.cachedImageForPath(picturePath(0), &found);
        // Expected false when the list emptied with no embedded picture left, true when the first
        // frame still has one.
        EXPECT_EQ(found, embeddedLeft);
    }
}

TEST_F(PictureListPanelTest, EntriesWithoutAPageShowTheDiamondAndCountAsOverflown)
{
    makeDocument(6); // 2 × 2 frames on the pages the flow made
    ASSERT_TRUE(appDocuments().createNewAppDocument());
    globals().getDocumentValue().insert(model::keys::document::rowCount, 1);
    const auto panel = showPanel();
    QVariantList list = pictures().folderFileList();
    QVariantMap last = list.last().toMap();
    // A page index of -1 is what an entry without a page carries. Only the last of the six entries
    // gets it, so the count must be exactly 1.
    last.insert(k::picturePageIndex, -1);
    list.last() = last;
    globals().setFolderFileListValue(list);
    // Writing the list changes the model only; this announcement makes the panel read the entries
    // and count again.
    globals().events().announcePictureList(model::ListChange::Entries);

    const QModelIndex row = panel->fileModel()->index(5);
    EXPECT_EQ(workspace::pictureListPageBadge(row.data(workspace::EntryRole).toMap()), QStringLiteral("\u2666\uFE0F"));
    EXPECT_TRUE(panel->totalsLabel()->text().endsWith(QStringLiteral("1 overflown")))
        << panel->totalsLabel()->text().toStdString();

    // The badge explains itself; the rest of the row shows the path.
    auto tipAt = [&](int row, bool onBadge) {
        // The point decides which tip is due: the centre of the badge or the centre of the whole
        // row.
        const QRect rect = panel->fileView()->visualRect(panel->fileModel()->index(row));
        const QPoint at = onBadge ? workspace::ListCellDelegate::badgeRect(rect).center() : rect.center();
        // A help event sent by hand needs no resting pointer and no hover delay, and the text
        // shown can be read back at once.
        QHelpEvent help(QEvent::ToolTip, at, panel->fileView()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(panel->fileView()->viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(5, true), QStringLiteral("No page for this image"));
    EXPECT_EQ(tipAt(0, true), QStringLiteral("Page number"));
    EXPECT_EQ(tipAt(0, false), picturePath(0));

    // A selection change keeps the count; a change of the entries counts again.
    pictures().storeSelectionFlags({0});
    globals().events().announcePictureList(model::ListChange::Selection);
    EXPECT_TRUE(panel->totalsLabel()->text().endsWith(QStringLiteral("1 selected, 1 overflown")))
        << panel->totalsLabel()->text().toStdString();
    // The entry kept from above gets a real page and goes back into the last row, so the one
    // overflown entry is gone and the label drops that part altogether.
    last.insert(k::picturePageIndex, 1);
    list = pictures().folderFileList();
    list.last() = last;
    globals().setFolderFileListValue(list);
    globals().events().announcePictureList(model::ListChange::Entries);
    EXPECT_FALSE(panel->totalsLabel()->text().contains(QStringLiteral("overflown")))
        << panel->totalsLabel()->text().toStdString();
}

TEST_F(PictureListPanelTest, TheFlagsAreTheSelectionAndTheViewsMirrorThem)
{
    makeDocument(5);
    const auto panel = showPanel();
    ASSERT_TRUE(selectedFileRows(*panel).isEmpty());

    // A click stores the selection into the flags.
    clickRow(panel->fileView(), 1);
    // With Control held the click adds row 3 to row 1 instead of replacing it.
    clickRow(panel->fileView(), 3, Qt::ControlModifier);
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{1, 3}));
    EXPECT_EQ(panel->totalsLabel()->text(), QStringLiteral("5 files, 2 selected"));

    // The model sets flags and announces them: the view follows.
    pictures().storeSelectionFlags({0, 4});
    globals().events().announcePictureList(model::ListChange::Selection);
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{0, 4}));
    // They survive a reload and a switch to the grid and back.
    globals().events().announcePictureList(model::ListChange::Entries);
    // Type 2 is the grid, type 0 the file list alone and type 1 the file list with the folder list
    // beside it. The views take their selection from the flags again on each switch.
    panel->setListType(2);
    panel->setListType(0);
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{0, 4}));
}

TEST_F(PictureListPanelTest, FindSelectsMatchingNamesAndClearsAfterEditing)
{
    makeDocument(4);
    const auto panel = showPanel();
    // Typed in capitals, yet it finds picture-3.png: the search ignores case. The third file is
    // row 2.
    QTest::keyClicks(panel->findField(), QStringLiteral("PICTURE-3"));
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{2}));
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{2}));
    // Editing ends: the field empties a while later; the selection stays.
    panel->findClearTimer().setInterval(10);
    // Sending the signal directly ends the editing without moving the focus; the shortened timer
    // then empties the field.
    QMetaObject::invokeMethod(panel->findField(), "editingFinished");
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->findField()->text().isEmpty(); }, 2000));
    // Emptying the field by the timer must not count as a search for nothing, which would drop the
    // match.
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{2}));

    // Each of the names picture-1.png to picture-4.png contains "e-", so a match inside the name
    // is enough and all four rows are selected.
    QTest::keyClicks(panel->findField(), QStringLiteral("e-"));
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{0, 1, 2, 3}));
    // Clearing the field deselects all; a click in the list empties the field.
    panel->findField()->clear();
    QTest::keyClick(panel->findField(), Qt::Key_Backspace);
    // No file name here holds an x, so the search finds nothing and must leave no flag set.
    QTest::keyClicks(panel->findField(), QStringLiteral("x"));
    EXPECT_TRUE(pictures().restoreListRowSelections().isEmpty());
    clickRow(panel->fileView(), 0);
    EXPECT_TRUE(panel->findField()->text().isEmpty());
}

TEST_F(PictureListPanelTest, FolderRowsSpanTheirRunsSelectThemAndScrollTogether)
{
    const QStringList written = writeFolders(4, 3);
    // A known row height of 40 makes the pixel values below exact. It is set before the panel is
    // built.
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    const auto panel = showPanel();
    panel->importFlowImagesFromPaths(
        {QDir(folder()).filePath(QStringLiteral("a")), QDir(folder()).filePath(QStringLiteral("b"))});
    panel->setListType(1);
    ASSERT_TRUE(panel->folderView()->isVisible());
    ASSERT_EQ(panel->folderModel()->rowCount(), 2);
    // A folder row is as tall as the files it stands for: four files give 160 pixels and three
    // give 120, which keeps both lists level when they scroll.
    EXPECT_EQ(panel->folderView()->rowHeight(0), 4 * 40);
    EXPECT_EQ(panel->folderView()->rowHeight(1), 3 * 40);
    EXPECT_TRUE(panel->totalsLabel()->text().startsWith(QStringLiteral("2 folders, 7 files, 7 selected")));

    // A folder row selects exactly its run; a file row selects its folder row alone.
    clickRow(panel->folderView(), 1);
    // Folder a/ holds rows 0 to 3, so the run of b/ is 4 to 6.
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{4, 5, 6}));
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{4, 5, 6}));
    // The reverse direction must not widen the selection: file row 2 marks folder row 0 as its
    // folder, without selecting the rest of that folder's files.
    clickRow(panel->fileView(), 2);
    EXPECT_EQ(selectedFolderRows(*panel), (QList<int>{0}));

    // The folder menu: a click below the rows selects nothing and disables the row
    // items; one on a folder selects its run and shows that folder.
    QMenu *menu = panel->folderContextMenu(-1);
    EXPECT_TRUE(selectedFileRows(*panel).isEmpty());
    EXPECT_FALSE(menu->actions().at(2)->isEnabled());
    EXPECT_FALSE(menu->actions().at(5)->isEnabled());
    menu = panel->folderContextMenu(1);
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{4, 5, 6}));
    EXPECT_TRUE(menu->actions().at(5)->isEnabled());
    // Goes by the selection the context menu just made, so the folder opened is b/.
    panel->showSelectedFoldersInFileManager();
    EXPECT_EQ(m_opened, QStringList{QDir(folder()).filePath(QStringLiteral("b"))});

    // Scrolling either list moves the other by as many pixels, never sideways.
    panel->resize(360, 200);
    // Seven rows of 40 are 280 pixels, more than the reduced panel can show. The scroll ranges are
    // right only after the resize has been handled.
    QCoreApplication::processEvents();
    QScrollBar *files = panel->fileView()->verticalScrollBar();
    QScrollBar *folders = panel->folderView()->verticalScrollBar();
    // With a smaller range, setValue(100) would be cut to the maximum and the comparison below
    // would prove nothing.
    ASSERT_GT(files->maximum(), 100);
    files->setValue(100);
    EXPECT_EQ(folders->value(), 100);
    // 37 is not a multiple of the row height, so a list that scrolled by whole rows could not
    // follow exactly.
    folders->setValue(37);
    EXPECT_EQ(files->value(), 37);
    // The horizontal position is noted first, then only the file list is moved sideways: the
    // coupling is for the vertical bars alone.
    const int sideways = panel->folderView()->horizontalScrollBar()->value();
    panel->fileView()->horizontalScrollBar()->setValue(panel->fileView()->horizontalScrollBar()->maximum());
    EXPECT_EQ(panel->folderView()->horizontalScrollBar()->value(), sideways);
}

TEST_F(PictureListPanelTest, TheFolderListAndGridShowChangesMadeWhileTheyWereHidden)
{
    writeFolders(4, 3);
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    globals().getPreferencesValue().insert(prefs::gridViewRowSize, 150);
    const auto panel = showPanel();
    // At a row size of 150 the grid gives each cell 115 pixels and keeps 16 for itself: 16 + 3 *
    // 115 = 361, and 4 to spare, makes three columns.
    panel->resize(16 + 3 * 115 + 4, 600);
    const QString a = QDir(folder()).filePath(QStringLiteral("a"));
    const QString b = QDir(folder()).filePath(QStringLiteral("b"));
    panel->importFlowImagesFromPaths({a});
    // Both shown once, then hidden while the list changes.
    panel->setListType(1);
    ASSERT_EQ(panel->folderModel()->rowCount(), 1);
    panel->setListType(2);
    panel->setListType(0);
    panel->importFlowImagesFromPaths({b});
    // Rows 0 and 1 are the first two files of a/, so two files of a/ and three of b/ stay.
    pictures().storeSelectionFlags({0, 1});
    panel->removeButtonAction();
    ASSERT_EQ(panel->fileModel()->rowCount(), 5);
    EXPECT_TRUE(selectedFolderRows(*panel).isEmpty());

    panel->setListType(1);
    ASSERT_EQ(panel->folderModel()->rowCount(), 2);
    // The folder list was last built with a/ alone and four files. Showing it again must bring
    // both folders with their present counts, 2 and 3.
    EXPECT_EQ(panel->folderModel()->index(0).data(workspace::FileCountRole).toInt(), 2);
    EXPECT_EQ(panel->folderModel()->index(1).data(workspace::FileCountRole).toInt(), 3);
    EXPECT_EQ(panel->folderView()->rowHeight(0), 2 * 40);
    EXPECT_EQ(panel->folderView()->rowHeight(1), 3 * 40);
    EXPECT_EQ(panel->totalsLabel()->text(), QStringLiteral("2 folders, 5 files"));
    // Rows 0 and 1 belong to a/ and rows 2 to 4 to b/, so row 3 selects the second folder. A run
    // length kept from before the removal would point to the first.
    clickRow(panel->fileView(), 3);
    EXPECT_EQ(selectedFolderRows(*panel), (QList<int>{1}));

    // A removal while both are hidden shows in the grid and then in the folder list.
    panel->setListType(0);
    // Row 4 is the last file of b/, which leaves two files in each folder.
    pictures().storeSelectionFlags({4});
    panel->removeButtonAction();
    panel->setListType(2);
    // The column count follows the pane's width and may settle only after the switch, so it is
    // waited for before cells are looked up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->gridModel()->columns() == 3; }, 2000));
    EXPECT_EQ(panel->gridModel()->rowCount(), 2);
    EXPECT_EQ(gridEntryAt(*panel, 3), 3);
    // Four entries remain, numbered 0 to 3, so entry 4 must no longer have a cell.
    EXPECT_EQ(gridEntryAt(*panel, 4), -1);
    EXPECT_EQ(panel->totalsLabel()->text(), QStringLiteral("2 folders, 4 files"));
    panel->setListType(1);
    ASSERT_EQ(panel->folderModel()->rowCount(), 2);
    EXPECT_EQ(panel->folderView()->rowHeight(1), 2 * 40);
}

TEST_F(PictureListPanelTest, AHiddenFolderListLeavesTheFileListScrollAlone)
{
    writeFolders(12, 12);
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    const auto panel = showPanel();
    panel->resize(360, 300);
    panel->importFlowImagesFromPaths({QDir(folder()).filePath(QStringLiteral("a"))});
    panel->setListType(1);
    panel->setListType(0);
    // The list grows while the folder list is hidden with the shorter list's rows: the
    // file list still scrolls down to its last row.
    panel->importFlowImagesFromPaths({QDir(folder()).filePath(QStringLiteral("b"))});
    QCoreApplication::processEvents();
    QTableView *files = panel->fileView();
    // The file list is 24 * 40 = 960 pixels tall, but the hidden folder list was last built for
    // 480. If the two were still coupled, the shorter range would pull the file list back up.
    files->scrollToBottom();
    // Two pixels above the lower edge lies the last of 24 rows, number 23.
    EXPECT_EQ(files->rowAt(files->viewport()->height() - 2), 23);
    // Shown again, the folder list stands where the file list does.
    panel->setListType(1);
    QCoreApplication::processEvents();
    EXPECT_GT(files->verticalScrollBar()->value(), 0);
    EXPECT_EQ(panel->folderView()->verticalScrollBar()->value(), files->verticalScrollBar()->value());
}

TEST_F(PictureListPanelTest, TheGridFollowsThePaneWidthAndSelectsByClicks)
{
    makeDocument(7);
    globals().getPreferencesValue().insert(prefs::gridViewRowSize, 150);
    const auto panel = showPanel();
    globals().clearSettingsChanged();
    panel->setListType(2);
    EXPECT_TRUE(panel->gridView()->isVisible());
    EXPECT_EQ(panel->rowSizeSlider()->minimum(), 80);
    EXPECT_EQ(panel->rowSizeSlider()->maximum(), 800);

    panel->resize(16 + 3 * 115 + 4, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->gridModel()->columns() == 3; }, 2000));
    // Seven entries in three columns take three rows, the last with one entry and two empty cells.
    EXPECT_EQ(panel->gridModel()->rowCount(), 3);

    // Clicks select by the flags alone, the view never.
    auto click = [&](int entry, Qt::KeyboardModifiers modifiers = {}) {
        const QRect rect = panel->gridView()->visualRect(panel->gridModel()->indexOfEntry(entry));
        // The grid's click handling turns the position into an entry and writes the flags, so a
        // test of it compares the flags and not the view's selection.
        QTest::mouseClick(panel->gridView()->viewport(), Qt::LeftButton, modifiers, rect.center());
    };
    click(4);
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{4}));
    // Shift extends from the entry clicked before, also backwards: from 4 to 1 covers 1, 2, 3 and
    // 4.
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{1, 2, 3, 4}));
    // Control switches one entry: 2 was selected, so it goes out and the others stay.
    click(2, Qt::ControlModifier);
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{1, 3, 4}));
    EXPECT_TRUE(panel->gridModel()->indexOfEntry(3).data(workspace::SelectedRole).toBool());
    // The empty cell after the last entry clears the selection.
    const QRect empty = panel->gridView()->visualRect(panel->gridModel()->index(2, 2));
    // Cell (2, 2) would be entry 2 * 3 + 2 = 8, past the last entry, 6.
    QTest::mouseClick(panel->gridView()->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_TRUE(pictures().restoreListRowSelections().isEmpty());

    // The slider sets the grid's row size as a preference: the document is unchanged.
    const bool changedBefore = globals().settingsChanged();
    panel->rowSizeSlider()->setValue(300);
    EXPECT_EQ(globals().getPreferencesValue().value(prefs::gridViewRowSize).toInt(), 300);
    // Cells for a row size of 300 are so wide that only one fits the same pane.
    EXPECT_EQ(panel->gridModel()->columns(), 1);
    // Compared with the value read just before the slider moved, because earlier steps of the test
    // may already have changed the document.
    EXPECT_EQ(globals().settingsChanged(), changedBefore);
    EXPECT_EQ(pictures().getGlobal(p::listType).toInt(), 2);
}

// A light and a dark application palette, as the desktop would give them.
QPalette appearancePalette(bool dark)
{
    // Roles not set here keep the values of the current application palette.
    QPalette palette = QApplication::palette();
    const QColor window = dark ? QColor(40, 40, 40) : QColor(236, 236, 236);
    const QColor base = dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    // The same colour as the base, so any banding seen in a view cannot come from the palette's
    // alternate rows.
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    // The desktop's own highlight, which the picture list's rows do not take.
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    return palette;
}

TEST_F(PictureListPanelTest, SelectedFolderRowsAreGreyAndSelectedFileRowsBlueInEitherAppearance)
{
    writeFolders(2, 2);
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    // The expected fills differ from the palette's highlight (48, 140, 198), so a row drawn in
    // that colour fails in both appearances.
    const struct
    {
        bool dark;
        QColor folder;
        QColor file;
    } cases[] = {{false, QColor(170, 170, 170), QColor(0, 122, 255)},
                 {true, QColor(152, 152, 157), QColor(10, 132, 255)}};
    for (const auto &c : cases) {
        // Declared before the panel, so the panel is built under this palette and destroyed before
        // the palette object is.
        const ApplicationPalette appearance(appearancePalette(c.dark));
        const auto panel = showPanel();
        panel->importFlowImagesFromPaths(
            {QDir(folder()).filePath(QStringLiteral("a")), QDir(folder()).filePath(QStringLiteral("b"))});
        panel->setListType(1);
        // One click on a folder row gives both fills to compare: the folder row itself and the
        // files of its run, rows 2 and 3.
        clickRow(panel->folderView(), 1);
        ASSERT_EQ(selectedFileRows(*panel), (QList<int>{2, 3}));

        // Below the texts, clear of the rounded corners: the row's own fill.
        const QRect folderRow = panel->folderView()->visualRect(panel->folderModel()->index(1, 0));
        const QImage folders = panel->folderView()->viewport()->grab().toImage();
        EXPECT_EQ(QColor(folders.pixel(folderRow.center().x(), folderRow.bottom() - 4)), c.folder) << c.dark;
        const QRect fileRow = panel->fileView()->visualRect(panel->fileModel()->index(3));
        const QImage files = panel->fileView()->viewport()->grab().toImage();
        EXPECT_EQ(QColor(files.pixel(fileRow.right() - 10, fileRow.bottom() - 3)), c.file) << c.dark;
        // The folder row that is not selected keeps the faint background only.
        const QRect other = panel->folderView()->visualRect(panel->folderModel()->index(0, 0));
        EXPECT_NE(QColor(folders.pixel(other.center().x(), other.bottom() - 4)), c.folder) << c.dark;
    }
}

TEST_F(PictureListPanelTest, BandsBelowTheLastRowGoOnWithEveryOtherOneFaintlyLit)
{
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    const ApplicationPalette appearance(appearancePalette(true));
    const QColor base(30, 30, 30);
    // White at 3.5 % over the view's background.
    const int lit = qRound(30 + (255 - 30) * 0.035);
    // The background is a neutral grey and the light laid over it is white, so one channel is
    // enough to tell a lit band from a clear one. For base 30 the lit value is 30 + 225 * 0.035,
    // rounded to 38.
    const auto shade = [&](const QImage &image, int y) { return QColor(image.pixel(image.width() / 2, y)).red(); };

    // Three rows: the band right under the last one is lit (it would be the fourth row),
    // the next clear, and so on down the pane; with no rows, the first band is clear.
    for (const int rows : {3, 0}) {
        SCOPED_TRACE(rows);
        makeDocument(rows);
        const auto panel = showPanel();
        panel->setListType(0);
        ASSERT_EQ(panel->fileModel()->rowCount(), rows);
        const QImage image = panel->fileView()->viewport()->grab().toImage();
        // The pane must have room for four whole bands under the rows: with three rows that is 120
        // + 160 = 280 pixels.
        ASSERT_GT(image.height(), rows * 40 + 4 * 40);
        for (int band = 0; band < 4; ++band) {
            // Bands count on from the rows. After three rows the first band is number 3, odd and
            // lit; with no rows it is number 0 and clear.
            const bool odd = (rows + band) % 2 == 1;
            const int top = rows * 40 + band * 40;
            // The top, middle and bottom of each 40-pixel band are read, so a band that starts or
            // ends too early is noticed. A difference of 1 allows for rounding when the colours
            // are blended.
            for (const int y : {top + 1, top + 20, top + 38})
                EXPECT_NEAR(shade(image, y), odd ? lit : base.red(), 1) << "band " << band << " at " << y;
        }
    }

    // The grid's bands are its own rows' height: one row of 150 leaves a clear band, then a lit one.
    makeDocument(1);
    globals().getPreferencesValue().insert(prefs::gridViewRowSize, 150);
    const auto panel = showPanel();
    panel->setListType(2);
    ASSERT_EQ(panel->gridModel()->rowCount(), 1);
    const QImage grid = panel->gridView()->viewport()->grab().toImage();
    // The middle of the second 150-pixel band, y = 225, is lit, and that of the third, y = 375, is
    // clear.
    EXPECT_NEAR(shade(grid, 150 + 75), lit, 1);
    EXPECT_NEAR(shade(grid, 300 + 75), base.red(), 1);
}

TEST_F(PictureListPanelTest, WheelEventsPauseThumbnailsUntilTheListRests)
{
    makeDocument(40);
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    const auto panel = showPanel();
    // Shortened so that the wait for the end of the pause stays brief.
    panel->scrollPauseTimer().setInterval(50);
    QWidget *viewport = panel->fileView()->viewport();
    for (int i = 0; i < 20; ++i) {
        // An angle of -120 is one notch of a common wheel, turned towards the user, which scrolls
        // down.
        QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    EXPECT_TRUE(panel->scrollPaused());
    // Rows drawn now make no thumbnails.
    root().imageCache().createNewImageCache();
    // repaint() draws at once. With update() the rows might not have been painted when the check
    // below runs, and it would pass without testing anything.
    panel->fileView()->viewport()->repaint();
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(root().imageCache().isThumbnailPending(picturePath(i))) << i;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->scrollPaused(); }, 2000));
    // Once it rests, the visible rows ask for theirs.
    const int shown = panel->fileView()->rowAt(panel->fileView()->viewport()->height() / 2);
    // rowAt() gives -1 where there is no row, and that must not be used as a picture number.
    ASSERT_GE(shown, 0);
    // Either state will do: the request may already be finished and its image cached by the time a
    // poll looks.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return root().imageCache().isThumbnailPending(picturePath(shown))
                   || !root().imageCache().cachedImageForPath(picturePath(shown)).isNull();
        },
        2000));
}

TEST_F(PictureListPanelTest, TwentyQuickWheelsResumeThumbnailsOnceHalfASecondAfterTheLast)
{
    makeDocument(40);
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    const auto panel = showPanel();
    QSignalSpy resumed(panel.get(), &PictureListPanel::thumbnailsResumed);
    QWidget *viewport = panel->fileView()->viewport();
    QElapsedTimer sinceLast;
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        // Restarted at each event, so after the loop it measures from the last wheel alone.
        sinceLast.start();
        // The gaps add up to some 200 ms in all, well inside the half-second pause, so it must not
        // end between two wheels.
        QTest::qWait(10);
    }
    EXPECT_TRUE(resumed.isEmpty());
    ASSERT_TRUE(resumed.wait(2000));
    // The pause starts again at each wheel: a pause kept from the first wheel would end some 300 ms after the
    // last. Coarse timers under load fire a little early, so only that difference is asserted.
    EXPECT_GE(sinceLast.elapsed(), PictureListPanel::kScrollPauseMs * 3 / 4);
    // Time enough for a second timer, had one been started by another wheel, to fire and be
    // counted.
    QTest::qWait(200);
    EXPECT_EQ(resumed.size(), 1);
}

TEST_F(PictureListPanelTest, CouplingThreeTimesThenOneDragReloadsOnce)
{
    writeFolders(12, 12);
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    const auto panel = showPanel();
    panel->importFlowImagesFromPaths(
        {QDir(folder()).filePath(QStringLiteral("a")), QDir(folder()).filePath(QStringLiteral("b"))});
    panel->setListType(1);
    // Three documents loaded one after the other couple the lists each time.
    for (int i = 0; i < 3; ++i)
        globals().events().announceDocuments(model::DocumentsChange::Current);
    // Handles whatever the announcements left queued before the scroll ranges are read.
    QCoreApplication::processEvents();
    QScrollBar *files = panel->fileView()->verticalScrollBar();
    QScrollBar *folders = panel->folderView()->verticalScrollBar();
    // Both positions used below, 60 and 150, must lie inside the range, or the bar would stop at
    // its maximum.
    ASSERT_GT(files->maximum(), 200);

    // Each bar is dragged once with the other following, since the coupling works in both
    // directions.
    for (QScrollBar *dragged : {files, folders}) {
        QSignalSpy resumed(panel.get(), &PictureListPanel::thumbnailsResumed);
        QScrollBar *follower = dragged == files ? folders : files;
        QSignalSpy followed(follower, &QScrollBar::valueChanged);
        // Stands for the mouse button going down on the slider: thumbnails pause as long as it is
        // held and resume on release, without the delay used for wheels.
        dragged->setSliderDown(true);
        EXPECT_TRUE(panel->scrollPaused());
        // The target has to differ from the present position, as a bar set to its own value
        // reports no change. If the first pass ends at 150, the second goes to 60.
        dragged->setValue(dragged->value() == 150 ? 60 : 150);
        dragged->setSliderDown(false);
        EXPECT_FALSE(panel->scrollPaused());
        QCoreApplication::processEvents();
        // A connection left over from each coupling would raise this above one, and every extra
        // signal would ask for the visible thumbnails again.
        EXPECT_EQ(resumed.size(), 1);
        // One movement of the follower also shows that its own change does not start another round
        // between the two bars.
        EXPECT_EQ(followed.size(), 1);
        EXPECT_EQ(follower->value(), dragged->value());
    }
}

TEST_F(PictureListPanelTest, TheStartNewPageToggleBreaksPagesAtFoldersInTheFoldersView)
{
    QVariantList list;
    for (const QString &path : writeFolders(1, 2))
        list.append(model::fileListEntry::create(path));
    setList(list);
    const auto panel = showPanel();
    panel->setListType(0);
    // isVisibleTo() asks whether the button itself was hidden, whatever the state of the windows
    // around it.
    EXPECT_FALSE(panel->startNewPageButton()->isVisibleTo(panel.get()));
    panel->setListType(1);
    ASSERT_TRUE(panel->startNewPageButton()->isVisible());
    EXPECT_FALSE(panel->startNewPageButton()->isChecked());
    EXPECT_EQ(output().pageCount(), 1); // three pictures in four cells

    panel->startNewPageButton()->click();
    EXPECT_TRUE(document().getGlobal(model::keys::document::breakByFoldersOn).toBool());
    EXPECT_TRUE(panel->startNewPageButton()->isChecked());
    // The one picture of a/ keeps the first page and the two of b/ start the second, although all
    // three would fit on one.
    EXPECT_EQ(output().pageCount(), 2);
    panel->startNewPageButton()->click();
    EXPECT_FALSE(document().getGlobal(model::keys::document::breakByFoldersOn).toBool());
    EXPECT_FALSE(panel->startNewPageButton()->isChecked());

    // The toggle follows the setting when something else changes it.
    document().setGlobal(true, model::keys::document::breakByFoldersOn);
    EXPECT_TRUE(panel->startNewPageButton()->isChecked());
}

TEST_F(PictureListPanelTest, TheActionsMenuEnablesItsItemsForTheViewAndSelection)
{
    writeFolders(2, 3);
    const auto panel = showPanel();
    panel->importFlowImagesFromPaths(
        {QDir(folder()).filePath(QStringLiteral("a")), QDir(folder()).filePath(QStringLiteral("b"))});
    auto enabledItems = [&] {
        // The menu is asked for again each time, so the states are those for the view and
        // selection of this moment.
        QList<QAction *> items = panel->actionsMenu()->actions();
        items.prepend(nullptr); // item 0 is the button's title
        QList<int> enabled;
        // Positions count from 1 because of the entry put in front. Only these are compared; the
        // rest of the menu is left out of the result.
        for (int item : {3, 4, 5, 7, 9, 10, 12, 13})
            if (items.at(item)->isEnabled())
                enabled.append(item);
        return enabled;
    };
    struct Case
    {
        int listType;
        QList<int> fileRows;
        int folderClick; // a folder row clicked in the folders view, or -1
        QList<int> enabled;
    };
    // Items 4 and 10 need a selected folder row, so they appear in the folders view alone. Items
    // 12 and 13 are enabled for selected files in the list and for one selected folder, but not in
    // the grid. Item 5 is enabled in every case.
    const Case cases[] = {
        {0, {}, -1, {5}}, {0, {1, 3}, -1, {3, 5, 7, 9, 12, 13}},
        {1, {}, -1, {5}}, {1, {}, 1, {3, 4, 5, 7, 9, 10, 12, 13}},
        {2, {}, -1, {5}}, {2, {4}, -1, {3, 5, 7, 9}},
    };
    for (const Case &c : cases) {
        panel->setListType(c.listType);
        pictures().storeSelectionFlags(c.fileRows);
        globals().events().announcePictureList(model::ListChange::Selection);
        // The click comes after the announcement, which sets the views from the flags and would
        // otherwise undo it.
        if (c.folderClick >= 0)
            clickRow(panel->folderView(), c.folderClick);
        EXPECT_EQ(enabledItems(), c.enabled) << c.listType << " " << c.fileRows.size() << " " << c.folderClick;
    }
    // Two folders selected: the one-folder items go off.
    panel->setListType(1);
    clickRow(panel->folderView(), 0);
    clickRow(panel->folderView(), 1, Qt::ShiftModifier);
    // Compared with one selected folder, items 12 and 13 are missing.
    EXPECT_EQ(enabledItems(), (QList<int>{3, 4, 5, 7, 9, 10}));

    // Move to Bottom takes the selected files to the end of the list, still selected.
    panel->setListType(0);
    pictures().storeSelectionFlags({0});
    globals().events().announcePictureList(model::ListChange::Selection);
    // The name is kept, not the row number, because the move changes which file stands at row 0.
    const QString first = panel->fileModel()->index(0).data().toString();
    QList<QAction *> items = panel->actionsMenu()->actions();
    items.prepend(nullptr);
    // Five files are listed, so the moved one must arrive at row 4 and take its flag along.
    items.at(13)->trigger();
    EXPECT_EQ(panel->fileModel()->index(4).data().toString(), first);
    EXPECT_EQ(pictures().restoreListRowSelections(), QList<int>{4});
}

TEST_F(PictureListPanelTest, ContextMenuSelectsTheClickedRowAndShowsFilesInTheFileManager)
{
    makeDocument(4);
    const auto panel = showPanel();
    pictures().storeSelectionFlags({1, 2});
    globals().events().announcePictureList(model::ListChange::Selection);

    // A selected row keeps the selection; an unselected one is selected alone.
    QMenu *menu = panel->fileContextMenu(2);
    EXPECT_EQ(pictures().restoreListRowSelections(), (QList<int>{1, 2}));
    EXPECT_TRUE(menu->actions().at(5)->isEnabled());
    // Row 3 lies outside the selection {1, 2}, so opening the menu there replaces it.
    panel->fileContextMenu(3);
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{3}));
    // Below the last row: nothing selected, the row items disabled.
    menu = panel->fileContextMenu(-1);
    EXPECT_TRUE(selectedFileRows(*panel).isEmpty());
    // These items act on a clicked row and go off together when there is none; 0 and 3 need no
    // row. Positions here count from the menu's first action, without the shift used for the
    // button menus.
    for (int item : {2, 5, 6})
        EXPECT_FALSE(menu->actions().at(item)->isEnabled()) << item;
    EXPECT_TRUE(menu->actions().at(0)->isEnabled());
    EXPECT_TRUE(menu->actions().at(3)->isEnabled());

    // No selection: a beep. Existing files are shown together; a missing one shows
    // its nearest existing folder.
    const int beeps = user().count(FakeUserInteraction::Kind::Beep);
    panel->showSelectedFilesInFileManager();
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), beeps + 1);
    pictures().storeSelectionFlags({0, 3});
    panel->showSelectedFilesInFileManager();
    // Both paths arrive in a single list, while opening the files below reaches the other callback
    // once for each path.
    EXPECT_EQ(m_shown, (QStringList{picturePath(0), picturePath(3)}));
    panel->openSelectedFiles();
    EXPECT_EQ(m_opened, (QStringList{picturePath(0), picturePath(3)}));

    // Still holds the two opened files, which would mix with the folder expected next.
    m_opened.clear();
    QVariantList list = pictures().folderFileList();
    QVariantMap gone = list.at(1).toMap();
    // Neither the file nor its folders no/such exist, so the search for an existing folder goes up
    // two levels and ends at the test's own folder.
    gone.insert(k::filePath, QDir(folder()).filePath(QStringLiteral("no/such/file.png")));
    list[1] = gone;
    globals().setFolderFileListValue(list);
    pictures().storeSelectionFlags({1});
    panel->showSelectedFilesInFileManager();
    EXPECT_EQ(m_opened, QStringList{folder()});
}

TEST_F(PictureListPanelTest, TheSortMenuTicksTheAttributeAndOrder)
{
    makeDocument(3);
    const auto panel = showPanel();
    QList<QAction *> items = panel->sortMenu()->actions();
    items.prepend(nullptr); // item 0 is the button's title
    // The menu sets its ticks and enabled items when it is about to show. Emitting the signal does
    // that without opening it, and it has to be repeated after each change.
    QMetaObject::invokeMethod(panel->sortMenu(), "aboutToShow");
    // Manual order: item 2 ticked, the orders disabled.
    EXPECT_TRUE(items.at(2)->isChecked());
    EXPECT_FALSE(items.at(10)->isEnabled());
    EXPECT_FALSE(items.at(11)->isEnabled());
    EXPECT_FALSE(items.at(1)->isEnabled());

    // Leaving manual order makes the two order items available, which is why descending can be
    // chosen only after this step and a refresh.
    items.at(3)->trigger(); // file name
    QMetaObject::invokeMethod(panel->sortMenu(), "aboutToShow");
    ASSERT_TRUE(items.at(11)->isEnabled());
    items.at(11)->trigger(); // descending
    QMetaObject::invokeMethod(panel->sortMenu(), "aboutToShow");
    EXPECT_FALSE(items.at(2)->isChecked());
    EXPECT_TRUE(items.at(3)->isChecked());
    EXPECT_TRUE(items.at(11)->isChecked());
    EXPECT_FALSE(items.at(10)->isChecked());
    // Descending by name puts the highest of the three numbers first.
    EXPECT_EQ(panel->fileModel()->index(0).data().toString(), QStringLiteral("picture-3.png"));

    QList<QAction *> folderItems = panel->folderSortMenu()->actions();
    folderItems.prepend(nullptr);
    // Set in the model and not by a menu click, so the tick shows that the menu reads the setting
    // each time it is about to show.
    pictures().setGlobal(int(model::SortFolderLevel), p::folderListSortAttribute);
    QMetaObject::invokeMethod(panel->folderSortMenu(), "aboutToShow");
    EXPECT_TRUE(folderItems.at(7)->isChecked());
}

TEST_F(PictureListPanelTest, WithNoDocumentOpenTheListTakesNoPictures)
{
    ASSERT_TRUE(writeSolidPicture(picturePath(0), kColours[0]));
    // Built directly, because showPanel() would open a document first and this test needs none.
    PictureListPanel panel(model(), root().imageCache());
    panel.resize(360, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(picturePath(0))});
    // Sends the drop even if the enter event was refused and reports acceptance of either, so both
    // ways in must turn the files away while no document is open.
    const auto dropAccepted = [&] {
        QWidget *viewport = panel.fileView()->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
        return enter.isAccepted() || dropped.isAccepted();
    };

    EXPECT_FALSE(panel.addButton()->isEnabled());
    EXPECT_FALSE(panel.actionsMenu()->actions().first()->isEnabled());
    EXPECT_FALSE(dropAccepted());
    panel.importFlowImagesFromPaths({picturePath(0)});
    // Pictures may be added after the call has returned, so an empty list is only trusted once the
    // event loop has run for a while.
    QTest::qWait(50);
    EXPECT_TRUE(pictures().folderFileList().isEmpty());

    // A document open: the same drop adds the picture.
    ASSERT_TRUE(appDocuments().createNewAppDocument());
    EXPECT_TRUE(panel.addButton()->isEnabled());
    EXPECT_TRUE(panel.actionsMenu()->actions().first()->isEnabled());
    EXPECT_TRUE(dropAccepted());
    // Accepting the drop and adding the picture are separate steps: the entry may appear later,
    // hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictures().folderFileList().size() == 1; }, 2000));
}

TEST_F(PictureListPanelTest, DropsMoveRowsOnceAndAddDroppedFolders)
{
    makeDocument(5);
    globals().getPreferencesValue().insert(prefs::fileListRowSize, 40);
    const auto panel = showPanel();
    QWidget *viewport = panel->fileView()->viewport();
    Qt::DropAction performed = Qt::IgnoreAction;
    // Sends enter, move and drop in the order of a real drag, since a view settles in the earlier
    // events what it does in the last. The action left in the drop event is stored in performed,
    // for the caller to check.
    auto drop = [&performed](QWidget *target, QMimeData *data, QPoint at, Qt::DropActions actions,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent dropped(at, actions, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, &dropped);
        performed = dropped.dropAction();
        return dropped.isAccepted();
    };

    // Rows 0 and 1 dropped on the upper edge of row 4: they land above it, once.
    std::unique_ptr<QMimeData> rows(
        panel->fileModel()->mimeData({panel->fileModel()->index(0), panel->fileModel()->index(1)}));
    const QRect row4 = panel->fileView()->visualRect(panel->fileModel()->index(4));
    // Two pixels below the row's top counts as the gap above it, so the target is position 4.
    // Nearer the middle, the row itself would be under the pointer.
    EXPECT_TRUE(drop(viewport, rows.get(), QPoint(row4.center().x(), row4.top() + 2), Qt::MoveAction));
    // The rows move some time after the drop event has returned, so the test waits until another
    // picture stands first.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pictures().folderFileList().first().toMap().value(k::filePath) != picturePath(0); }, 2000));
    QStringList order;
    for (const QVariant &entry : pictures().folderFileList())
        order.append(QFileInfo(entry.toMap().value(k::filePath).toString()).fileName());
    // Pictures 1 and 2 leave the top and land above picture 5. The target row 4 becomes row 2 once
    // two rows above it are gone, so the moved rows end at 2 and 3.
    EXPECT_EQ(order, (QStringList{QStringLiteral("picture-3.png"), QStringLiteral("picture-4.png"),
                                  QStringLiteral("picture-1.png"), QStringLiteral("picture-2.png"),
                                  QStringLiteral("picture-5.png")}));
    EXPECT_EQ(selectedFileRows(*panel), (QList<int>{2, 3}));
    // A move carried out twice, or removed and inserted as separate steps, would leave more than
    // one entry to undo.
    EXPECT_EQ(undoStack().count(), 1);

    // A folder dropped on the grid from a file manager adds its pictures.
    const QStringList written = writeFolders(2, 0);
    panel->setListType(2);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QDir(folder()).filePath(QStringLiteral("a")))});
    EXPECT_TRUE(drop(panel->gridView()->viewport(), &files, QPoint(10, 10), Qt::CopyAction));
    // Five pictures and the two of the dropped folder; only the new ones are selected afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictures().folderFileList().size() == 7; }, 2000));
    EXPECT_EQ(pictures().restoreListRowSelections().size(), 2);
    // Rows of the list are never taken by the grid.
    EXPECT_FALSE(drop(panel->gridView()->viewport(), rows.get(), QPoint(10, 10), Qt::MoveAction));

    // Files offered for moving are only ever copied: the file manager keeps them.
    panel->setListType(0);
    QMimeData moved;
    moved.setUrls({QUrl::fromLocalFile(written.first())});
    EXPECT_TRUE(drop(panel->fileView()->viewport(), &moved, QPoint(10, 10), Qt::CopyAction | Qt::MoveAction,
                     Qt::ShiftModifier));
    // Shift asks for a move and the source allows it. Reporting a move back would tell the file
    // manager that it may delete its files, so the answer has to be a copy.
    EXPECT_EQ(performed, Qt::CopyAction);
}

// In the narrowest pane the window allows, every control above and below the list shows
// its whole label (or an icon with its tool tip), side by side without overlapping, in
// each of the three views.
TEST_F(PictureListPanelTest, EveryControlShowsWholeInTheNarrowestPaneInEveryView)
{
    QVariantList list;
    for (const QString &path : writeFolders(1, 2))
        list.append(model::fileListEntry::create(path));
    setList(list);
    const auto panel = showPanel();
    // A fixed width also keeps the layout from widening the panel when a view with more buttons is
    // shown.
    panel->setFixedWidth(PictureListPanel::kNarrowestWidth);
    for (int type = 0; type < 3; ++type) {
        panel->setListType(type);
        QCoreApplication::processEvents();
        QList<QAbstractButton *> shown;
        // Direct children only: the table views have buttons of their own, such as the corner
        // button, which are not among the panel's controls.
        for (QAbstractButton *button : panel->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            if (button->isVisible())
                shown.append(button);
        // Without a lower limit, a search that found no buttons would pass every check below.
        ASSERT_GE(shown.size(), 6) << type;
        for (QAbstractButton *button : shown) {
            // Names the button in failure messages; one that shows only an icon goes by its tool
            // tip.
            const std::string name = (button->text().isEmpty() ? button->toolTip() : button->text()).toStdString()
                                     + " in view " + std::to_string(type);
            // A button narrower than its size hint would cut its label.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            EXPECT_TRUE(panel->rect().contains(button->geometry())) << name;
            if (button->text().isEmpty()) {
                EXPECT_FALSE(button->icon().isNull()) << name;
                EXPECT_FALSE(button->toolTip().isEmpty()) << name;
            }
            // The buttons share one parent, so their geometries are in the same coordinates and
            // can be compared directly.
            for (QAbstractButton *other : shown) {
                if (other != button) {
                    EXPECT_FALSE(button->geometry().intersects(other->geometry())) << name;
                }
            }
        }
    }
}

// Pictures moved away while the document was closed, then put back while it is open, then
// moved away again: the list's state and thumbnails and the preview follow the files
// each time within seconds, without the document being opened again.
TEST_F(PictureListPanelTest, PicturesPutBackShowAgainInTheListAndThePreview)
{
    makeDocument(2);
    const QString away = QDir(folder()).filePath(QStringLiteral("away"));
    ASSERT_TRUE(QDir().mkpath(away));
    const auto moveAll = [&](bool toAway) {
        for (int i = 0; i < 2; ++i) {
            const QString there = QDir(away).filePath(QFileInfo(picturePath(i)).fileName());
            ASSERT_TRUE(toAway ? QFile::rename(picturePath(i), there) : QFile::rename(there, picturePath(i)));
        }
    };
    // The files are gone before the list panel and the preview exist, so both start with the
    // pictures missing.
    moveAll(true);

    const auto list = showPanel();
    workspace::PreviewPanel preview(model(), root().imageCache());
    preview.resize(640, 560);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.preview().updatePreview();
    // Reads the centre of the picture's frame from a fresh grab, turned from widget coordinates
    // into device pixels. With two frames in a row, pictures 0 and 1 are in row 0, columns 0 and
    // 1.
    const auto previewShows = [&](int i) {
        const QImage shot = preview.grab().toImage();
        const QPointF centre = frameRect(0, i / 2, i % 2).center();
        const QPoint at = preview.pageView()->mapTo(&preview, preview.mapFromPage(centre).toPoint());
        return near(shot.pixel((QPointF(at) * shot.devicePixelRatio()).toPoint()), kColours[i]);
    };
    const auto listState = [&](int row) {
        return workspace::ListFileState(list->fileModel()->index(row).data(workspace::FileStateRole).toInt());
    };
    // Asking for the image is also what requests a new thumbnail, so each poll keeps the list
    // working towards the picture now on disk.
    const auto listThumbnailShows = [&](int row) {
        const QImage image = list->fileModel()->index(row).data(Qt::DecorationRole).value<QImage>();
        return !image.isNull() && near(image.pixel(image.width() / 2, image.height() / 2), kColours[row]);
    };
    // True only when the list's state and the preview agree for both pictures. The thumbnail is
    // compared only for pictures that should show, since a missing one has no colour to match.
    const auto agree = [&](bool shown) {
        for (int i = 0; i < 2; ++i) {
            if (listState(i) != (shown ? workspace::ListFileState::Readable : workspace::ListFileState::Missing)
                || previewShows(i) != shown || (shown && !listThumbnailShows(i)))
                return false;
        }
        return true;
    };

    // Asked for while missing: the thumbnails fail, the information reads as unknown.
    for (int i = 0; i < 2; ++i)
        list->fileModel()->index(i).data(Qt::DecorationRole);
    // Lets the failing requests finish first; the event loop then delivers what they report, so
    // the checks start from a settled state.
    root().imageCache().waitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_TRUE(agree(false));

    moveAll(false);
    // Nothing here announces a change: the files coming back must be noticed by the program itself
    // within the five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return agree(true); }, 5000))
        << "list states " << int(listState(0)) << ", " << int(listState(1)) << "; preview " << previewShows(0) << ", "
        << previewShows(1);
    // The preview places them by their real size again, as the export does.
    EXPECT_EQ(root().imageCache().cachedImageWidthForPath(picturePath(0)), 120.0f);

    // A second disappearance, now with thumbnails already loaded: the cached images must not keep
    // the pictures looking present.
    moveAll(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return agree(false); }, 5000));

    // Put back, then one rewritten with another picture: both show the new one.
    moveAll(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return agree(true); }, 5000));
    const QColor purple(150, 40, 200);
    // The file stays at its path with other contents, so it is never missing. The width of 90
    // differs from the 120 seen before, which shows at the end that its size was read again too.
    ASSERT_TRUE(writeSolidPicture(picturePath(0), purple, QSize(90, 120)));
    // The list and the preview must show the new colour in the same poll, so one that kept the old
    // image holds up the whole check.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage image = list->fileModel()->index(0).data(Qt::DecorationRole).value<QImage>();
            const QImage shot = preview.grab().toImage();
            const QPoint at =
                preview.pageView()->mapTo(&preview, preview.mapFromPage(frameRect(0, 0, 0).center()).toPoint());
            return !image.isNull() && near(image.pixel(image.width() / 2, image.height() / 2), purple)
                   && near(shot.pixel((QPointF(at) * shot.devicePixelRatio()).toPoint()), purple);
        },
        5000));
    EXPECT_EQ(root().imageCache().imageInfoForPath(picturePath(0)).width, 90);
}

} // namespace
} // namespace vellora::testing
