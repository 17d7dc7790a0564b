#pragma once

#include "model/ListSelection.h"
#include "model/ModelEvents.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDropEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::render {
class ImageCache;
}

namespace vellora::workspace {

class ListCellDelegate;
class PictureListFileModel;
class PictureListFolderModel;
class PictureListGridModel;

// What the list asks of the desktop: show files selected in the file manager, open a
// folder or a file with its default application. False when nothing could be asked.
struct PictureListDesktop
{
    std::function<bool(const QStringList &paths)> showItems;
    std::function<bool(const QString &path)> openPath;
};
// The desktop's own: the file manager over D-Bus, else the folders opened.
PictureListDesktop systemPictureListDesktop();

// The picture list in the left pane of the main window: the list in one of three
// types (files; folders and files side by side, scrolling together; a grid of
// thumbnails), the add and remove buttons, the row-size slider, the totals line, the
// find field and the sort menus. The entries' "rowSelected" flags are the selection:
// the views show them after every reload, and each change made in a view is stored
// into them and announced. Thumbnails come from the image cache and are not asked for
// while the list scrolls (they follow half a second after it stops).
//
// Hosting: the composition root makes it with the controllers it owns,
//     new workspace::PictureListPanel(controllers.model(), controllers.imageCache())
// and hands it to the main window (MainWindow::setPictureListWidget).
//
// Main thread only.
class PictureListPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kScrollPauseMs = 500;
    // The narrowest the main window makes the panel; every control shows whole there.
    static constexpr int kNarrowestWidth = 220;
    static constexpr int kFindClearMs = 2000;

    PictureListPanel(model::ModelRoot &model, render::ImageCache &cache, QWidget *parent = nullptr);
    ~PictureListPanel() override;

    void setDesktop(PictureListDesktop desktop) { m_desktop = std::move(desktop); }

    // The list types: 0 files, 1 folders and files, 2 grid.
    int listType() const;
    void setListType(int type);
    void setRowSize(int size);

    // Commands of the buttons and menus.
    void addFilesButtonAction();
    void removeButtonAction();
    void findInList(const QString &text);
    void showSelectedFilesInFileManager();
    void openSelectedFiles();
    void showSelectedFoldersInFileManager();
    // Adds dropped files and folders (a drop on the list, or one handed over).
    void importFlowImagesFromPaths(const QStringList &paths);
    // Moves rows above `target` (what a row drop does).
    void dragRowsToRow(const QList<int> &rows, int target);
    // A click on the grid's cell of entry `index` with the modifiers.
    void gridClick(int index, Qt::KeyboardModifiers modifiers);
    // The views show the list and its selection flags afresh.
    void reloadPictureList();
    // The context menu of the file list (or grid) and of the folder list for a click on
    // `row` (-1: below the rows), updated as they would open.
    QMenu *fileContextMenu(int row);
    QMenu *folderContextMenu(int row);
    // The actions pull-down, its items enabled for the view and selection as it would open.
    QMenu *actionsMenu();
    // Turns starting a new page at each change of folder on or off; the pages flow again.
    void startNewPageButtonAction();
    // The toggle shows the document's setting.
    void setStartNewPageButtonState();

    // Parts, for the tests and the hosting window.
    QTableView *fileView() const { return m_fileView; }
    QTableView *folderView() const { return m_folderView; }
    QTableView *gridView() const { return m_gridView; }
    PictureListFileModel *fileModel() const { return m_fileModel; }
    PictureListFolderModel *folderModel() const { return m_folderModel; }
    PictureListGridModel *gridModel() const { return m_gridModel; }
    QLabel *totalsLabel() const { return m_totals; }
    QLabel *dropMessage() const { return m_dropMessage; }
    QLineEdit *findField() const { return m_find; }
    QSlider *rowSizeSlider() const { return m_slider; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *removeButton() const { return m_removeButton; }
    QToolButton *listTypeButton(int type) const;
    QCheckBox *startNewPageButton() const { return m_startNewPageButton; }
    QToolButton *actionsButton() const { return m_actionsButton; }
    QMenu *sortMenu() const { return m_sortMenu; }
    QMenu *folderSortMenu() const { return m_folderSortMenu; }
    bool scrollPaused() const { return m_scrollPaused; }
    QTimer &scrollPauseTimer() { return m_scrollPauseTimer; }
    QTimer &findClearTimer() { return m_findClearTimer; }

Q_SIGNALS:
    // The list came to rest after a scroll: the rows drawn since ask for their thumbnails.
    void thumbnailsResumed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterFileDrop(QObject *watched, QDropEvent *drag);
    void loadForDocument();
    void onPictureListChanged(model::ListChanges changes);
    void onDocumentsChanged(model::DocumentsChanges changes);
    void showListType();
    void reloadGrid();
    // The folder list shows the runs of the list as it is now, each row as tall as its run.
    void reloadFolders();
    void sizeFolderRows();
    // The shown folder list scrolls to where the file list stands.
    void alignFolderScroll();
    // Shows the flags in the views without taking it for a user's change; the file list
    // is left as it is when it made the change.
    void applySelectionFromFlags(bool fileView = true);
    void applySelection(const model::ListSelection &selection, bool fileView = true);
    void fileSelectionChanged();
    void folderSelectionChanged();
    void selectionFlagsChanged(bool fileView = true);
    model::ListSelection currentSelection() const;
    QList<int> flaggedRows() const;
    // `selected`: the number of flagged entries when the caller has them, else -1.
    void updateTotals(int selected = -1);
    void announceSelection();
    void updateEmptyState();
    // Whether a frame of some page holds a picture.
    bool pagesShowPictures() const;
    // Whether the folder runs count every file of the list.
    bool folderRunsCoverList() const;
    // The sort pull-down and the folder sort pop-up with their items (item 0 is the button's title).
    void buildSortMenus();
    void showActionsIcon();
    void updateSortMenus();
    void updateActionsMenu();
    void moveSelectionToEnd(bool top);
    void scrollFirstSelectedToVisible();
    void pauseThumbnails();
    void endScrollPause();
    void applyRowSize();
    void beep();
    // Whether the list takes pictures now (a document is open), and the add controls
    // enabled to match.
    bool takesPictures() const;
    void updateAddControls();

    model::ModelRoot &m_model;
    render::ImageCache &m_cache;
    PictureListDesktop m_desktop;
    bool m_tracking = true;
    bool m_scrollPaused = false;
    bool m_syncingScroll = false;
    // While the panel announces its own selection, it does not show it again.
    bool m_announcingSelection = false;
    // While set, list changes mark a reload instead of reloading at once.
    bool m_holdReloads = false;
    bool m_reloadHeld = false;
    // The hidden folder list and grid are brought up to date only when shown.
    bool m_foldersStale = false;
    bool m_gridStale = false;
    // The pictures that found no cell, counted at each reload (only a flow changes it,
    // and every flow reloads the list); -1 until counted.
    int m_overflown = -1;
    QTimer m_scrollPauseTimer;
    QTimer m_findClearTimer;

    PictureListFileModel *m_fileModel = nullptr;
    PictureListFolderModel *m_folderModel = nullptr;
    PictureListGridModel *m_gridModel = nullptr;
    ListCellDelegate *m_fileDelegate = nullptr;
    QToolButton *m_typeButtons[3] = {};
    QToolButton *m_sortButton = nullptr;
    QToolButton *m_folderSortButton = nullptr;
    QMenu *m_sortMenu = nullptr;
    QMenu *m_folderSortMenu = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QMenu *m_actionsMenu = nullptr;
    QCheckBox *m_startNewPageButton = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_folderMenu = nullptr;
    QLineEdit *m_find = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTableView *m_fileView = nullptr;
    QTableView *m_folderView = nullptr;
    QTableView *m_gridView = nullptr;
    QLabel *m_dropMessage = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_removeButton = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_totals = nullptr;
};

} // namespace vellora::workspace
