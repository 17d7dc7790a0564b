/*
 * Builds the menu bar of the main window and decides, tag by tag, which items can be chosen and
 * what they do. An item made by addItem() goes through run(), which asks mayRun() before it calls
 * the command, while updateEnabling() applies the same test to the actions themselves. Items,
 * commands, extra conditions and check marks sit in separate tables joined by the tag, so a panel
 * can supply its own command or action later.
 */
#include "app/Menu.h"

#include "app/MenuTags.h"
#include "app/UpdateCheck.h"
#include "export/OutputExport.h"
#include "model/ModelRoot.h"
#include "model/RecentDocuments.h"
#include "model/keys/DocumentFileKeys.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vellora::app {

namespace {

// A name or a step's text shown in a menu as it stands: its "&" marks no mnemonic.
QString shownAsIs(QString text)
{
    // Doubling keeps the character visible: "Black & White" becomes "Black && White", which the
    // menu draws with one ampersand. Left single, it would vanish and mark a mnemonic.
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

Menu::Menu(QMainWindow &window, model::ModelRoot &model, exporting::OutputExport &run, QObject *parent)
    : QObject(parent), m_window(window), m_model(model), m_run(run)
{
    const auto key = [](QKeyCombination combination) { return QList<QKeySequence>{QKeySequence(combination)}; };

    QMenu *file = addMenu(tr("&File"));
    addItem(file, New, tr("&New"), key(Qt::CTRL | Qt::Key_N));
    addItem(file, Open, tr("&Open…"), key(Qt::CTRL | Qt::Key_O));
    m_recentMenu = file->addMenu(tr("Open &Recent"));
    m_recentMenu->menuAction()->setData(int(OpenRecent));
    // The submenu's action is registered by hand so that it is enabled and disabled with the
    // others. It is not connected to run(), as choosing it just opens the submenu.
    m_actions.insert(OpenRecent, m_recentMenu->menuAction());
    connect(m_recentMenu, &QMenu::aboutToShow, this, &Menu::rebuildRecentMenu);
    file->addSeparator();
    addItem(file, Close, tr("&Close"), key(Qt::CTRL | Qt::Key_W));
    addItem(file, Save, tr("&Save"), key(Qt::CTRL | Qt::Key_S));
    addItem(file, SaveAs, tr("Save &As…"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    addItem(file, Export, tr("&Export…"), key(Qt::CTRL | Qt::Key_E));
    addItem(file, ExportAgain, tr("Export A&gain"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    file->addSeparator();
    addItem(file, Print, tr("&Print…"), key(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    addItem(file, Quit, tr("&Quit Vellora Pro"), key(Qt::CTRL | Qt::Key_Q));
    // Ctrl+Q quits from any window of the program that no dialog blocks (the export window,
    // About, the typeface panel, a popover), as on the Linux desktops.
    m_actions.value(Quit)->setShortcutContext(Qt::ApplicationShortcut);

    QMenu *edit = addMenu(tr("&Edit"));
    addItem(edit, Undo, tr("&Undo"), key(Qt::CTRL | Qt::Key_Z));
    addItem(edit, Redo, tr("&Redo"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    addItem(edit, Preferences, tr("Pr&eferences…"), key(Qt::CTRL | Qt::Key_Comma));

    // The four symbols are part of the titles; arrows every desktop font draws.
    const QString up = QStringLiteral("\u2191");
    const QString down = QStringLiteral("\u2193");
    const QString left = QStringLiteral("\u21BA");
    const QString right = QStringLiteral("\u21BB");
    QMenu *image = addMenu(tr("&Image"));
    addItem(image, PlaceAndEmbed, tr("&Place && Embed…"));
    addItem(image, PlaceAndEmbedMultiple, tr("Place && Embed &Multiple…"));
    addItem(image, AddToAutoFlow, tr("&Add to Auto-Flow…"));
    addItem(image, Replace, tr("&Replace…"));
    addItem(image, Remove, tr("Remo&ve"));
    addItem(image, ShowInfo, tr("Show &Info"));
    image->addSeparator();
    addItem(image, ManualPositioningLabel, tr("Manual Positioning Only:"));
    addItem(image, FitToFrame, tr("&Fit to Frame"));
    addItem(image, FillFrame, tr("Fi&ll Frame"));
    addItem(image, Center, tr("&Center"));
    addItem(image, ActualSize, tr("Actual Si&ze"));
    addItem(image, ScaleUp, tr("Scale 1% ") + up);
    addItem(image, ScaleDown, tr("Scale 1% ") + down);
    addItem(image, RotateLeft, tr("Rotate 1º ") + left);
    addItem(image, RotateRight, tr("Rotate 1º ") + right);
    addItem(image, FlipHorizontally, tr("Flip &Horizontally"));
    image->addSeparator();
    addItem(image, SkipFrames, tr("S&kip"));
    addItem(image, AutoFlowImage, tr("Auto-Flo&w Image"));
    addItem(image, EmbeddedImage, tr("&Embedded Image"));
    addItem(image, LockPageAutoFlow, tr("Lock All Auto-Flow Images on This Pa&ge"));
    addItem(image, LockDocumentAutoFlow, tr("Lock All Auto-Flow Images in &Document"));
    addItem(image, BatchImageType, tr("Change Image T&ype of All Images…"));
    addItem(image, AutomaticPositioning, tr("Automatic Positio&ning"));
    addItem(image, ManualPositioning, tr("Man&ual Positioning"));
    addItem(image, BatchPositioning, tr("Change Positioning of All Images…"));
    addItem(image, AutomaticCaption, tr("Automatic Cap&tion"));
    addItem(image, EditableCaption, tr("Edita&ble Caption"));
    addItem(image, BatchCaptions, tr("Change Caption Type of All Images…"));
    image->addSeparator();
    addItem(image, ShowPictureInFileManager, tr("&Show in File Manager"));
    addItem(image, OpenPicture, tr("&Open with Default Application"));

    QMenu *view = addMenu(tr("&View"));
    addItem(view, EnterFullScreen, tr("Enter &Full Screen"), key(Qt::Key_F11));
    view->addSeparator();
    addItem(view, ZoomIn, tr("Zoom &In"),
            {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    addItem(view, ZoomOut, tr("Zoom &Out"), key(Qt::CTRL | Qt::Key_Minus));
    addItem(view, FitToWindow, tr("Fit to &Window"), key(Qt::CTRL | Qt::Key_0));
    view->addSeparator();
    addItem(view, ShowImagePreviews, tr("Show Image &Previews"));
    addItem(view, ShowGuidesAndMarkers, tr("Show &Guides and Markers"));
    addItem(view, ShowAutoFlowLinks, tr("Show Auto-Flow &Links"));

    QMenu *windowMenu = addMenu(tr("&Window"));
    addItem(windowMenu, Minimize, tr("&Minimize"));
    addItem(windowMenu, Zoom, tr("&Zoom"));

    QMenu *help = addMenu(tr("&Help"));
    addItem(help, UsersGuide, tr("Vellora Pro 8 Online &User's Guide…"), key(Qt::Key_F1));
    help->addSeparator();
    addItem(help, CheckForUpdates, tr("&Check for Updates…"));
    addItem(help, About, tr("&About Vellora Pro"));

    // F10 opens the first menu, as on the Linux desktops; Alt with a title's letter opens
    // its menu.
    auto *openMenus = new QAction(this);
    openMenus->setShortcut(QKeySequence(Qt::Key_F10));
    openMenus->setShortcutContext(Qt::WindowShortcut);
    // This action is not in m_actions, so updateEnabling() leaves it alone. While the menu bar is
    // hidden F10 does nothing.
    connect(openMenus, &QAction::triggered, this, [this, file] {
        if (m_window.menuBar()->isVisible())
            m_window.menuBar()->setActiveAction(file->menuAction());
    });
    m_window.addAction(openMenus);

    // The commands hold references into the model and the export run, so those must outlive this
    // Menu. Tags given no command here, such as Export, Print and Quit, stay disabled until
    // setCommand() or adoptAction() supplies one.
    model::AppDocuments &documents = m_model.appDocuments();
    setCommand(New, [&documents] { documents.addAppDocumentButtonAction(); });
    setCommand(Open, [&documents] { documents.openAppDocumentMenuAction(); });
    // The submenu's items do the opening. The empty command is needed because updateEnabling()
    // disables a tag that has none, and the submenu could then not be opened.
    setCommand(OpenRecent, [] {});
    setCommand(Close, [&documents] { documents.closeDocumentMenuAction(); });
    setCommand(Save, [&documents] { documents.saveCurrentAppDocumentAction(); });
    setCommand(SaveAs, [&documents] { documents.saveAppDocumentAs(); });
    setCommand(ExportAgain, [&run] { run.exportAgainAction(); });
    model::Pictures &pictures = m_model.pictures();
    setCommand(AddToAutoFlow, [&pictures] { pictures.addFilesButtonAction(); });
    QUndoStack &undo = m_model.undoStack().stack();
    setCommand(Undo, [&undo] { undo.undo(); });
    setCommand(Redo, [&undo] { undo.redo(); });
    // Toggling the one bit keeps the other states: a maximized window becomes maximized plus full
    // screen, and the next use takes it back to maximized.
    setCommand(EnterFullScreen, [this] { m_window.setWindowState(m_window.windowState() ^ Qt::WindowFullScreen); });
    setCommand(CheckForUpdates, [this] {
        UpdateCheck::checkForUpdatesFromWindow(&m_window,
                                               UpdateCheckOptions::fromConfiguration(m_model.globals().userDefaults()));
    });
    setCommand(Minimize, [this] { m_window.showMinimized(); });
    setCommand(Zoom, [this] { m_window.setWindowState(m_window.windowState() ^ Qt::WindowMaximized); });

    connect(&m_model.globals().events(), &model::ModelEvents::openDocumentsChanged, this, &Menu::updateEnabling);
    connect(&m_run, &exporting::OutputExport::runStateChanged, this, &Menu::updateEnabling);
    connect(&undo, &QUndoStack::canUndoChanged, this, &Menu::updateEnabling);
    connect(&undo, &QUndoStack::canRedoChanged, this, &Menu::updateEnabling);
    // Undo and Redo name the step they would take back or do again.
    connect(&undo, &QUndoStack::undoTextChanged, this, [this](const QString &text) {
        // Looked up by tag at each change, so an action put in by adoptAction() gets the title
        // too. A step called "Crop & Fit" gives "&Undo Crop && Fit".
        m_actions.value(Undo)->setText(text.isEmpty() ? tr("&Undo") : tr("&Undo %1").arg(shownAsIs(text)));
    });
    connect(&undo, &QUndoStack::redoTextChanged, this, [this](const QString &text) {
        m_actions.value(Redo)->setText(text.isEmpty() ? tr("&Redo") : tr("&Redo %1").arg(shownAsIs(text)));
    });
    // A modal dialog over the window opens or closes.
    m_window.installEventFilter(this);
    updateEnabling();
}

Menu::~Menu() = default;

// The refresh at each opening catches changes that are not signalled to this class, such as new
// answers from the available and checked callbacks.
QMenu *Menu::addMenu(const QString &title)
{
    QMenu *menu = m_window.menuBar()->addMenu(title);
    connect(menu, &QMenu::aboutToShow, this, &Menu::updateEnabling);
    return menu;
}

QAction *Menu::addItem(QMenu *menu, int tag, const QString &title, const QList<QKeySequence> &shortcuts)
{
    // The title marks its mnemonic with "&"; an ampersand shown is written "&&".
    QAction *action = menu->addAction(title);
    action->setData(tag);
    action->setShortcuts(shortcuts);
    // The shortcuts work while the menu bar is hidden in full screen too.
    action->setShortcutContext(Qt::WindowShortcut);
    m_window.addAction(action);
    // The tag is bound and not the command: run() looks the command up when the item is chosen, so
    // setCommand() may replace it later without connecting again.
    connect(action, &QAction::triggered, this, [this, tag] { run(tag); });
    m_actions.insert(tag, action);
    return action;
}

void Menu::setCommand(int tag, const std::function<void()> &command)
{
    m_commands.insert(tag, command);
    updateEnabling();
}

// Puts the panel's action in the item's exact place and deletes the item, so a pointer got earlier
// from actionForTag() no longer holds. The new action is not connected to run(): the tag's command
// triggers that action, and such a connection would call itself without end. An unknown tag or a
// null action changes nothing.
void Menu::adoptAction(int tag, QAction *action, const std::function<bool()> &available)
{
    QAction *own = m_actions.value(tag);
    if (!own || !action)
        return;
    action->setText(own->text());
    action->setData(tag);
    // The loop walks a copy of the list, so removing the item inside it is harmless. The new
    // action goes in first because the old one marks the position. The main window is a holder
    // too, but no menu, and is handled after the loop.
    for (QObject *holder : own->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(holder)) {
            menu->insertAction(own, action);
            menu->removeAction(own);
        }
    }
    m_window.removeAction(own);
    delete own;
    // The table must point to the new action before setCommand() runs, because the refresh there
    // would otherwise touch the deleted item.
    m_actions.insert(tag, action);
    if (available)
        m_available.insert(tag, available);
    setCommand(tag, [action] { action->trigger(); });
}

// setChecked() has no effect on an action that is not checkable, so that is set before the
// refresh. It applies to the action held now: one adopted later needs this call again.
void Menu::setCheckedState(int tag, const std::function<bool()> &checked)
{
    if (QAction *action = m_actions.value(tag))
        action->setCheckable(true);
    m_checked.insert(tag, checked);
    updateEnabling();
}

void Menu::setInspectorWanted(int tag, bool enabled)
{
    m_inspectorWanted.insert(tag, enabled);
    updateEnabling();
}

// Asks the owners of the facts at the moment of the call. mayRun() relies on this, since the
// enabled state of an action can be older than the facts.
MenuFacts Menu::facts() const
{
    const model::AppDocuments &documents = m_model.appDocuments();
    const exporting::ExportRunState &state = m_run.runState();
    QUndoStack &undo = m_model.undoStack().stack();
    MenuFacts facts;
    facts.documentOpen = documents.atLeastOneDocumentIsOpen();
    facts.sheetShown = documents.splashShown() || state.exportAgainSheetShown || QApplication::activeModalWidget();
    facts.outputRunning = m_run.isOutputInProgress();
    facts.exportWindowOpen = m_run.isExportWindowOpen();
    facts.exportAgainAvailable = m_run.exportAgainAvailable();
    facts.canUndo = undo.canUndo();
    facts.canRedo = undo.canRedo();
    facts.inspectorWanted = m_inspectorWanted;
    return facts;
}

// The callback is asked last, so for a tag whose rule needs an open document it is not called
// without one.
bool Menu::mayRun(int tag) const
{
    const auto available = m_available.constFind(tag);
    return m_commands.contains(tag) && isMenuItemEnabled(tag, facts())
           && (available == m_available.cend() || (*available)());
}

bool Menu::run(int tag)
{
    if (!mayRun(tag)) {
        // The item may look enabled from before the facts changed.
        updateEnabling();
        return false;
    }
    // value() returns a copy of the function, so a command may replace its own entry while it
    // runs. This Menu must still exist when the command returns.
    m_commands.value(tag)();
    updateEnabling();
    return true;
}

// The facts are gathered once for the whole pass. The condition must stay the same as in mayRun(),
// or an item would look enabled and do nothing. The callbacks run inside the loop and must not add
// or replace actions. The signal goes out even when nothing changed, so a slot that leads back
// here would recurse.
void Menu::updateEnabling()
{
    const MenuFacts now = facts();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const auto available = m_available.constFind(it.key());
        it.value()->setEnabled(m_commands.contains(it.key()) && isMenuItemEnabled(it.key(), now)
                               && (available == m_available.cend() || (*available)()));
        if (const auto checked = m_checked.constFind(it.key()); checked != m_checked.cend())
            it.value()->setChecked((*checked)());
    }
    Q_EMIT enablingChanged();
}

// Qt sends these two events when a modal dialog starts or stops blocking the window. They are
// merely watched: the base class returns false, so the window still receives them.
bool Menu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked))
        updateEnabling();
    return QObject::eventFilter(watched, event);
}

// Built anew each time the submenu is about to open, after clear() has deleted the items of the
// last opening.
void Menu::rebuildRecentMenu()
{
    m_recentMenu->clear();
    platform::UserDefaults &defaults = m_model.globals().userDefaults();
    const QStringList paths = model::recentDocuments::recentDocumentPaths(defaults);
    for (const QString &path : paths) {
        QAction *action = m_recentMenu->addAction(shownAsIs(QFileInfo(path).fileName()));
        action->setToolTip(path);
        action->setStatusTip(path);
        // These items are not in m_actions and no refresh disables them, so the rule is asked
        // here. run(OpenRecent) would not do, because that command is empty and knows no path.
        connect(action, &QAction::triggered, this, [this, path] {
            if (mayRun(OpenRecent))
                m_model.appDocuments().openAppDocument(path);
            updateEnabling();
        });
    }
    m_recentMenu->addSeparator();
    QAction *clear = m_recentMenu->addAction(tr("&Clear Menu"));
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, [&defaults] {
        defaults.remove(model::keys::recentDocuments::area);
        defaults.sync();
    });
}

} // namespace vellora::app
