/*
 * Builds the picture list's panel and keeps its folder list, file list and grid in step with the
 * list held by model::Pictures. The selection lives in flags on the entries: what the user selects
 * is stored there, then read back and shown in the views, with m_tracking off so that the panel's
 * own changes are not taken for the user's. Commands change Pictures first and then call
 * reloadPictureList(), which updates the file model at once and the folder list and grid while
 * they are shown; m_foldersStale and m_gridStale remember what was put off. Scrolling sets a pause
 * under which the models make no thumbnails, until a timer or the release of a slider ends it.
 */
#include "workspace/PictureListPanel.h"

#include "controls/Appearance.h"
#include "controls/SymbolButton.h"
#include "model/ModelRoot.h"
#include "model/VariantAccess.h"
#include "model/keys/AreaNames.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/ImageCache.h"
#include "workspace/FileManagerReveal.h"
#include "workspace/ListCellDelegate.h"
#include "workspace/ListTableView.h"
#include "workspace/PictureListDrag.h"
#include "workspace/PictureListModel.h"
#include "workspace/PictureListText.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <numeric>

namespace vellora::workspace {

namespace p = model::keys::pictures;
namespace doc = model::keys::document;
namespace prefs = model::keys::preferences;

namespace {

// Bounds of the row height in pixels. The lists and the grid store their sizes under separate
// preferences, and each is clamped to its own pair.
constexpr int kFileRowMin = 16;
constexpr int kFileRowMax = 150;
constexpr int kGridRowMin = 80;
constexpr int kGridRowMax = 800;

QTableView *makeTable(QWidget *parent)
{
    auto *view = new ListTableView(parent);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    // A style's own minimum could otherwise hold small rows taller than the size asked for.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setShowGrid(false);
    view->setWordWrap(false);
    // Scrolling by item would make a scroll bar's value count rows. The folder list, with rows as
    // tall as many file rows, could then not follow the file list by taking over its value.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    return view;
}

// Expects ascending rows: 1, 2, 3, 7 become the ranges 1 to 3 and 7 to 7.
QItemSelection rowsSelection(const QAbstractItemModel *model, const QList<int> &rows)
{
    // Runs of consecutive rows as single ranges, so thousands of rows select at once.
    QItemSelection selection;
    const int columns = std::max(1, model->columnCount());
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        // A run that reaches outside the model is left out whole: in a model of 5 rows, a run from
        // 3 to 6 selects nothing.
        if (rows.at(i) >= 0 && rows.at(j) < model->rowCount())
            selection.select(model->index(rows.at(i), 0), model->index(rows.at(j), columns - 1));
        i = j + 1;
    }
    return selection;
}

// selectedRows() follows the order of the selection's ranges, so the rows are sorted to give
// rowsSelection() and the callers ascending ones. A view without a selection model yields none.
QList<int> selectedRowsOf(const QTableView *view)
{
    QList<int> rows;
    if (!view->selectionModel())
        return rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// The panel reaches the desktop through these functions and tests each for being set before the
// call, so a PictureListDesktop with empty functions opens nothing and does no harm.
PictureListDesktop systemPictureListDesktop()
{
    PictureListDesktop desktop;
    desktop.openPath = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    desktop.showItems = [](const QStringList &paths) {
        showItemsInFileManager(paths);
        return true;
    };
    return desktop;
}

// The order of the steps matters. The models come before the views, and setModel() gives a view
// the selection model that is connected further down. The menus are filled before
// updateAddControls() takes their first action, and loadForDocument() waits until the widgets and
// connections it works on exist.
PictureListPanel::PictureListPanel(model::ModelRoot &model, render::ImageCache &cache, QWidget *parent)
    : QWidget(parent), m_model(model), m_cache(cache), m_desktop(systemPictureListDesktop())
{
    setObjectName(QStringLiteral("pictureListPanel"));
    model::Pictures &pictures = m_model.pictures();
    m_fileModel = new PictureListFileModel(pictures, m_cache, this);
    m_folderModel = new PictureListFolderModel(pictures, this);
    m_gridModel = new PictureListGridModel(pictures, m_cache, this);

    // Top, in rows that keep every label whole in the narrowest pane: the list types and
    // the actions; the sort menus; in the folders view, the start-new-page box on a row of
    // its own, where no aim at a neighbour can turn it.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 0);
    const QString typeTitles[3] = {tr("Files"), tr("Folders"), tr("Grid")};
    const QString typeTips[3] = {tr("Files only"), tr("Folders and files"), tr("Grid")};
    for (int type = 0; type < 3; ++type) {
        auto *button = new QToolButton(this);
        button->setText(typeTitles[type]);
        button->setToolTip(typeTips[type]);
        button->setCheckable(true);
        button->setAutoRaise(true);
        // clicked is not emitted by setChecked(), so showListType() can press the buttons without
        // coming back into setListType().
        connect(button, &QToolButton::clicked, this, [this, type] { setListType(type); });
        m_typeButtons[type] = button;
        top->addWidget(button);
    }
    m_actionsButton = new QToolButton(this);
    m_actionsButton->setObjectName(QStringLiteral("listActionsButton"));
    m_actionsButton->setToolTip(tr("Actions on the list"));
    m_actionsButton->setAccessibleName(tr("Actions"));
    m_actionsButton->setPopupMode(QToolButton::InstantPopup);
    m_actionsMenu = new QMenu(m_actionsButton);
    m_actionsButton->setMenu(m_actionsMenu);
    top->addStretch(1);
    top->addWidget(m_actionsButton);
    controls::Appearance::follow(m_actionsButton, [this](bool) { showActionsIcon(); });

    auto *sorting = new QHBoxLayout;
    sorting->setContentsMargins(4, 0, 4, 0);
    m_sortButton = new QToolButton(this);
    m_sortButton->setText(tr("Sort Files"));
    m_sortButton->setToolTip(tr("Sort files"));
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortMenu = new QMenu(m_sortButton);
    m_sortButton->setMenu(m_sortMenu);
    m_folderSortButton = new QToolButton(this);
    m_folderSortButton->setText(tr("Sort Folders"));
    m_folderSortButton->setToolTip(tr("Sort folders"));
    m_folderSortButton->setPopupMode(QToolButton::InstantPopup);
    m_folderSortMenu = new QMenu(m_folderSortButton);
    m_folderSortButton->setMenu(m_folderSortMenu);
    sorting->addWidget(m_sortButton);
    sorting->addWidget(m_folderSortButton);
    sorting->addStretch(1);

    auto *folderBreaks = new QHBoxLayout;
    folderBreaks->setContentsMargins(6, 0, 4, 0);
    m_startNewPageButton = new QCheckBox(tr("New page per folder"), this);
    m_startNewPageButton->setObjectName(QStringLiteral("startNewPageButton"));
    m_startNewPageButton->setToolTip(tr("Start a new page when the folder changes"));
    // Also clicked and not toggled: setStartNewPageButtonState() sets the box from the document,
    // and that must not start a re-flow.
    connect(m_startNewPageButton, &QCheckBox::clicked, this, &PictureListPanel::startNewPageButtonAction);
    folderBreaks->addWidget(m_startNewPageButton);
    folderBreaks->addStretch(1);

    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(tr("Find"));
    m_find->setClearButtonEnabled(true);
    // textEdited is not emitted when code clears the field, so the clear() calls in this panel
    // start no search that would replace the selection.
    connect(m_find, &QLineEdit::textEdited, this, &PictureListPanel::findInList);
    m_findClearTimer.setSingleShot(true);
    m_findClearTimer.setInterval(kFindClearMs);
    // Return or a lost focus starts a countdown of kFindClearMs. Typing again stops it; otherwise
    // the field is emptied and the focus goes to the list on show. The matches stay selected,
    // since clearing the field runs no search.
    connect(m_find, &QLineEdit::editingFinished, this, [this] {
        if (!m_find->text().isEmpty())
            m_findClearTimer.start();
    });
    connect(m_find, &QLineEdit::textEdited, &m_findClearTimer, &QTimer::stop);
    connect(&m_findClearTimer, &QTimer::timeout, this, [this] {
        m_find->clear();
        if (listType() == 2)
            m_gridView->setFocus();
        else
            m_fileView->setFocus();
    });

    // Middle: the folder and file lists side by side, or the grid.
    m_folderView = makeTable(this);
    m_folderView->setObjectName(QStringLiteral("folderList"));
    m_folderView->setModel(m_folderModel);
    // A view does not own the delegate it is given, so the delegates are made children of their
    // views.
    m_folderView->setItemDelegate(new ListCellDelegate(ListCellDelegate::Kind::Folder, m_folderView));
    m_folderView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_folderView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Hidden but still in use: the value of this scroll bar is what keeps the folder rows beside
    // their files.
    m_folderView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_folderView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_folderView->setFixedWidth(96);

    m_fileView = makeTable(this);
    m_fileView->setObjectName(QStringLiteral("fileList"));
    m_fileView->setModel(m_fileModel);
    m_fileDelegate = new ListCellDelegate(ListCellDelegate::Kind::File, m_fileView);
    m_fileView->setItemDelegate(m_fileDelegate);
    m_fileView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fileView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileView->setDragEnabled(true);
    m_fileView->viewport()->setAcceptDrops(true);
    m_fileView->setDropIndicatorShown(true);
    m_fileView->setDragDropMode(QAbstractItemView::DragDrop);
    // A table view by default overwrites the row dropped on. With that off, the indicator can
    // stand between rows, and dropMimeData() gets a row to insert above.
    m_fileView->setDragDropOverwriteMode(false);
    m_fileView->setDefaultDropAction(Qt::MoveAction);
    m_fileView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_gridView = makeTable(this);
    m_gridView->setObjectName(QStringLiteral("pictureGrid"));
    m_gridView->setModel(m_gridModel);
    m_gridView->setItemDelegate(new ListCellDelegate(ListCellDelegate::Kind::Grid, m_gridView));
    // Clicks reach the grid through eventFilter() and gridClick(), which store the flags the cells
    // are drawn from, so the view keeps no selection of its own.
    m_gridView->setSelectionMode(QAbstractItemView::NoSelection);
    m_gridView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_gridView->horizontalHeader()->setMinimumSectionSize(1);
    m_gridView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // These two views are not set up for drag and drop otherwise. Accepting drops on their
    // viewports makes Qt send the drag events that eventFilter() then handles.
    m_gridView->viewport()->setAcceptDrops(true);
    m_folderView->viewport()->setAcceptDrops(true);

    auto *lists = new QWidget(this);
    auto *listsLayout = new QHBoxLayout(lists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->setSpacing(0);
    listsLayout->addWidget(m_folderView);
    listsLayout->addWidget(m_fileView, 1);
    m_stack = new QStackedWidget(this);
    // The order sets the page numbers showListType() relies on: 0 for the two lists, 1 for the
    // grid.
    m_stack->addWidget(lists);
    m_stack->addWidget(m_gridView);

    m_dropMessage = new QLabel(tr("Drop pictures or folders here"), this);
    m_dropMessage->setAlignment(Qt::AlignCenter);
    m_dropMessage->setWordWrap(true);

    // Bottom: add, remove, row size and the totals.
    m_addButton = new QToolButton(this);
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(tr("Add pictures"));
    connect(m_addButton, &QToolButton::clicked, this, &PictureListPanel::addFilesButtonAction);
    m_removeButton = new QToolButton(this);
    m_removeButton->setText(QStringLiteral("\u2212"));
    m_removeButton->setToolTip(tr("Remove the selected pictures"));
    connect(m_removeButton, &QToolButton::clicked, this, &PictureListPanel::removeButtonAction);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setToolTip(tr("Row size"));
    connect(m_slider, &QSlider::valueChanged, this, &PictureListPanel::setRowSize);
    // No thumbnails are made while the slider is dragged.
    connect(m_slider, &QSlider::sliderPressed, this, &PictureListPanel::pauseThumbnails);
    connect(m_slider, &QSlider::sliderReleased, this, &PictureListPanel::endScrollPause);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("fileListTotals"));

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 2, 4, 4);
    bottom->addWidget(m_addButton);
    bottom->addWidget(m_removeButton);
    bottom->addWidget(m_slider, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(sorting);
    layout->addLayout(folderBreaks);
    layout->addWidget(m_find);
    layout->addWidget(m_dropMessage);
    layout->addWidget(m_stack, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_totals);

    // Selection: what a user changes in a view is stored into the flags.
    connect(m_fileView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PictureListPanel::fileSelectionChanged);
    connect(m_folderView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PictureListPanel::folderSelectionChanged);

    // Drops and moves are carried out once the drag has ended.
    connect(m_fileModel, &PictureListFileModel::rowsDropped, this, &PictureListPanel::dragRowsToRow,
            Qt::QueuedConnection);
    connect(m_fileModel, &PictureListFileModel::filesDropped, this, &PictureListPanel::importFlowImagesFromPaths,
            Qt::QueuedConnection);

    // The folder list follows the file list's vertical position, and back; never sideways.
    // Only while it is shown: hidden, it may still have the rows of a shorter list, and
    // its range would hold the file list back. A position one list cannot take is not
    // handed back to the other.
    connect(m_fileView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncingScroll || m_folderView->isHidden())
            return;
        // Setting the other bar emits its valueChanged at once, and the flag makes that handler
        // return. The flag takes its old value again at the end of the handler.
        const QScopedValueRollback syncing(m_syncingScroll, true);
        m_folderView->verticalScrollBar()->setValue(value);
    });
    connect(m_folderView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncingScroll || m_folderView->isHidden())
            return;
        const QScopedValueRollback syncing(m_syncingScroll, true);
        m_fileView->verticalScrollBar()->setValue(value);
    });
    // Laid out anew, the folder list takes the file list's position again.
    connect(m_folderView->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PictureListPanel::alignFolderScroll);

    // Scroll pause: wheels and scroller drags make no thumbnails until the list rests.
    m_scrollPauseTimer.setSingleShot(true);
    m_scrollPauseTimer.setInterval(kScrollPauseMs);
    connect(&m_scrollPauseTimer, &QTimer::timeout, this, &PictureListPanel::endScrollPause);
    // An item view gets its wheel, mouse and drag events on the viewport, so that is where the
    // filter has to sit.
    for (QTableView *view : {m_fileView, m_folderView, m_gridView}) {
        view->viewport()->installEventFilter(this);
        connect(view->verticalScrollBar(), &QScrollBar::sliderPressed, this, &PictureListPanel::pauseThumbnails);
        connect(view->verticalScrollBar(), &QScrollBar::sliderReleased, this, &PictureListPanel::endScrollPause);
    }

    // Menus.
    m_fileMenu = new QMenu(this);
    // The menu is reached by position elsewhere, separators counted: 0 adds, 2 removes the
    // selection, 3 removes everything, 5 shows and 6 opens. An item put in between shifts the
    // numbers in fileContextMenu(), and updateAddControls() needs the add item to stay first.
    m_fileMenu->addAction(tr("Add Files\u2026"), this, &PictureListPanel::addFilesButtonAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(tr("Remove Selected Files"), this, &PictureListPanel::removeButtonAction);
    m_fileMenu->addAction(tr("Remove All Files"), this, [this] {
        m_model.pictures().removeAllFiles();
        reloadPictureList();
    });
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(tr("Show in File Manager"), this, &PictureListPanel::showSelectedFilesInFileManager);
    m_fileMenu->addAction(tr("Open with Default Application"), this, &PictureListPanel::openSelectedFiles);
    m_folderMenu = new QMenu(this);
    // Reached by position too: folderContextMenu() switches 2, the removal of the selected
    // folders, and 5, the file manager.
    m_folderMenu->addAction(tr("Add Files\u2026"), this, &PictureListPanel::addFilesButtonAction);
    m_folderMenu->addSeparator();
    m_folderMenu->addAction(tr("Remove Selected Folders"), this, [this] {
        m_model.pictures().removeSelectedFolders(currentSelection());
        reloadPictureList();
    });
    m_folderMenu->addAction(tr("Remove All Folders"), this, [this] {
        m_model.pictures().removeAllFolders();
        reloadPictureList();
    });
    m_folderMenu->addSeparator();
    m_folderMenu->addAction(tr("Show in File Manager"), this, &PictureListPanel::showSelectedFoldersInFileManager);
    connect(m_fileView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        fileContextMenu(m_fileView->rowAt(at.y()))->popup(m_fileView->viewport()->mapToGlobal(at));
    });
    connect(m_gridView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        fileContextMenu(m_gridModel->entryIndex(m_gridView->indexAt(at)))
            ->popup(m_gridView->viewport()->mapToGlobal(at));
    });
    connect(m_folderView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        folderContextMenu(m_folderView->rowAt(at.y()))->popup(m_folderView->viewport()->mapToGlobal(at));
    });

    buildSortMenus();
    // The actions pull-down; item 0 is the button's own title, so the menu holds items 1 to 13.
    m_actionsMenu->addAction(tr("Add Files\u2026"), this, &PictureListPanel::addFilesButtonAction);
    m_actionsMenu->addAction(tr("Select All"), this, [this] {
        // Goes through the flags and not through a view's selectAll(), so it works the same in the
        // grid, whose view selects nothing. An empty list gives an empty selection.
        QList<int> rows(m_model.pictures().folderFileList().size());
        std::iota(rows.begin(), rows.end(), 0);
        m_model.pictures().storeSelectionFlags(rows);
        selectionFlagsChanged();
    });
    m_actionsMenu->addAction(tr("Remove Selected Files"), this, [this] {
        m_model.pictures().removeSelectedFilesAction(currentSelection());
        reloadPictureList();
    });
    m_actionsMenu->addAction(tr("Remove Selected Folders"), this, [this] {
        m_model.pictures().removeSelectedFolders(currentSelection());
        reloadPictureList();
    });
    m_actionsMenu->addAction(tr("Remove All Files"), this, [this] {
        m_model.pictures().removeAllFiles();
        reloadPictureList();
    });
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(tr("Show in File Manager"), this, &PictureListPanel::showSelectedFilesInFileManager);
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(tr("Open with Default Application"), this, &PictureListPanel::openSelectedFiles);
    m_actionsMenu->addAction(tr("Show Folders in File Manager"), this,
                             &PictureListPanel::showSelectedFoldersInFileManager);
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(tr("Move to Top"), this, [this] { moveSelectionToEnd(true); });
    m_actionsMenu->addAction(tr("Move to Bottom"), this, [this] { moveSelectionToEnd(false); });
    // The states are worked out when a menu opens, so a change of selection or sort order does not
    // have to touch the menus.
    connect(m_actionsMenu, &QMenu::aboutToShow, this, &PictureListPanel::updateActionsMenu);
    connect(m_sortMenu, &QMenu::aboutToShow, this, &PictureListPanel::updateSortMenus);
    connect(m_folderSortMenu, &QMenu::aboutToShow, this, &PictureListPanel::updateSortMenus);

    const model::ModelEvents &events = m_model.globals().events();
    connect(&events, &model::ModelEvents::pictureListChanged, this, &PictureListPanel::onPictureListChanged);
    // Whenever the preview and the inspector look at the pictures' files again, so does
    // the list: a file deleted meanwhile is marked in all three at once.
    connect(&events, &model::ModelEvents::pagesChanged, m_fileModel, &PictureListFileModel::recheckFiles);
    connect(&events, &model::ModelEvents::openDocumentsChanged, this, &PictureListPanel::onDocumentsChanged);
    connect(&events, &model::ModelEvents::settingChanged, this, [this](const QString &area, const QString &key) {
        if (area == model::keys::area::document && key == doc::breakByFoldersOn)
            setStartNewPageButtonState();
    });

    loadForDocument();
    updateAddControls();
}

// A title's place in its array is the number handed to Pictures when the item is chosen: File
// Name, at place 3, arrives as 3. The empty strings hold the places of the button's own title and
// of the separator, so a title added in the middle changes the meaning of those after it.
void PictureListPanel::buildSortMenus()
{
    const QString sortTitles[12] = {QString(),          tr("Sort Files By"), tr("Manual Order"), tr("File Name"),
                                    tr("Path"),         tr("Kind"),          tr("Size"),         tr("Date Modified"),
                                    tr("Date Created"), QString(),           tr("Ascending"),    tr("Descending")};
    for (int item = 0; item < 12; ++item) {
        if (item == 0)
            continue; // the button's own title
        if (item == 9) {
            m_sortMenu->addSeparator();
            continue;
        }
        QAction *action = m_sortMenu->addAction(sortTitles[item]);
        // Item 1 is a heading, greyed out by updateSortMenus(), and so takes no tick.
        action->setCheckable(item != 1);
        connect(action, &QAction::triggered, this, [this, item] {
            m_model.pictures().handleSortMenuSelection(item, currentSelection());
            reloadPictureList();
        });
    }
    const QString folderTitles[11] = {
        QString(),         tr("Sort Folders By"), tr("Manual Order"),   tr("Folder Path"),
        tr("Folder Name"), tr("Folder Modified"), tr("Folder Created"), tr("Folder Level"),
        QString(),         tr("Ascending"),       tr("Descending")};
    // The same scheme with one title fewer before the separator: 8 separates, 9 and 10 give the
    // direction.
    for (int item = 0; item < 11; ++item) {
        if (item == 0)
            continue;
        if (item == 8) {
            m_folderSortMenu->addSeparator();
            continue;
        }
        QAction *action = m_folderSortMenu->addAction(folderTitles[item]);
        action->setCheckable(item != 1);
        connect(action, &QAction::triggered, this, [this, item] {
            if (item == 2)
                m_model.pictures().setGlobal(int(model::SortManual), p::folderListSortAttribute);
            m_model.pictures().folderListSortPopUpAction(item, currentSelection());
            reloadPictureList();
        });
    }
}

PictureListPanel::~PictureListPanel() = default;

void PictureListPanel::showActionsIcon()
{
    // Drawn in the text colour, so it reads in the light and the dark appearance: the
    // active window's, as a start draws it, whether or not the window is active now.
    const QIcon shape(QStringLiteral(":/icons/list-actions.svg"));
    const QSize side(16, 16);
    const QColor tint = m_actionsButton->palette().color(QPalette::Active, QPalette::ButtonText);
    m_actionsButton->setIcon(QIcon(controls::tintedPixmap(shape, side, devicePixelRatioF(), tint)));
}

// Null for a type other than 0 to 2, which the caller has to expect.
QToolButton *PictureListPanel::listTypeButton(int type) const
{
    return type >= 0 && type < 3 ? m_typeButtons[type] : nullptr;
}

// Clamped because the result picks one of three buttons and a page of the stack. A stored value
// that is no number reads as 0, the files view.
int PictureListPanel::listType() const
{
    return std::clamp(m_model.pictures().getGlobal(p::listType).toInt(), 0, 2);
}

void PictureListPanel::loadForDocument()
{
    model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    // The earlier value is kept and put back, so a caller that had already suppressed the preview
    // finds it still suppressed.
    const bool suppressed = flags.suppressPreviewUpdate;
    flags.suppressPreviewUpdate = true;
    // A document opens with nothing selected.
    m_model.pictures().removeListRowSelectionFlags();
    m_find->clear();
    showListType();
    setStartNewPageButtonState();
    flags.suppressPreviewUpdate = suppressed;
    if (m_fileModel->rowCount() > 0) {
        m_fileView->scrollToTop();
        m_gridView->scrollToTop();
    }
}

void PictureListPanel::onDocumentsChanged(model::DocumentsChanges changes)
{
    // A new current document starts the list afresh. Other openings and closings matter just for
    // the add controls, which depend on whether any document is open at all.
    if (changes & model::DocumentsChange::Current)
        loadForDocument();
    updateAddControls();
}

bool PictureListPanel::takesPictures() const
{
    return m_model.appDocuments().atLeastOneDocumentIsOpen();
}

void PictureListPanel::updateAddControls()
{
    // Pictures belong to a document: with none open the list takes none.
    const bool open = takesPictures();
    m_addButton->setEnabled(open);
    // Relies on the add item being the first in each of the three menus.
    for (QMenu *menu : {m_fileMenu, m_folderMenu, m_actionsMenu})
        menu->actions().first()->setEnabled(open);
    updateEmptyState();
}

// Changed entries or order lead to a reload, or are merely noted while setListType() holds reloads
// back. A reload shows the selection as well, so a change that brings both needs nothing more. A
// selection announced by this panel is passed over, since its views already show it.
void PictureListPanel::onPictureListChanged(model::ListChanges changes)
{
    if (changes & (model::ListChange::Entries | model::ListChange::Order)) {
        if (m_holdReloads)
            m_reloadHeld = true;
        else
            reloadPictureList();
    } else if (changes & model::ListChange::Selection && !m_announcingSelection) {
        applySelectionFromFlags();
    }
}

// Stores the type, lays the panel out for it and flows the pages again, then reloads if either
// step changed the list. The type has to be stored first, because showListType() and setRowSize()
// read it back through listType().
void PictureListPanel::setListType(int type)
{
    type = std::clamp(type, 0, 2);
    if (type != 2)
        m_find->clear();
    m_model.pictures().setGlobal(type, p::listType);
    // The re-sort and the re-flow both change the list: it is reloaded once for both.
    m_holdReloads = true;
    // Cleared so that changes made from here on are what counts.
    m_reloadHeld = false;
    showListType();
    model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    // The folders-and-files view may start a page at each folder: the pages flow again.
    flags.fileListChanged = true;
    m_model.output().updatePreviewNow();
    m_holdReloads = false;
    // The folder list may have missed changes while it was hidden and catches up now, even if this
    // switch changed nothing in the list. The grid needs no such test, as setRowSize() has already
    // reloaded it on the way through showListType().
    if (m_reloadHeld || (type == 1 && m_foldersStale))
        reloadPictureList();
    scrollFirstSelectedToVisible();
}

// Brings buttons, visibility, slider and row size in line with the stored type without changing
// it, so it serves both setListType() and the opening of a document.
void PictureListPanel::showListType()
{
    const int type = listType();
    for (int i = 0; i < 3; ++i)
        m_typeButtons[i]->setChecked(i == type);
    m_folderView->setVisible(type == 1);
    alignFolderScroll();
    m_folderSortButton->setVisible(type == 1);
    m_startNewPageButton->setVisible(type == 1);
    m_stack->setCurrentIndex(type == 2 ? 1 : 0);
    const QVariantMap &preferences = m_model.globals().getPreferencesValue();
    const bool grid = type == 2;
    const int size = preferences.value(grid ? prefs::gridViewRowSize : prefs::fileListRowSize).toInt();
    {
        // A new range moves a value that no longer fits, such as from 400 to 150 on leaving the
        // grid. Unblocked, that would reach setRowSize() as if the user had chosen it.
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(grid ? kGridRowMin : kFileRowMin, grid ? kGridRowMax : kFileRowMax);
        m_slider->setValue(size);
    }
    // Sorting depends on the view (folders keep their runs together): sorted and reloaded.
    m_model.pictures().forceFolderFileListUpdate();
    // Takes the slider's value because the slider has already forced the preference into range: a
    // stored 0 becomes 16 in the lists and 80 in the grid.
    setRowSize(m_slider->value());
}

// One slider serves two sizes, and the list type decides which preference takes the value. The
// preferences are held by reference, so the inserts write to the stored map itself.
void PictureListPanel::setRowSize(int size)
{
    QVariantMap &preferences = m_model.globals().getPreferencesValue();
    if (listType() == 2) {
        size = std::clamp(size, kGridRowMin, kGridRowMax);
        // A view preference: no change of the document is recorded.
        preferences.insert(prefs::gridViewRowSize, size);
        // The row size has a part in the number of columns, so the grid is laid out anew and not
        // just stretched.
        reloadGrid();
        scrollFirstSelectedToVisible();
        return;
    }
    size = std::clamp(size, kFileRowMin, kFileRowMax);
    preferences.insert(prefs::fileListRowSize, size);
    m_fileDelegate->setSquareThumbnails(preferences.value(prefs::list_squareThumbs).toBool());
    applyRowSize();
    scrollFirstSelectedToVisible();
}

// Models and headers have to agree on the height: the models report it as size hint, while the
// headers, being fixed, decide what is drawn. setDefaultSectionSize() also sets the rows already
// there, the tall folder rows included, so sizeFolderRows() has to come after it.
void PictureListPanel::applyRowSize()
{
    const int size = std::clamp(m_model.globals().getPreferencesValue().value(prefs::fileListRowSize).toInt(),
                                kFileRowMin, kFileRowMax);
    m_fileModel->setRowHeight(size);
    m_folderModel->setRowHeight(size);
    m_fileView->verticalHeader()->setDefaultSectionSize(size);
    m_folderView->verticalHeader()->setDefaultSectionSize(size);
    sizeFolderRows();
}

// Makes a folder row as tall as its files together, so that both lists have the same length in
// pixels and line up: 3 files at 32 make 96.
void PictureListPanel::sizeFolderRows()
{
    if (m_foldersStale)
        return; // sized when shown
    const int size = m_fileModel->rowHeight();
    for (int row = 0; row < m_folderModel->rowCount(); ++row)
        m_folderView->verticalHeader()->resizeSection(
            row, size * std::max(1, m_folderModel->index(row).data(FileCountRole).toInt()));
}

// Tracking is off so that a selection change caused by the reset is not stored as the user's. It
// goes back to its earlier value and not simply to true, because reloadPictureList() calls this
// with tracking already off.
void PictureListPanel::reloadFolders()
{
    const bool tracking = m_tracking;
    m_tracking = false;
    m_folderModel->reload();
    // Has to be cleared before sizeFolderRows(), which returns early for a stale list.
    m_foldersStale = false;
    sizeFolderRows();
    m_tracking = tracking;
    alignFolderScroll();
}

// Takes the position from the file list to the folder list, not the other way. If the files stand
// at 900 and the folder list reaches just to 600, it stops there, and the flag keeps that 600 from
// being handed back to the files.
void PictureListPanel::alignFolderScroll()
{
    if (m_syncingScroll || m_folderView->isHidden())
        return;
    const QScopedValueRollback syncing(m_syncingScroll, true);
    m_folderView->verticalScrollBar()->setValue(m_fileView->verticalScrollBar()->value());
}

// The columns come from the view's width at this moment; eventFilter() calls this again when a
// resize would change their number.
void PictureListPanel::reloadGrid()
{
    const int size = std::clamp(m_model.globals().getPreferencesValue().value(prefs::gridViewRowSize).toInt(),
                                kGridRowMin, kGridRowMax);
    const bool tracking = m_tracking;
    m_tracking = false;
    m_gridModel->reload(m_gridView->width(), size);
    m_gridStale = false;
    m_gridView->verticalHeader()->setDefaultSectionSize(size);
    m_tracking = tracking;
}

// Brings the panel in line with the list as it now is; commands call it after they have changed
// Pictures. The file model goes first, since its answer tells whether the folder list and the grid
// are out of date. The selection goes last, when the models on show have their new rows and the
// ranges can be set on them.
void PictureListPanel::reloadPictureList()
{
    const bool tracking = m_tracking;
    m_tracking = false;
    // After a flow the files mostly stand where they stood, with other pages: only the
    // rows that changed are drawn again, and the folder runs and the grid stay. The
    // folder list and the grid follow a change only while they are shown; hidden, they
    // wait for the next reload that shows them.
    const ListRowsChange change = m_fileModel->update();
    const int type = listType();
    if (change.structural()) {
        m_foldersStale = true;
        m_gridStale = true;
    }
    // The runs are also counted against the list, which notices runs that no longer match although
    // no file row came or went.
    if (type == 1 && (m_foldersStale || !folderRunsCoverList()))
        reloadFolders();
    if (type == 2 && m_gridStale)
        reloadGrid();
    else if (type == 2 && change.changedFirst >= 0)
        m_gridModel->entriesChanged(change.changedFirst, change.changedLast);
    m_tracking = tracking;
    // Marks the number of overflown images as unknown. updateTotals() asks for it once and keeps
    // it, so selection changes until the next reload do not ask again.
    m_overflown = -1;
    updateEmptyState();
    // Shows the totals too: the flags are read once a reload.
    applySelectionFromFlags();
}

// Compares totals and nothing else: runs of 3, 2 and 4 files cover a list of 9. Files that changed
// places are the business of m_foldersStale.
bool PictureListPanel::folderRunsCoverList() const
{
    qsizetype files = 0;
    for (const QVariant &run : m_model.pictures().enclosedFolderArray())
        files += model::valueIn(run, model::keys::folderList::fileCount).toLongLong();
    return files == m_model.pictures().folderFileList().size();
}

void PictureListPanel::updateEmptyState()
{
    model::Pictures &pictures = m_model.pictures();
    const bool empty = pictures.folderFileList().isEmpty();
    m_dropMessage->setVisible(empty && takesPictures());
    m_fileView->setAlternatingRowColors(empty);
    if (empty) {
        // Here the button is just switched off; applySelection() switches it on once rows are
        // selected.
        m_removeButton->setEnabled(false);
        // The first time the list empties, the thumbnails of its pictures go, unless the
        // pages still show pictures of their own (frames made embedded, as a change of
        // every frame's image type does): those would only be decoded again.
        if (pictures.listHadEntries() && !pagesShowPictures())
            m_cache.createNewImageCache();
    }
    // Written after the test above has read the earlier state. Thumbnails are thus dropped when a
    // filled list empties, and not at each reload of a list that stays empty.
    pictures.setListHadEntries(!empty);
}

// Stops at the first page with a picture, so the whole document is walked just when it shows none.
bool PictureListPanel::pagesShowPictures() const
{
    const model::Output &output = m_model.output();
    for (qint64 page = 0; page < output.pageCount(); ++page)
        if (!output.firstImageOnPageIndex(page).isEmpty())
            return true;
    return false;
}

// Read from the entries and not from a view, so the answer holds for the grid as well.
QList<int> PictureListPanel::flaggedRows() const
{
    return m_model.pictures().restoreListRowSelections();
}

// The folder list's own selection wins. Where it has none, the folders are derived from the
// selected files, so a command gets both halves in every list type.
model::ListSelection PictureListPanel::currentSelection() const
{
    const QList<int> rows = flaggedRows();
    QList<int> folders = selectedRowsOf(m_folderView);
    if (folders.isEmpty())
        folders = m_model.pictures().folderRowsForFileRows(rows);
    return {rows, folders};
}

void PictureListPanel::applySelectionFromFlags(bool fileView)
{
    const QList<int> rows = flaggedRows();
    // The folder rows matter only where the folder list is shown.
    applySelection({rows, listType() == 1 ? m_model.pictures().folderRowsForFileRows(rows) : QList<int>()}, fileView);
}

// Shows a selection without storing it: with tracking off, the selectionChanged signals set off
// here are ignored by the handlers. With fileView false the file list is left alone, for the case
// where the selection began there.
void PictureListPanel::applySelection(const model::ListSelection &selection, bool fileView)
{
    const bool tracking = m_tracking;
    m_tracking = false;
    if (fileView)
        m_fileView->selectionModel()->select(rowsSelection(m_fileModel, selection.fileRows),
                                             QItemSelectionModel::ClearAndSelect);
    // A hidden folder list holds no selection (its rows may wait for a reload).
    if (listType() == 1)
        m_folderView->selectionModel()->select(rowsSelection(m_folderModel, selection.folderRows),
                                               QItemSelectionModel::ClearAndSelect);
    else if (m_folderView->selectionModel()->hasSelection())
        m_folderView->selectionModel()->clearSelection();
    // The cells read the flags themselves, so a redraw is enough, provided the flags were stored
    // before this call.
    m_gridModel->selectionChanged();
    m_tracking = tracking;
    m_removeButton->setEnabled(!selection.fileRows.isEmpty());
    updateTotals(int(selection.fileRows.size()));
}

// A selection made by the user goes from the view into the flags, from there to the other views,
// and is then announced. With tracking off the change came from the panel itself and is in the
// flags already.
void PictureListPanel::fileSelectionChanged()
{
    if (!m_tracking)
        return;
    const QList<int> rows = selectedRowsOf(m_fileView);
    m_model.pictures().storeSelectionFlags(rows);
    // The selection is no longer the result of the search, so the search text goes.
    m_find->clear();
    // The file list keeps the selection the user is making (a drag or Shift-click goes on).
    selectionFlagsChanged(false);
}

// Turns the selected folder rows into the file rows of their runs and stores those, as the flags
// know files and no folders.
void PictureListPanel::folderSelectionChanged()
{
    if (!m_tracking)
        return;
    const QList<int> folders = selectedRowsOf(m_folderView);
    QList<int> rows;
    const QVariantList &runs = m_model.pictures().enclosedFolderArray();
    for (int folder : folders) {
        const QVariantMap run = runs.value(folder).toMap();
        // A run that starts at row 5 with 3 files adds rows 5, 6 and 7. A folder row past the end
        // of the runs gives an empty map, hence a count of 0, and adds nothing.
        const int first = run.value(model::keys::folderList::firstListRow).toInt();
        const int count = run.value(model::keys::folderList::fileCount).toInt();
        for (int row = first; row < first + count; ++row)
            rows.append(row);
    }
    m_model.pictures().storeSelectionFlags(rows);
    m_find->clear();
    const bool tracking = m_tracking;
    m_tracking = false;
    m_fileView->selectionModel()->select(rowsSelection(m_fileModel, rows), QItemSelectionModel::ClearAndSelect);
    m_tracking = tracking;
    if (folders.isEmpty())
        m_model.output().updatePreviewNow();
    selectionFlagsChanged();
}

void PictureListPanel::selectionFlagsChanged(bool fileView)
{
    // The views show the flags (the folder rows of the selected files with them), and
    // the frames of the selected pictures follow.
    applySelectionFromFlags(fileView);
    announceSelection();
}

// Tells the rest of the program, while m_announcingSelection makes onPictureListChanged() pass
// over the panel's own message. The flag is up just for the length of the call and so covers
// listeners that run within it.
void PictureListPanel::announceSelection()
{
    const bool tracking = m_tracking;
    m_tracking = false;
    m_announcingSelection = true;
    m_model.globals().events().announcePictureList(model::ListChange::Selection);
    m_announcingSelection = false;
    m_tracking = tracking;
}

// A negative number stands for not known: for selected the flags are counted, and for m_overflown
// Pictures is asked and the answer kept.
void PictureListPanel::updateTotals(int selected)
{
    model::Pictures &pictures = m_model.pictures();
    if (selected < 0)
        selected = int(flaggedRows().size());
    if (m_overflown < 0)
        m_overflown = pictures.numberOfOverflownImages();
    const int type = listType();
    // The files view names no folders: their runs are not made for it.
    const int folders = type == 0 ? 0 : int(pictures.enclosedFolderArray().size());
    m_totals->setText(pictureListTotals(type, folders, int(pictures.folderFileList().size()), selected, m_overflown));
}

// In the grid the entry is first turned into its cell. In either view a row outside the model is
// passed over.
void PictureListPanel::scrollFirstSelectedToVisible()
{
    const QList<int> rows = flaggedRows();
    if (rows.isEmpty())
        return;
    if (listType() == 2) {
        const QModelIndex at = m_gridModel->indexOfEntry(rows.first());
        if (at.isValid())
            m_gridView->scrollTo(at);
    } else if (rows.first() < m_fileModel->rowCount()) {
        m_fileView->scrollTo(m_fileModel->index(rows.first()));
    }
}

// The port is optional, and without one the call is silent.
void PictureListPanel::beep()
{
    if (model::UserInteraction *user = m_model.pictures().ports().userInteraction)
        user->beep();
}

// --- Commands ---

void PictureListPanel::addFilesButtonAction()
{
    if (!takesPictures())
        return;
    const std::optional<model::ListSelection> added = m_model.pictures().addFilesButtonAction();
    // Comes before the scrolling, because the view knows the added rows just after the file model
    // has been updated. It runs even when no selection came back.
    reloadPictureList();
    if (added && !added->fileRows.isEmpty() && added->fileRows.last() < m_fileModel->rowCount())
        m_fileView->scrollTo(m_fileModel->index(added->fileRows.last()));
}

void PictureListPanel::removeButtonAction()
{
    model::Pictures &pictures = m_model.pictures();
    const model::ListSelection selection = currentSelection();
    // The folder list also marks the folders of selected files, so a selection there does not tell
    // what the user means to remove. The keyboard focus does: with it in the folder list whole
    // folders go, otherwise the selected files.
    if (listType() == 1 && m_folderView->hasFocus() && !selectedRowsOf(m_folderView).isEmpty())
        pictures.removeSelectedFolders(selection);
    else
        pictures.removeSelectedFilesAction(selection);
    reloadPictureList();
}

// Dropped paths arrive through a queued call, after the drop itself has returned, so whether a
// document is open is asked at this point.
void PictureListPanel::importFlowImagesFromPaths(const QStringList &paths)
{
    if (paths.isEmpty() || !takesPictures())
        return;
    const model::ListSelection added = m_model.pictures().importFlowImagesFromFilePaths(paths);
    reloadPictureList();
    if (!added.fileRows.isEmpty() && added.fileRows.last() < m_fileModel->rowCount())
        m_fileView->scrollTo(m_fileModel->index(added.fileRows.last()));
    (listType() == 2 ? m_gridView : m_fileView)->setFocus();
}

// Serves drops as well as the move commands. The target is the row the moved ones go above,
// counted before the move: 0 is the top and the list's length the end.
void PictureListPanel::dragRowsToRow(const QList<int> &rows, int target)
{
    const model::ListSelection moved = moveDraggedPictureRows(m_model, rows, target);
    reloadPictureList();
    if (!moved.fileRows.isEmpty())
        m_fileView->scrollTo(m_fileModel->index(moved.fileRows.first()));
    // The reload shows the selection in this panel but tells nobody else of it.
    announceSelection();
}

// The new selection is worked out from the flags as they stand, which lets Shift and Control build
// on it. A click on an empty cell comes with the list's length as its index, one past the last
// entry.
void PictureListPanel::gridClick(int index, Qt::KeyboardModifiers modifiers)
{
    model::Pictures &pictures = m_model.pictures();
    pictures.storeSelectionFlags(pictureGridClickSelection(flaggedRows(), index, int(pictures.folderFileList().size()),
                                                           modifiers & Qt::ShiftModifier,
                                                           modifiers & Qt::ControlModifier));
    selectionFlagsChanged();
}

// Runs at each edit of the field and replaces the whole selection by the matches.
void PictureListPanel::findInList(const QString &text)
{
    model::Pictures &pictures = m_model.pictures();
    pictures.storeSelectionFlags(pictureListFindMatches(pictures.folderFileList(), text));
    // Sets the views with tracking off. Otherwise the new rows would reach fileSelectionChanged(),
    // which clears the field the user is still typing in.
    applySelectionFromFlags();
    scrollFirstSelectedToVisible();
    // Passed to the frames once for all the matches.
    announceSelection();
}

// Shows the selected files that are still there. With three selected and one deleted, the other
// two are shown; when none is left, the nearest existing folder of the first one is opened
// instead.
void PictureListPanel::showSelectedFilesInFileManager()
{
    const QList<int> rows = flaggedRows();
    if (rows.isEmpty()) {
        beep();
        return;
    }
    const QVariantList &list = m_model.pictures().folderFileList();
    QStringList paths;
    for (int row : rows) {
        const QString path = list.value(row).toMap().value(model::keys::fileList::filePath).toString();
        const QFileInfo info(path);
        if (!path.isEmpty() && info.exists() && !info.isDir())
            paths.append(path);
    }
    if (!paths.isEmpty()) {
        if (m_desktop.showItems)
            m_desktop.showItems(paths);
        return;
    }
    const QString folder =
        nearestExistingFolder(list.value(rows.first()).toMap().value(model::keys::fileList::filePath).toString());
    if (!folder.isEmpty() && m_desktop.openPath)
        m_desktop.openPath(folder);
}

void PictureListPanel::openSelectedFiles()
{
    const QList<int> rows = flaggedRows();
    if (rows.isEmpty()) {
        beep();
        return;
    }
    const QVariantList &list = m_model.pictures().folderFileList();
    for (int row : rows)
        if (m_desktop.openPath)
            m_desktop.openPath(list.value(row).toMap().value(model::keys::fileList::filePath).toString());
}

// Goes by the folder list's own selection, without the fall-back to the folders of selected files
// that currentSelection() has.
void PictureListPanel::showSelectedFoldersInFileManager()
{
    const QList<int> folders = selectedRowsOf(m_folderView);
    if (folders.isEmpty()) {
        beep();
        return;
    }
    for (int folder : folders)
        if (m_desktop.openPath)
            m_desktop.openPath(m_folderModel->index(folder).data(FolderPathRole).toString());
}

// A click on a selected row keeps the selection, so the menu acts on all of it; a click on another
// row selects that row alone, and one on empty space selects nothing. In the grid the row is not
// looked at and the selection stays. The menu belongs to the panel, and the caller just pops it
// up.
QMenu *PictureListPanel::fileContextMenu(int row)
{
    const QList<QAction *> items = m_fileMenu->actions();
    bool enable = false;
    if (listType() == 2) {
        enable = !flaggedRows().isEmpty();
    } else if (row < 0 || row >= m_fileModel->rowCount()) {
        m_model.pictures().storeSelectionFlags({});
        selectionFlagsChanged();
    } else {
        if (!flaggedRows().contains(row)) {
            m_model.pictures().storeSelectionFlags({row});
            selectionFlagsChanged();
        }
        enable = true;
    }
    for (int item : {2, 5, 6})
        items.at(item)->setEnabled(enable);
    return m_fileMenu;
}

QMenu *PictureListPanel::folderContextMenu(int row)
{
    const QList<QAction *> items = m_folderMenu->actions();
    bool enable = true;
    if (row < 0 || row >= m_folderModel->rowCount()) {
        m_folderView->clearSelection();
        enable = false;
    } else if (!selectedRowsOf(m_folderView).contains(row)) {
        // Selected with tracking on, so folderSelectionChanged() stores the folder's files in the
        // flags before the menu opens.
        m_folderView->selectionModel()->select(rowsSelection(m_folderModel, {row}),
                                               QItemSelectionModel::ClearAndSelect);
    }
    for (int item : {2, 5})
        items.at(item)->setEnabled(enable);
    return m_folderMenu;
}

// Updated here too, since aboutToShow does not come when the menu is read without being shown.
QMenu *PictureListPanel::actionsMenu()
{
    updateActionsMenu();
    return m_actionsMenu;
}

void PictureListPanel::updateActionsMenu()
{
    // Items as the menu holds them, item 0 being the button's title.
    QList<QAction *> items = m_actionsMenu->actions();
    items.prepend(nullptr);
    // By position, 3 and 4 remove the selected files and folders, 7 and 9 show and open files, 10
    // shows folders, and 12 and 13 move to the top and bottom. 6, 8 and 11 are separators. They
    // are switched off first, so the cases below just name what the list type allows.
    for (int item : {3, 4, 7, 9, 10, 12, 13})
        items.at(item)->setEnabled(false);
    items.at(5)->setEnabled(true);
    const bool files = !flaggedRows().isEmpty();
    switch (listType()) {
    case 1: {
        const int folders = int(selectedRowsOf(m_folderView).size());
        for (int item : {4, 10})
            items.at(item)->setEnabled(folders > 0);
        // In the folders view a move needs exactly one folder selected: with two, items 4 and 10
        // stay usable while 12 and 13 are off.
        for (int item : {12, 13})
            items.at(item)->setEnabled(folders == 1 && !m_model.pictures().enclosedFolderArray().isEmpty());
        for (int item : {3, 7, 9})
            items.at(item)->setEnabled(files);
        break;
    }
    case 0:
        for (int item : {3, 7, 9, 12, 13})
            items.at(item)->setEnabled(files);
        break;
    // The grid leaves the folder and move items switched off.
    default:
        for (int item : {3, 7, 9})
            items.at(item)->setEnabled(files);
        break;
    }
}

void PictureListPanel::moveSelectionToEnd(bool top)
{
    const QList<int> rows = flaggedRows();
    if (rows.isEmpty())
        return;
    dragRowsToRow(rows, top ? 0 : int(m_model.pictures().folderFileList().size()));
}

void PictureListPanel::startNewPageButtonAction()
{
    model::Document &document = m_model.document();
    // The new state is the opposite of the document's, not of the box's: the box has already
    // toggled itself when clicked arrives. Setting it afterwards makes both agree.
    const bool on = !document.getGlobal(doc::breakByFoldersOn).toBool();
    document.setGlobal(on, doc::breakByFoldersOn);
    m_startNewPageButton->setChecked(on);
    model::PageModelFlags &flags = m_model.globals().pageModelFlags();
    // Both flags have to be set before updatePreviewNow(), which does the flow they are meant for.
    flags.fileListChanged = true;
    flags.autoAddPagesRequested = true;
    // The re-flow announces the pages, which the page-item inspector follows.
    m_model.output().updatePreviewNow();
}

void PictureListPanel::setStartNewPageButtonState()
{
    m_startNewPageButton->setChecked(m_model.document().getGlobal(doc::breakByFoldersOn).toBool());
    m_startNewPageButton->setEnabled(true);
}

void PictureListPanel::updateSortMenus()
{
    const int attribute = m_model.pictures().getGlobal(p::fileListSortAttribute).toInt();
    const int order = m_model.pictures().getGlobal(p::fileListSortOrderType).toInt();
    // Items as the menu holds them, item 0 being the button's title.
    QList<QAction *> items = m_sortMenu->actions();
    items.prepend(nullptr);
    // The tick stands at the attribute plus 2: 0 ticks Manual Order at 2, and 1 ticks File Name at
    // 3. From 7 on nothing is ticked, as 7 + 2 would already be the separator.
    for (int item = 2; item <= 11; ++item)
        if (item != 9)
            items.at(item)->setChecked(item == attribute + 2 && attribute < 7);
    items.at(10)->setChecked(order == 0);
    items.at(11)->setChecked(order != 0);
    // A manual order has no direction, so both choices are greyed out, though one keeps its tick.
    items.at(10)->setEnabled(attribute != 0);
    items.at(11)->setEnabled(attribute != 0);
    items.at(1)->setEnabled(false);

    const int folderAttribute = m_model.pictures().getGlobal(p::folderListSortAttribute).toInt();
    const int folderOrder = m_model.pictures().getGlobal(p::folderListSortOrderType).toInt();
    QList<QAction *> folderItems = m_folderSortMenu->actions();
    folderItems.prepend(nullptr);
    // Attributes 7 to 11 belong to items 3 to 7, so 7 ticks Folder Path and 11 ticks Folder Level.
    // Others except 0 give -1, which matches no item.
    const int ticked = folderAttribute == 0                            ? 2
                       : folderAttribute >= 7 && folderAttribute <= 11 ? folderAttribute - 4
                                                                       : -1;
    for (int item = 2; item <= 7; ++item)
        folderItems.at(item)->setChecked(item == ticked);
    folderItems.at(9)->setChecked(folderOrder == 0);
    folderItems.at(10)->setChecked(folderOrder != 0);
    folderItems.at(9)->setEnabled(folderAttribute != 0);
    folderItems.at(10)->setEnabled(folderAttribute != 0);
    folderItems.at(1)->setEnabled(false);
}

// --- Scroll pause ---

void PictureListPanel::pauseThumbnails()
{
    // A plain flag, not a count: a wheel turn calls this many times over, and a single
    // endScrollPause() ends it.
    m_scrollPaused = true;
    m_fileModel->setScrollPaused(true);
    m_gridModel->setScrollPaused(true);
}

// Reached from the timer or from a released slider. Stopping the timer keeps a countdown left over
// from the wheel from cutting the next pause short. Without a pause nothing is redrawn and no
// signal goes out.
void PictureListPanel::endScrollPause()
{
    m_scrollPauseTimer.stop();
    if (!m_scrollPaused)
        return;
    m_scrollPaused = false;
    m_fileModel->setScrollPaused(false);
    m_gridModel->setScrollPaused(false);
    // The rows drawn while the list moved ask for their thumbnails now.
    m_fileView->viewport()->update();
    m_gridView->viewport()->update();
    Q_EMIT thumbnailsResumed();
}

// True when the drag or drop was taken here.
bool PictureListPanel::filterFileDrop(QObject *watched, QDropEvent *drag)
{
    // Rows of the list move only within the file list, which handles them itself.
    if (drag->mimeData()->hasFormat(kPictureRowsMimeType)) {
        // Not taken here, so the event goes on to the view, which asks the file model's
        // canDropMimeData().
        if (watched == m_fileView->viewport())
            return false;
        // Refused and yet reported as taken, which stops the event before the view underneath sees
        // it.
        drag->ignore();
        return true;
    }
    QStringList paths;
    for (const QUrl &url : drag->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty() || !takesPictures()) {
        drag->ignore();
        return true;
    }
    // Always a copy: a file manager must never take a dropped file away.
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    // Enter and move events need just the answer given above. The import waits for the drop and is
    // queued, so the source of the drag is let go before it starts.
    if (drag->type() == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, paths] { importFlowImagesFromPaths(paths); }, Qt::QueuedConnection);
    return true;
}

bool PictureListPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool grid = watched == m_gridView->viewport();
    switch (event->type()) {
    case QEvent::Wheel:
        pauseThumbnails();
        // Starting a running timer begins its interval anew, so the pause ends kScrollPauseMs
        // after the last turn of the wheel. The event is not taken, and the view still scrolls.
        m_scrollPauseTimer.start();
        break;
    case QEvent::Resize:
        if (grid) {
            const int size = m_gridModel->rowSize();
            // A count of 0 will do, as just the columns are wanted. While their number stays the
            // same, the stretched header fits the cells to the new width without a reload.
            if (pictureGridGeometry(m_gridView->width(), size, 0).columns != m_gridModel->columns())
                reloadGrid();
        }
        break;
    case QEvent::MouseButtonPress:
        if (grid) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Other buttons are left to the view, and a right click thus still brings up the
            // context menu.
            if (mouse->button() != Qt::LeftButton)
                break;
            const int entry = m_gridModel->entryIndex(m_gridView->indexAt(mouse->position().toPoint()));
            gridClick(entry < 0 ? int(m_model.pictures().folderFileList().size()) : entry, mouse->modifiers());
            // Taken here, so the view does not act on the same press as well.
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (filterFileDrop(watched, static_cast<QDropEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellora::workspace
