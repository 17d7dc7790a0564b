/*
 * Builds the panel for picking the export folder and keeps it in step with the destination object,
 * which holds the folder and the recent list; the widgets only mirror that state. A folder comes
 * in through the select dialog, the drop area or the pop-up menu, goes to the destination, and the
 * path display, menu and ticks are then read back from it. Menu choices travel as positions, so
 * the order in which the menu is filled must match the positions the destination expects.
 */
#include "app/DestinationControls.h"

#include "controls/Appearance.h"
#include "controls/FolderDropArea.h"
#include "controls/SummaryLabel.h"
#include "export/Destination.h"
#include "export/FileOpener.h"
#include "model/ModelEvents.h"
#include "model/UserInteraction.h"
#include "model/keys/PreferencesKeys.h"

#include <QAction>
#include <QDir>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vellora::app {

using namespace exporting;

// The destination, user interaction and opener are kept as references, so they must outlive this
// widget; the events object is only connected to here.
DestinationControls::DestinationControls(Destination &destination, model::ModelEvents &events,
                                         model::UserInteraction &user, FileOpener &opener, QWidget *parent)
    : QWidget(parent), m_destination(destination), m_user(user), m_opener(opener)
{
    auto *title = new QLabel(tr("Export Folder"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_badge = new QLabel(this);
    m_badge->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_badge->setToolTip(tr("No export folder selected."));
    m_folderName = new QLabel(this);
    QFont italic = m_folderName->font();
    italic.setPointSize(12);
    italic.setItalic(true);
    m_folderName->setFont(italic);
    // The path is shown, never typed: the folder comes from Select…, the pop-up or a drop.
    m_path = new controls::SummaryLabel(this);
    m_path->setObjectName(QStringLiteral("destinationFolderPath"));
    m_path->setElideMode(Qt::ElideMiddle);
    // With the horizontal hint ignored, a long path is elided instead of forcing the panel wider.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_selectButton = new QPushButton(tr("Select…"), this);
    connect(m_selectButton, &QPushButton::clicked, this, &DestinationControls::selectFolderButtonAction);

    m_recentMenu = new QMenu(this);
    m_recentButton = new QToolButton(this);
    m_recentButton->setIcon(QFileIconProvider().icon(QFileIconProvider::Folder));
    m_recentButton->setToolTip(tr("Recent Folders"));
    m_recentButton->setPopupMode(QToolButton::InstantPopup);
    m_recentButton->setMenu(m_recentMenu);
    // The button's own face stands for the first item, which the menu never lists.
    m_titleItem = m_recentMenu->addAction(tr("Recent Folders"));
    // Hidden, the title still counts in the menu's actions() and holds position 0, so the first
    // entry listed is position 1.
    m_titleItem->setVisible(false);
    connect(m_recentMenu, &QMenu::aboutToShow, this, &DestinationControls::setRecentFoldersPopUpSelection);
    connect(m_recentMenu, &QMenu::triggered, this,
            [this](QAction *item) { recentFoldersPopUpAction(int(m_recentMenu->actions().indexOf(item))); });

    m_dropArea = new controls::FolderDropArea(this);
    connect(m_dropArea, &controls::FolderDropArea::folderDropped, this,
            &DestinationControls::setCustomDestinationFolder);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(m_badge, 1, 0);
    grid->addWidget(m_folderName, 1, 1);
    grid->addWidget(m_recentButton, 1, 2);
    grid->addWidget(m_selectButton, 1, 3);
    grid->addWidget(m_path, 2, 0, 1, 4);
    grid->addWidget(m_dropArea, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    // The folder may also change elsewhere (a drop elsewhere, the start-up choice).
    connect(&events, &model::ModelEvents::settingChanged, this, [this](const QString &, const QString &key) {
        // Only the name, path and badge need refreshing here; the ticks are set again whenever the
        // menu is about to show.
        if (key == model::keys::preferences::destFolderPath)
            setDestFolderPathTextField();
    });

    loadRecentFoldersPopUp();
    setRecentFoldersPopUpSelection();
    setDestFolderPathTextField();

    // The light appearance tints the buttons blue and draws the folder's name in orange.
    controls::Appearance::follow(this, [this](bool dark) {
        const QColor blue = dark ? QColor() : controls::Appearance::systemBlue();
        controls::Appearance::setRoleColor(m_selectButton, QPalette::ButtonText, blue);
        controls::Appearance::setRoleColor(m_recentButton, QPalette::ButtonText, blue);
        controls::Appearance::setRoleColor(m_folderName, QPalette::WindowText,
                                           dark ? QColor() : QColor::fromRgbF(0.72f, 0.36f, 0.0f));
    });
}

// Shows the folder and the recent list as they stand, then lets the destination apply its stored
// choice. The list is not rebuilt after that, only its ticks and the path display.
void DestinationControls::loadDestinationControlsAtStartup()
{
    setDestFolderPathTextField();
    loadRecentFoldersPopUp();
    setRecentFoldersPopUpSelection();
    m_destination.applyStoredDestination();
    // What the start-up choice decided shows, and the pop-up ticks it.
    setRecentFoldersPopUpSelection();
    setDestFolderPathTextField();
}

// The dialog and the drop area both end here. The menu is rebuilt after the destination has taken
// the folder, and ticked after that because new items start unticked. The signal goes last, so
// listeners find the panel up to date.
void DestinationControls::setCustomDestinationFolder(const QString &path)
{
    m_destination.setCustomDestinationFolder(path);
    setDestFolderPathTextField();
    loadRecentFoldersPopUp();
    setRecentFoldersPopUpSelection();
    Q_EMIT destinationChanged();
}

void DestinationControls::selectFolderButtonAction()
{
    const QString path = m_user.chooseFolder(tr("Choose a folder:"), true);
    // An empty path means no folder was chosen, and the current one stays.
    if (!path.isEmpty())
        setCustomDestinationFolder(path);
}

// The index is the item's position in the whole menu, hidden title and separators included.
// Revealing returns early because it leaves the destination as it was.
void DestinationControls::recentFoldersPopUpAction(int index)
{
    switch (index) {
    case DestinationMenuReveal:
        revealDestinationFolder();
        return;
    case DestinationMenuSelectFolder:
        selectFolderButtonAction();
        setRecentFoldersPopUpSelection();
        break;
    default:
        if (!m_destination.chooseMenuItem(index))
            return; // the title, a separator or the header
        // Qt toggles a checkable item on click, so choosing the folder already ticked would clear
        // its tick; this sets the ticks again from the destination.
        setRecentFoldersPopUpSelection();
        break;
    }
    afterChoice();
}

void DestinationControls::afterChoice()
{
    setDestFolderPathTextField();
    Q_EMIT destinationChanged();
}

void DestinationControls::revealDestinationFolder()
{
    // Beeps when no folder is set or the opener refuses it. With the desktop opener, success means
    // only that the launcher started.
    const QString folder = m_destination.destFolderPath();
    if (folder.isEmpty() || !m_opener.openFile(folder))
        m_user.beep();
}

void DestinationControls::loadRecentFoldersPopUp()
{
    // The loop walks a copy of the action list, so items can be removed on the way. Deletion is
    // deferred because "Select Folder…" can lead here while its own triggered signal is still
    // being delivered.
    for (QAction *item : m_recentMenu->actions()) {
        if (item != m_titleItem) {
            m_recentMenu->removeAction(item);
            item->deleteLater();
        }
    }
    m_destination.validateRecentFoldersList();

    const auto checkable = [](QAction *item) {
        item->setCheckable(true);
        return item;
    };
    // After the title at 0, the order gives Select 1, None 2, a separator 3, Reveal 4, a separator
    // 5, the header 6 and the recent folders from 7. Moving an entry shifts every position after
    // it.
    m_recentMenu->addAction(tr("Select Folder…"));
    checkable(m_recentMenu->addAction(tr("None")));
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(tr("Reveal in File Manager"));
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(tr("Recent Folders:"))->setEnabled(false);

    const QFileIconProvider icons;
    const QStringList paths = m_destination.recentFolderPaths();
    const QStringList titles = m_destination.recentFolderTitles();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QAction *item = checkable(m_recentMenu->addAction(titles.value(i)));
        item->setToolTip(paths.at(i));
        const QIcon icon = icons.icon(QFileInfo(paths.at(i)));
        if (!icon.isNull())
            item->setIcon(QIcon(icon.pixmap(16, 16)));
    }
}

void DestinationControls::setRecentFoldersPopUpSelection()
{
    // Starts past the title and compares positions, so at most one item ends up ticked.
    const QList<QAction *> items = m_recentMenu->actions();
    const int selected = m_destination.selectedMenuItem();
    for (qsizetype i = DestinationMenuSelectFolder; i < items.size(); ++i)
        items.at(i)->setChecked(i == selected);
}

void DestinationControls::setDestFolderPathTextField()
{
    const QString folder = m_destination.destFolderPath();
    if (folder.isEmpty()) {
        m_folderName->setText(tr("Not specified"));
        m_path->setSummary(QString());
    } else {
        // Cleaning drops a trailing slash, which would otherwise leave an empty last section:
        // "/home/me/Out/" becomes "/home/me/Out" and shows "Out".
        m_folderName->setText(QDir::cleanPath(folder).section(QLatin1Char('/'), -1));
        m_path->setSummary(QDir::toNativeSeparators(folder));
    }
    m_badge->setVisible(folder.isEmpty());
}

QList<QAction *> DestinationControls::popUpItems() const
{
    // Includes the hidden title, so an index into this list is also the one
    // recentFoldersPopUpAction takes.
    return m_recentMenu->actions();
}

} // namespace vellora::app
