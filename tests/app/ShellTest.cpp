// The application shell built as the program builds it, with fake ports: its menus,
// the gates of closing and quitting, and documents handed to it.
#include "app/CompositionRoot.h"
#include "app/DocumentButtonsBar.h"
#include "app/ExportSheet.h"
#include "app/InstanceChannel.h"
#include "app/MenuTags.h"
#include "app/OutputSettingsControls.h"
#include "app/PreferencesSheet.h"
#include "controls/Popover.h"
#include "model/DocumentFile.h"
#include "model/keys/AreaNames.h"
#include "model/keys/PreferencesKeys.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/DialogDriver.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/RecordingFileOpener.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace vellora;
using app::MenuTag;
using vellora::testing::driveDialog;
using Beep = vellora::testing::FakeUserInteraction::Kind;
namespace pref = model::keys::preferences;

namespace {

// A menu text as it shows: without the "&" that marks its mnemonic, "&&" as one "&".
QString shownText(const QString &text)
{
    // An "&" is skipped and the character after it is copied unread, so "&File" gives "File" and
    // "Place && Embed" gives "Place & Embed". The bounds check keeps an "&" that ends the text,
    // since nothing follows it to mark.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown.append(text[i]);
    }
    return shown;
}

// The fixture owns a temporary folder, the fakes and one composition root wired to them. Calling
// start() again stands for a new launch: the root is new, but the defaults file, the data folder,
// the fakes with their records and the quits counter carry over, so a test that counts across
// launches has to allow for that or clear them.
class Shell : public ::testing::Test
{
protected:
    void SetUp() override { start(); }

    void start()
    {
        // The old root goes first. Assigning alone would build the new one while the old one still
        // lived, with two programs on the same defaults file and the same fakes.
        root.reset();
        root = std::make_unique<app::CompositionRoot>(std::make_unique<platform::UserDefaults>(defaultsPath()),
                                                      dir.filePath(QStringLiteral("data")),
                                                      app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        // Quitting is counted instead of ending the test process. The action belongs to the root,
        // so it has to be set again for every root that is built.
        root->setQuitAction([this] { ++quits; });
    }
    QString defaultsPath() const { return dir.filePath(QStringLiteral("defaults.ini")); }

    model::AppDocuments &documents() { return root->model().appDocuments(); }
    app::Menu &menu() { return root->menu(); }
    exporting::OutputExport &run() { return root->controllers().outputExport(); }
    // The result is dereferenced unchecked, so the tag must be one that has an action;
    // actionForTag() gives null for a reserved tag.
    bool enabled(int tag) { return menu().actionForTag(tag)->isEnabled(); }
    int beeps() const { return user.count(Beep::Beep); }

    // The first number shows up as the document's page count: one made with 3 fills the export
    // window's page list with 3 entries. A failed ASSERT here leaves this helper but not the test
    // that called it.
    void newDocument() { ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, 0, true})); }
    // The change is recorded in the globals first, and the check then carries it to the current
    // document. After both steps, closing or quitting asks whether to save that document.
    void markCurrentModified()
    {
        root->model().globals().recordGlobalChange();
        documents().checkForModifiedDocument();
    }
    // A document file made by the program itself.
    QString writeDocument(const QString &name)
    {
        // The file is written straight from the model, without the save dialog and without opening
        // it from disk. The helper ends by expecting no open document, so a test calls it before
        // making documents of its own.
        newDocument();
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(model::writeDocumentFile(path, documents().dictionaryForEntireDocument(), &error))
            << error.toStdString();
        documents().closeDocumentMenuAction();
        EXPECT_EQ(documents().openDocumentCount(), 0);
        return path;
    }

    // Runs the application's event loop until the program quits (0), or gives up on it
    // after a while (kStuck).
    static constexpr int kStuck = 2;
    int runUntilQuit()
    {
        // The guard is local, so it stops when the loop returns and cannot end a later one. Its
        // exit code of 2 differs from the 0 of an ordinary quit, which lets the caller tell a
        // program that ended from one that had to be cut short after 10 seconds.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kStuck); });
        guard.start(10000);
        return QCoreApplication::exec();
    }

    // Members are destroyed in reverse order. The root holds pointers to the fakes and works in
    // this folder, so it is declared last and goes first, while all of them still exist.
    QTemporaryDir dir;
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeExistingFileQuestion question;
    vellora::testing::RecordingFileOpener opener;
    int quits = 0;
    std::unique_ptr<app::CompositionRoot> root;
};

// A table gives the expected menu, title and shortcuts for a set of tags, and the loop looks every
// tag up and compares. Two checks follow that do not depend on the table: the reserved tags, and
// shortcuts shared between actions.
TEST_F(Shell, MenusCarryTheirTitlesShortcutsAndLinuxPlaces)
{
    const auto keys = [](std::initializer_list<const char *> texts) {
        QList<QKeySequence> sequences;
        for (const char *text : texts)
            sequences.append(QKeySequence(QString::fromLatin1(text)));
        return sequences;
    };
    const struct
    {
        int tag;
        const char *menu;
        QString title;
        // The whole list is compared, order included, and the first entry is the one Qt shows
        // beside the item: Zoom In shows Ctrl+= and also answers to Ctrl++. An empty list means
        // the action must have no shortcut at all.
        QList<QKeySequence> shortcuts;
    } items[] = {
        {MenuTag::New, "File", QStringLiteral("New"), keys({"Ctrl+N"})},
        {MenuTag::Open, "File", QStringLiteral("Open…"), keys({"Ctrl+O"})},
        {MenuTag::OpenRecent, "File", QStringLiteral("Open Recent"), {}},
        {MenuTag::Close, "File", QStringLiteral("Close"), keys({"Ctrl+W"})},
        {MenuTag::Save, "File", QStringLiteral("Save"), keys({"Ctrl+S"})},
        {MenuTag::SaveAs, "File", QStringLiteral("Save As…"), keys({"Ctrl+Shift+S"})},
        {MenuTag::Export, "File", QStringLiteral("Export…"), keys({"Ctrl+E"})},
        {MenuTag::ExportAgain, "File", QStringLiteral("Export Again"), keys({"Ctrl+Shift+E"})},
        {MenuTag::Print, "File", QStringLiteral("Print…"), keys({"Ctrl+P"})},
        {MenuTag::Quit, "File", QStringLiteral("Quit Vellora Pro"), keys({"Ctrl+Q"})},
        {MenuTag::Undo, "Edit", QStringLiteral("Undo"), keys({"Ctrl+Z"})},
        {MenuTag::Redo, "Edit", QStringLiteral("Redo"), keys({"Ctrl+Shift+Z"})},
        {MenuTag::Preferences, "Edit", QStringLiteral("Preferences…"), keys({"Ctrl+,"})},
        {MenuTag::PlaceAndEmbed, "Image", QStringLiteral("Place & Embed…"), {}},
        {MenuTag::ManualPositioningLabel, "Image", QStringLiteral("Manual Positioning Only:"), {}},
        {MenuTag::RotateLeft, "Image", QStringLiteral("Rotate 1º ") + QStringLiteral("\u21BA"), {}},
        {MenuTag::FlipHorizontally, "Image", QStringLiteral("Flip Horizontally"), {}},
        {MenuTag::EnterFullScreen, "View", QStringLiteral("Enter Full Screen"), keys({"F11"})},
        {MenuTag::ZoomIn, "View", QStringLiteral("Zoom In"), keys({"Ctrl+=", "Ctrl++"})},
        {MenuTag::ZoomOut, "View", QStringLiteral("Zoom Out"), keys({"Ctrl+-"})},
        {MenuTag::FitToWindow, "View", QStringLiteral("Fit to Window"), keys({"Ctrl+0"})},
        {MenuTag::ShowAutoFlowLinks, "View", QStringLiteral("Show Auto-Flow Links"), {}},
        {MenuTag::Minimize, "Window", QStringLiteral("Minimize"), {}},
        {MenuTag::Zoom, "Window", QStringLiteral("Zoom"), {}},
        {MenuTag::UsersGuide, "Help", QStringLiteral("Vellora Pro 8 Online User's Guide…"), keys({"F1"})},
        {MenuTag::CheckForUpdates, "Help", QStringLiteral("Check for Updates…"), {}},
        {MenuTag::About, "Help", QStringLiteral("About Vellora Pro"), {}},
    };
    QStringList menuTitles;
    for (QAction *action : root->mainWindow().menuBar()->actions())
        menuTitles.append(shownText(action->text()));
    EXPECT_EQ(menuTitles, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Image"),
                                       QStringLiteral("View"), QStringLiteral("Window"), QStringLiteral("Help")}));

    for (const auto &item : items) {
        SCOPED_TRACE(item.title.toStdString());
        QAction *action = menu().actionForTag(item.tag);
        ASSERT_NE(action, nullptr);
        // The tag is stored in the action too, so the lookup by tag and the way back from an
        // action to its tag have to agree.
        EXPECT_EQ(action->data().toInt(), item.tag);
        // Shown as it stands, an ampersand too, whatever letter is its mnemonic.
        EXPECT_EQ(shownText(action->text()), item.title);
        EXPECT_EQ(action->shortcuts(), item.shortcuts);
        QStringList holders;
        // An action may also be attached to things that are not menus, such as the window itself,
        // and those are passed over. What is left must be exactly one menu, the one the table
        // names.
        for (QObject *holder : action->associatedObjects()) {
            if (auto *menuHolder = qobject_cast<QMenu *>(holder))
                holders.append(shownText(menuHolder->title()));
        }
        EXPECT_EQ(holders, QStringList{QString::fromLatin1(item.menu)});
    }
    // These three numbers are set aside and must not resolve to an action.
    for (int reserved : {504, 505, 506})
        EXPECT_EQ(menu().actionForTag(reserved), nullptr);

    // One action per shortcut in the window: Qt runs neither of two that share one.
    QHash<QKeySequence, QAction *> owners;
    for (QAction *action : root->mainWindow().findChildren<QAction *>()) {
        for (const QKeySequence &sequence : action->shortcuts()) {
            // Looking up an unknown sequence inserts a null owner, which the reference then fills.
            // With Ctrl+N, the first action found becomes the owner; a second, different action
            // fails, while the same one met again passes.
            QAction *&owner = owners[sequence];
            EXPECT_TRUE(!owner || owner == action) << sequence.toString().toStdString();
            owner = action;
        }
    }
}

// Every menu opens from the keyboard: Alt with the letter its title marks, unique in the
// bar and answered by nothing else in the window, and F10 opens the first one. Within a
// menu no two items share a letter.
TEST_F(Shell, EveryMenuOpensFromTheKeyboard)
{
    app::MainWindow &window = root->mainWindow();
    window.show();
    newDocument(); // every control of the window shows
    // Key presses reach the menu bar through Qt's shortcut handling, which needs the window to be
    // active. Without this wait the presses further down could be lost.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Maps the letter combination of every menu title to that title, for example Alt+F to "&File".
    // It is filled first, because the checks after the loop compare shortcuts, buttons, labels and
    // groups against it.
    QHash<QKeySequence, QString> titles;
    for (QAction *title : window.menuBar()->actions()) {
        SCOPED_TRACE(title->text().toStdString());
        const QKeySequence mnemonic = QKeySequence::mnemonic(title->text());
        // A title without a letter stops the test. This also keeps an empty sequence out of the
        // map, on which the widget check below relies.
        ASSERT_FALSE(mnemonic.isEmpty());
        EXPECT_FALSE(titles.contains(mnemonic)) << "shared with " << titles.value(mnemonic).toStdString();
        titles.insert(mnemonic, title->text());
        QHash<QKeySequence, QString> items;
        for (QAction *item : title->menu()->actions()) {
            const QKeySequence itemMnemonic = QKeySequence::mnemonic(item->text());
            // Separators and items without a marked letter give an empty sequence. Putting those
            // in the map would make the second of them look like a clash.
            if (itemMnemonic.isEmpty())
                continue;
            EXPECT_FALSE(items.contains(itemMnemonic))
                << item->text().toStdString() << " shares its letter with " << items.value(itemMnemonic).toStdString();
            items.insert(itemMnemonic, item->text());
        }
    }
    const QKeySequence f10(Qt::Key_F10);
    int f10Owners = 0;
    // An action can be attached to the window without being its child, or be a child without being
    // attached. The set joins both groups and holds an action found in both once, so that the F10
    // count is not doubled.
    QSet<QAction *> actions(window.actions().cbegin(), window.actions().cend());
    for (QAction *action : window.findChildren<QAction *>())
        actions.insert(action);
    for (QAction *action : std::as_const(actions))
        for (const QKeySequence &sequence : action->shortcuts()) {
            EXPECT_FALSE(titles.contains(sequence)) << action->text().toStdString();
            f10Owners += sequence == f10 ? 1 : 0;
        }
    EXPECT_EQ(f10Owners, 1);
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        QString text;
        // These are the kinds of widget whose text can claim an Alt letter. A label counts with a
        // buddy alone, because without one its letter moves the focus nowhere. For other widgets
        // the text stays empty and so does its mnemonic, which the map never holds.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            text = label->text();
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            text = group->title();
        EXPECT_FALSE(titles.contains(QKeySequence::mnemonic(text))) << text.toStdString();
    }

    // Gives the shown title of the menu that is open now, or an empty string when no popup is open
    // or the popup is not a menu.
    const auto openMenu = [] {
        const auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu ? shownText(menu->title()) : QString();
    };
    const struct
    {
        QKeyCombination keys;
        QString menu;
    } presses[] = {
        {Qt::ALT | Qt::Key_F, QStringLiteral("File")},          {Qt::ALT | Qt::Key_E, QStringLiteral("Edit")},
        {Qt::ALT | Qt::Key_I, QStringLiteral("Image")},         {Qt::ALT | Qt::Key_V, QStringLiteral("View")},
        {Qt::ALT | Qt::Key_W, QStringLiteral("Window")},        {Qt::ALT | Qt::Key_H, QStringLiteral("Help")},
        {QKeyCombination(Qt::Key_F10), QStringLiteral("File")},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(QKeySequence(press.keys).toString().toStdString());
        QTest::keyClick(&window, press.keys.key(), press.keys.keyboardModifiers());
        EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu() == press.menu; }, 2000)) << openMenu().toStdString();
        // The menu is closed before the next press, and the wait makes sure of it: a popup still
        // open would take the keys meant for the window. A popup that stays therefore ends the
        // test and not just this round.
        if (QWidget *menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000));
    }
}

// A recent document's name shows as it is, an ampersand too (it marks no letter), and the
// item opens it.
TEST_F(Shell, ARecentDocumentShowsItsNameAsItIs)
{
    const QString path = writeDocument(QStringLiteral("Tom & Jerry.vldoc"));
    // writeDocument() saves without opening the file from disk. Opening it once and closing it
    // again is what gives the recent list an entry for this path.
    ASSERT_TRUE(documents().openAppDocument(path));
    documents().closeDocumentMenuAction();
    ASSERT_EQ(documents().openDocumentCount(), 0);

    // A menu sends this signal just before it shows. Sending it by hand lets the list be refreshed
    // as for a real opening, without a popup on the screen.
    Q_EMIT menu().recentMenu()->aboutToShow();
    QAction *item = nullptr;
    // The item is found by its tool tip, which holds the full path, because its text is the very
    // thing under test.
    for (QAction *action : menu().recentMenu()->actions())
        if (action->toolTip() == path)
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(shownText(item->text()), QStringLiteral("Tom & Jerry.vldoc"));
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
    // Triggering the item shows that the doubled "&" belongs to the displayed text alone: the
    // document is still found under its real path.
    item->trigger();
    EXPECT_EQ(documents().openDocumentCount(), 1);
}

TEST_F(Shell, TheViewTogglesShowThePreviewsState)
{
    newDocument();
    QAction *images = menu().actionForTag(MenuTag::ShowImagePreviews);
    ASSERT_TRUE(images->isCheckable());
    // The starting state is read and not assumed, so the test holds whichever way the default is
    // set. After the trigger, the check mark and the stored preference must both be the opposite
    // of it.
    const bool before = images->isChecked();
    images->trigger();
    EXPECT_NE(images->isChecked(), before);
    EXPECT_EQ(root->model().globals().getPreferencesValue().value(pref::previewImages).toBool(), !before);
}

// One helper describes the window with and without a document, and the test applies it at the
// start, after a document is created and after it is closed. Using the same list both ways catches
// an item that turns on but does not turn off again.
TEST_F(Shell, EnablingAndTheWindowFollowDocumentsBeingCreatedAndClosed)
{
    app::MainWindow &window = root->mainWindow();
    window.show();
    const QList<int> documentItems{MenuTag::Close,           MenuTag::Save,        MenuTag::SaveAs,
                                   MenuTag::EnterFullScreen, MenuTag::FitToWindow, MenuTag::ShowImagePreviews,
                                   MenuTag::Print,           MenuTag::Export,      MenuTag::PlaceAndEmbedMultiple};
    // Commands that later panels install stay off meanwhile, document or not.
    const QList<int> notYetThere{MenuTag::ManualPositioningLabel};

    // Items are compared with the flag itself, so false demands that they are off. The bar must
    // hold one button with a document and none without, and the title begins with "Untitled" only
    // while the new document is there.
    const auto expectDocumentShown = [&](bool shown) {
        for (int tag : documentItems)
            EXPECT_EQ(enabled(tag), shown) << tag;
        for (int tag : notYetThere)
            EXPECT_FALSE(enabled(tag)) << tag;
        EXPECT_EQ(window.generalSettingsButton()->isHidden(), !shown);
        EXPECT_EQ(window.rightSidebarTabView()->isHidden(), !shown);
        // Without a document the empty state stands alone, not over the last page shown.
        EXPECT_EQ(window.previewWidget()->isHidden(), !shown);
        EXPECT_EQ(window.documentButtons()->documentButtons().size(), shown ? 1 : 0);
        EXPECT_EQ(window.windowTitle().startsWith(QStringLiteral("Untitled")), shown);
    };

    expectDocumentShown(false);
    EXPECT_TRUE(enabled(MenuTag::New));

    // The splash is a sheet over the window: nothing opens beside it.
    root->finishStartup();
    // The splash comes from the event loop after finishStartup() returns, so it has to be waited
    // for before the commands are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents().splashShown(); }));
    for (int tag : {int(MenuTag::New), int(MenuTag::Open), int(MenuTag::Quit)})
        EXPECT_FALSE(enabled(tag)) << tag;
    documents().closeSplashWindowButtonAction();
    EXPECT_TRUE(enabled(MenuTag::New));

    newDocument();
    expectDocumentShown(true);
    EXPECT_FALSE(window.emptyStateShown());

    ASSERT_TRUE(menu().run(MenuTag::Close));
    expectDocumentShown(false);
}

// The checks have to run in the middle of an export, so they sit in the callback of the question
// about existing files. A first run creates the file, and the second meets it and asks. Everything
// tried during the question must be refused or put off, and the waiting file opens after the run.
TEST_F(Shell, WhileAnExportRunsNothingSavesClosesOpensOrQuits)
{
    // Made before the test's own document, because writeDocument() expects to leave no document
    // open.
    const QString waiting = writeDocument(QStringLiteral("waiting.vldoc"));
    newDocument();
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // This is a reference to the live preferences, so the two inserts take effect at once and the
    // export reads them.
    QVariantMap &preferences = root->model().globals().getPreferencesValue();
    preferences.insert(pref::destFolderPath, out);
    preferences.insert(pref::warnBeforeReplacingFiles, true);

    // The first run leaves the file that the second one asks about, while it runs.
    ASSERT_TRUE(run().startExportingButtonAction());
    // Starting an export returns before it is done; the run goes on in the event loop, which this
    // wait keeps turning for up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run().isOutputInProgress(); }, 20000));
    ASSERT_FALSE(QDir(out).isEmpty());

    bool asked = false;
    // A failed ASSERT in here leaves the callback and not the test. The asked flag is set first
    // and checked at the end, since a question that never came would otherwise let the test pass
    // with nothing tried.
    question.onAsk = [&] {
        asked = true;
        ASSERT_TRUE(run().isOutputInProgress());
        const int before = beeps();
        // Each command is tried in two ways: its action must be disabled, and running it by tag
        // must report false. The dialogs' records then show that none of them got as far as asking
        // for a file.
        for (int tag : {MenuTag::New, MenuTag::Open, MenuTag::OpenRecent, MenuTag::Close, MenuTag::Save,
                        MenuTag::SaveAs, MenuTag::Quit}) {
            EXPECT_FALSE(enabled(tag)) << tag;
            EXPECT_FALSE(menu().run(tag)) << tag;
        }
        EXPECT_TRUE(dialogs.saveCalls.isEmpty());
        EXPECT_TRUE(dialogs.openMessages.isEmpty());

        // A quit or a close that comes another way is refused with a beep.
        root->quit();
        EXPECT_FALSE(root->windowShouldClose());
        // The two refusals give one beep each, hence two more than before. Counting from the value
        // taken before the loop above also shows that the disabled commands refused silently.
        EXPECT_EQ(beeps(), before + 2);
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(documents().openDocumentCount(), 1);

        // Nor do the document buttons close or add a document.
        app::DocumentButtonsBar *buttons = root->mainWindow().documentButtons();
        // Index 0 is the one open document. The bar's signals do not pass through the menu
        // actions, so they need a refusal of their own.
        Q_EMIT buttons->closeRequested(0);
        Q_EMIT buttons->addRequested();
        EXPECT_EQ(documents().openDocumentCount(), 1);
        EXPECT_FALSE(documents().splashShown());

        // A file handed over meanwhile waits for the run to end.
        root->openFiles({waiting});
        EXPECT_EQ(root->filesWaitingToOpen(), QStringList{waiting});
        EXPECT_EQ(documents().openDocumentCount(), 1);
    };
    ASSERT_TRUE(run().startExportingButtonAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run().isOutputInProgress(); }, 20000));
    EXPECT_TRUE(asked);

    // Two documents: the one that was exported and the one that waited. It opens from the event
    // loop after the run, so the count is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return documents().openDocumentCount() == 2; }));
    EXPECT_TRUE(root->filesWaitingToOpen().isEmpty());
    EXPECT_TRUE(enabled(MenuTag::Quit));
}

// Both documents are modified, so each needs an answer before the quit may go on. The units
// preference serves as the marker: its new value must be absent from the file after a cancelled
// quit and present after a completed one.
TEST_F(Shell, QuittingClosesLastToFirstAndWritesThePreferencesOnlyWhenAllClosed)
{
    newDocument();
    markCurrentModified();
    newDocument();
    markCurrentModified();
    root->model().globals().getPreferencesValue().insert(pref::unitsType, 3);
    const auto storedUnits = [&] {
        // A second UserDefaults reads the file itself. The running program already holds the value
        // 3 in memory, so asking its model would not show whether anything was written.
        platform::UserDefaults stored(defaultsPath());
        return stored.value(model::keys::area::preferences).toMap().value(pref::unitsType);
    };

    // Cancel at the first question (the last document): nothing closes, nothing is written.
    dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::Cancel);
    root->quit();
    EXPECT_EQ(quits, 0);
    // One question, although two documents are modified: the cancel ends the round before the
    // other one is asked about.
    EXPECT_EQ(dialogs.saveChangesMessages.size(), 1);
    EXPECT_EQ(documents().openDocumentCount(), 2);
    EXPECT_NE(storedUnits(), QVariant(3));

    // The cancelled quit closed nothing, so both questions come again and both need an answer in
    // the queue.
    dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
    dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
    root->quit();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(documents().openDocumentCount(), 0);
    EXPECT_EQ(storedUnits(), QVariant(3));
}

// The close button takes two presses here. With a document open the window closes that document
// and refuses to close itself; with none left, the same call is accepted and runs the quit action
// once.
TEST_F(Shell, ClosingTheWindowClosesTheDocumentFirstAndQuitsWithoutOne)
{
    app::MainWindow &window = root->mainWindow();
    window.show();
    newDocument();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(documents().openDocumentCount(), 0);
    EXPECT_EQ(quits, 0);

    EXPECT_TRUE(window.close());
    EXPECT_EQ(quits, 1);
}

// The program's own quit in the application's event loop, with the export window open
// after a run and a settings popover dragged off: the first quit stops at the document the
// user keeps, and the window shows that document; the next one ends the loop. A quit that
// leaves the loop running is cut short and fails. Which window the application asks to
// close first varies from one set of windows to the next, so each round makes a new one.
TEST_F(Shell, QuittingWithTheExportWindowOpenEndsTheProgramOnceEveryDocumentIsSettled)
{
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false); // as the program has it
    // The setting belongs to the whole application and would reach the tests that follow. The
    // guard puts it back even when a failed ASSERT leaves the test early.
    const auto restore =
        qScopeGuard([quitOnLastWindow] { QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow); });
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        start();
        // Replaces the counting action that start() has just set, because this test needs the quit
        // to end the event loop.
        root->setQuitAction([] { QCoreApplication::quit(); });
        // The fake dialogs outlive the restart, so the questions of the last round would be added
        // to the count of three checked below.
        dialogs.saveChangesMessages.clear();
        app::MainWindow &window = root->mainWindow();
        window.show();
        // Runs 1, 2, 3, 4, 5 and then 1 again, so neighbouring rounds always differ. The defaults
        // file is kept between rounds, and a value left from the last one therefore cannot pass
        // for this round's.
        const int units = 1 + round % 5; // another value than the last round wrote
        root->model().globals().getPreferencesValue().insert(pref::destFolderPath, out);
        root->model().globals().getPreferencesValue().insert(pref::unitsType, units);
        ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({1, 0, true}));
        markCurrentModified();
        // The document with three pages is made last. It is the one the export window shows, and
        // the first that a quit asks about; the page count, 3 before and 1 after, tells which
        // document is on show.
        ASSERT_TRUE(documents().createNewAppDocumentSplashScreen({3, 0, true}));
        markCurrentModified();

        app::ExportSheet &sheet = root->exportSheet();
        ASSERT_TRUE(menu().run(MenuTag::Export));
        ASSERT_TRUE(sheet.isVisible());
        ASSERT_EQ(sheet.fromPagePopUp()->count(), 3);
        sheet.startButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run().isOutputInProgress(); }, 20000));
        ASSERT_FALSE(QDir(out).isEmpty());
        controls::Popover *detached = root->captionSettings().popover(settings::CaptionGroup::TextFormats);
        // The popover has to be open before it can be dragged off, and detach() stands for the
        // dragging. As a window of its own it is one more that the quit has to close.
        root->captionSettings().togglePopover(settings::CaptionGroup::TextFormats);
        detached->detach();
        ASSERT_TRUE(detached->isDetached());

        bool cancelled = false;
        // The timer fires once the loop started below is running, so the quit happens inside it as
        // in the real program. A failed ASSERT in here just leaves the callback: cancelled may
        // then stay false, and the guard of runUntilQuit() ends the loop.
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(enabled(MenuTag::Quit));
            // The answers are taken in order: the document with three pages is closed unsaved,
            // then the cancel keeps the one with a single page.
            dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
            dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::Cancel);
            menu().actionForTag(MenuTag::Quit)->trigger();
            ASSERT_EQ(documents().openDocumentCount(), 1);
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(sheet.fromPagePopUp()->count(), 1) << "the window shows the closed document's pages";
            EXPECT_TRUE(enabled(MenuTag::Quit));
            cancelled = true;

            dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
            menu().actionForTag(MenuTag::Quit)->trigger();
        });
        const int status = runUntilQuit();
        EXPECT_TRUE(cancelled);
        ASSERT_EQ(status, 0) << "the program went on running";
        // Two questions from the cancelled quit and one from the next, which asks about the
        // remaining document alone.
        EXPECT_EQ(dialogs.saveChangesMessages.size(), 3);
        EXPECT_EQ(documents().openDocumentCount(), 0);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_FALSE(detached->isVisible());
        platform::UserDefaults stored(defaultsPath());
        EXPECT_EQ(stored.value(model::keys::area::preferences).toMap().value(pref::unitsType), QVariant(units));
    }
}

// Ctrl+Q reaches the quit gate from every window of the program that no dialog blocks, as
// the File menu's Quit does; a dialog over the main window keeps it, as it disables Quit.
TEST_F(Shell, ControlQQuitsFromEveryWindowThatNoDialogBlocks)
{
    const struct
    {
        const char *window;
        // Opens the window and returns it. It is called after start() has made the case's own
        // program, so it goes through the fixture and must not hold on to anything of an earlier
        // root.
        std::function<QWidget *()> open;
        // How many quits Ctrl+Q must cause: 1 where it reaches the gate, 0 where a dialog keeps
        // it.
        int quits;
    } cases[] = {
        {"main window", [this] { return &root->mainWindow(); }, 1},
        {"export window",
         [this] {
             menu().run(MenuTag::Export);
             return &root->exportSheet();
         },
         1},
        {"About",
         [this] {
             menu().run(MenuTag::About);
             return root->mainWindow().findChild<QWidget *>(QStringLiteral("aboutWindow"));
         },
         1},
        {"detached popover",
         [this] {
             root->captionSettings().togglePopover(settings::CaptionGroup::TextFormats);
             controls::Popover *popover = root->captionSettings().popover(settings::CaptionGroup::TextFormats);
             popover->detach();
             return popover;
         },
         1},
        {"preferences",
         [this] {
             menu().run(MenuTag::Preferences);
             return &root->preferencesSheet();
         },
         0},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.window);
        start();
        // start() does not touch the counter, so a quit of the case before would still be in it.
        quits = 0;
        root->mainWindow().show();
        newDocument();
        QWidget *window = each.open();
        // The About window is looked up by its object name, which gives null when there is none;
        // the pointer is tested before it is used.
        ASSERT_TRUE(window && window->isVisible());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quits, each.quits);
        // The document is unmodified, so a quit closes it without a question: 1 - 1 leaves none.
        // With the preferences open, 1 - 0 leaves it in place.
        EXPECT_EQ(documents().openDocumentCount(), 1 - each.quits);
    }
}

// Three popovers are followed while two documents close one after the other. Closing the first
// must leave them as they are, closing the last must take them all away, and a new document must
// be able to open them again.
TEST_F(Shell, TheSettingsPopoversCloseWithTheLastDocument)
{
    app::MainWindow &window = root->mainWindow();
    window.show();
    newDocument();
    newDocument();
    settings::CaptionSettingsPanel &captions = root->captionSettings();
    settings::LayoutSettingsPanel &layout = root->layoutSettings();
    // These calls toggle, so the helper opens the popovers only if they are closed when it starts.
    // Its second use, at the end of the test, depends on the last close having shut them.
    const auto openPopovers = [&] {
        captions.togglePopover(settings::CaptionGroup::TextFormats);
        captions.popover(settings::CaptionGroup::TextFormats)->detach();
        window.generalSettingsButton()->click();
        layout.togglePopover(settings::LayoutGroup::Margins);
    };
    // The order is the caption's text formats, the layout's margins, the output format. The third
    // is false at first because openPopovers() does not touch it.
    const auto shown = [&] {
        return QList<bool>{captions.popover(settings::CaptionGroup::TextFormats)->isShown(),
                           layout.popover(settings::LayoutGroup::Margins)->isShown(),
                           root->outputSettings().outputFormatPopover()->isShown()};
    };
    openPopovers();
    ASSERT_TRUE(captions.popover(settings::CaptionGroup::TextFormats)->isDetached());
    ASSERT_EQ(shown(), (QList<bool>{true, true, false}));

    // Another document stays: the popovers go on, showing its values.
    ASSERT_TRUE(menu().run(MenuTag::Close));
    EXPECT_EQ(shown(), (QList<bool>{true, true, false}));

    // With the last one the controls go, detached ones too.
    root->outputSettings().toggleOutputFormatPopover();
    ASSERT_TRUE(root->outputSettings().outputFormatPopover()->isShown());
    ASSERT_TRUE(menu().run(MenuTag::Close));
    ASSERT_EQ(documents().openDocumentCount(), 0);
    EXPECT_EQ(shown(), (QList<bool>{false, false, false}));

    // A new document opens them as before.
    newDocument();
    openPopovers();
    EXPECT_EQ(shown(), (QList<bool>{true, true, false}));
}

// Two launches are played. In the first, a good file takes the place of the splash; in the second,
// an unreadable one raises an alert and the splash comes after all.
TEST_F(Shell, FilesGivenAtLaunchOpenAndNoSplashFollows)
{
    const QString path = writeDocument(QStringLiteral("sheet.vldoc"));
    // The file was made by the fixture's first program. A new start gives a launch with no
    // document open, which then meets the file on disk.
    start();
    root->mainWindow().show();
    root->finishStartup();
    // The file is handed over before the event loop turns. The splash waits for that loop, so the
    // document is there first and the splash has no reason to show.
    root->openFiles({path});
    // A splash put off to the loop would appear during these passes. The second pass picks up what
    // the first one may have posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(documents().openDocumentCount(), 1);
    EXPECT_FALSE(documents().splashShown());
    EXPECT_EQ(root->mainWindow().documentButtons()->state().titles, QStringList{QStringLiteral("sheet.vldoc")});
    EXPECT_TRUE(root->mainWindow().windowTitle().startsWith(QStringLiteral("sheet")));

    // A file that is no document gets its alert; the splash still follows a launch
    // that opened nothing.
    const QString bad = dir.filePath(QStringLiteral("bad.vldoc"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a document");
    file.close();
    start();
    root->finishStartup();
    root->openFiles({bad});
    // The fake outlives the restart, so its count covers both launches: the good file raised no
    // alert and the bad one raised exactly one.
    EXPECT_EQ(user.count(vellora::testing::FakeUserInteraction::Kind::ModalAlert), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return documents().splashShown(); }));
}

// The alert runs an event loop of its own, and that same loop could bring up the splash. The test
// looks at the screen while the alert stands and expects the splash only after the alert has been
// answered.
TEST_F(Shell, AnUnreadableFileAtLaunchShowsItsAlertFirstAndTheSplashAfterIt)
{
    const QString bad = dir.filePath(QStringLiteral("bad.vldoc"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a document");
    // Closing the file puts its text on disk before the program reads it.
    file.close();
    // The program's own alerts, each in its own event loop, as at a real launch.
    root.reset();
    // Built by hand because start() always passes the fake interaction. With null in that place a
    // real message box comes up, which the test then answers.
    root = std::make_unique<app::CompositionRoot>(std::make_unique<platform::UserDefaults>(defaultsPath()),
                                                  dir.filePath(QStringLiteral("data")),
                                                  app::PortOverrides{nullptr, &dialogs, nullptr, &question, &opener});
    root->mainWindow().show();
    root->finishStartup();
    // Starts as true, so a handler that never ran fails the check below instead of passing it.
    bool splashOverAlert = true;
    driveDialog<QMessageBox>(
        [&](QMessageBox &box) {
            // Waiting with the alert open lets its loop turn for 50 ms, time enough for a splash
            // that was merely queued to show itself.
            QTest::qWait(50);
            splashOverAlert = documents().splashShown() || QApplication::activeModalWidget() != &box;
            // Pressing the button ends the alert's loop, and with that openFiles() can return.
            box.buttons().first()->click();
        },
        [&] { root->openFiles({bad}); });
    EXPECT_FALSE(splashOverAlert);
    EXPECT_TRUE(QTest::qWaitFor([&] { return documents().splashShown(); }));

    // Once the sheet is cancelled nothing is left to block the commands.
    documents().closeSplashWindowButtonAction();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
    for (int tag : {int(MenuTag::Open), int(MenuTag::New), int(MenuTag::Preferences)})
        EXPECT_TRUE(enabled(tag)) << tag;
}

// The new-document sheet blocks the window, yet a file from outside must not wait behind it: the
// sheet goes, the document opens and no blocking window stays.
TEST_F(Shell, AFileHandedOverWhileTheNewDocumentSheetShowsOpensInItsPlace)
{
    const QString path = writeDocument(QStringLiteral("handed.vldoc"));
    root->mainWindow().show();
    root->finishStartup();
    // Both are needed. The model may already count the splash as shown while its sheet is not yet
    // the modal window, and the hand-over is to meet the finished state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return documents().splashShown() && QApplication::activeModalWidget(); }));

    root->openFiles({path});
    EXPECT_TRUE(QTest::qWaitFor([&] { return documents().openDocumentCount() == 1; }));
    EXPECT_FALSE(documents().splashShown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(root->filesWaitingToOpen().isEmpty());
}

// Showing the window records its size in the preferences, and a later resize keeps the record up
// to date. The size shares that map with settings that count as changes to a document, so the last
// check makes sure that resizing alone does not mark one as modified.
TEST_F(Shell, TheWindowTakesItsSizeOnceAndRecordsItWithoutChangingTheDocument)
{
    app::MainWindow &window = root->mainWindow();
    QVariantMap &preferences = root->model().globals().getPreferencesValue();
    EXPECT_FALSE(preferences.value(pref::isFreshInstall).toBool());
    window.show();
    EXPECT_EQ(preferences.value(pref::windowWidth), QVariant(window.width()));
    EXPECT_EQ(preferences.value(pref::windowHeight), QVariant(window.height()));

    newDocument();
    window.resize(window.width() - 20, window.height() - 20);
    EXPECT_EQ(preferences.value(pref::windowWidth), QVariant(window.width()));
    EXPECT_FALSE(root->model().globals().settingsChanged());
}

// Help > About: a window wide enough for its whole title in the title bar, beside the
// bar's icon and buttons, and for its text.
TEST_F(Shell, AboutShowsItsWholeTitleAndText)
{
    root->mainWindow().show();
    const QString title = QStringLiteral("About Vellora Pro");
    QSize size;
    QStringList texts;
    bool textsFit = true;
    QTimer look; // the window may run modally
    // The timer is started before the command, because a modal About window would keep run() from
    // returning. It looks every 10 ms, measures the window once it is visible, closes it and stops
    // itself; a stopped timer is thus the sign that the window was found.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowTitle() != title)
                continue;
            size = top->size();
            for (QLabel *label : top->findChildren<QLabel *>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                texts << label->text();
                // One label smaller than its size hint makes the result false for good, since
                // later labels are joined to it with "and".
                textsFit = textsFit && label->width() >= label->sizeHint().width()
                           && label->height() >= label->sizeHint().height();
            }
            top->close();
            look.stop();
        }
    });
    look.start(10);
    ASSERT_TRUE(menu().run(MenuTag::About));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !look.isActive(); }));

    EXPECT_EQ(texts, QStringList{QStringLiteral("Vellora Pro %1").arg(QCoreApplication::applicationVersion())});
    EXPECT_TRUE(textsFit);
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // At least the icon and three buttons of a line's height each beside the title.
    EXPECT_GE(size.width(), metrics.horizontalAdvance(title) + 4 * metrics.height())
        << size.width() << " × " << size.height();
}

// A real channel listens under a private name while other launches hand it files. The test goes
// through a cancelled quit, a quit that meets a file already taken, and a quit that succeeds, and
// checks after each whether the channel still listens.
TEST_F(Shell, QuittingTakesNoLaterLaunchesAndOpensThoseTakenBeforeOrOnceCancelled)
{
    const QString name = dir.filePath(QStringLiteral("instance"));
    app::InstanceChannel channel(name);
    // The name lies in the temporary folder, so no running program answers to it. False means that
    // nothing was handed over and this channel has become the listener.
    ASSERT_FALSE(channel.handOffOrListen({}));
    QObject::connect(&channel, &app::InstanceChannel::launchRequested, &channel,
                     [this](const QStringList &paths) { root->openFiles(paths); });
    root->setInstanceChannel(&channel);
    // The channel is local while the root belongs to the fixture and outlives it. The guard is
    // declared later than the channel and so runs before it is destroyed, leaving the root without
    // a dangling pointer.
    const auto detach = qScopeGuard([this] { root->setInstanceChannel(nullptr); });
    // A later launch of the program, whose channel answers from a thread of its own.
    const auto launch = [&name](const QString &path) {
        bool taken = false;
        // Joining blocks this thread, so its event loop does not turn and the paths are not opened
        // yet when launch() returns. The result is read after the join, when the other thread has
        // finished with it.
        std::thread later([&] { taken = app::InstanceChannel(name).handOffOrListen({path}); });
        later.join();
        return taken;
    };
    // Connects and hands over nothing, so asking does not count as a launch that brings files.
    const auto listening = [&name] {
        QLocalSocket probe;
        probe.connectToServer(name);
        return probe.waitForConnected(1000);
    };
    const QString cancelled = writeDocument(QStringLiteral("cancelled.vldoc"));
    const QString early = writeDocument(QStringLiteral("early.vldoc"));
    newDocument();
    markCurrentModified();

    // While the save question is up nobody listens: a launch finds no instance. Cancel
    // keeps the program, which takes launches again.
    std::optional<bool> listeningWhileAsked;
    dialogs.whileAskingSaveChanges = [&] { listeningWhileAsked = listening(); };
    dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::Cancel);
    menu().actionForTag(MenuTag::Quit)->trigger();
    EXPECT_EQ(listeningWhileAsked, std::optional<bool>(false));
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(launch(cancelled));
    // The document made above and the one handed over. It opens from the event loop, so the count
    // is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return documents().openDocumentCount() == 2; }));

    // Taken while the program was busy, and not yet opened when the quit begins: the
    // document opens, and the quit gives way to it without a question.
    ASSERT_TRUE(launch(early));
    const qsizetype questions = dialogs.saveChangesMessages.size();
    menu().actionForTag(MenuTag::Quit)->trigger();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(documents().openDocumentCount(), 3);
    // The modified document would have brought a question. An unchanged count shows that the quit
    // gave way before it came to ask.
    EXPECT_EQ(dialogs.saveChangesMessages.size(), questions);
    EXPECT_TRUE(listening());

    // Quitting: from the question on, no launch is taken again.
    dialogs.whileAskingSaveChanges = {};
    // One answer is enough for three open documents, because the two that came from files are
    // unmodified and close without a question.
    dialogs.saveChangesAnswers.enqueue(model::SaveChangesAnswer::DontSave);
    menu().actionForTag(MenuTag::Quit)->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(listening());
}

} // namespace
