// The real program on a 1366 × 768 screen under a window manager, as a new user starts it:
// with a document its whole window, frame included, lies on the screen; with an
// unreadable document its alert shows alone, the new-document sheet follows once the
// alert is answered, and afterwards nothing keeps the shortcuts from working. Skipped
// only where Xvfb or the window manager is not installed. Every wait is bounded.
#include "app/CompositionRoot.h"
#include "app/MainWindow.h"
#include "controls/HoverButton.h"
#include "controls/Popover.h"
#include "model/DocumentFile.h"
#include "model/ModelRoot.h"
#include "model/Schema.h"
#include "model/keys/AreaNames.h"
#include "platform/UserDefaults.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/FakeAddPagesSheet.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeExistingFileQuestion.h"
#include "support/FakeUserInteraction.h"
#include "support/RecordingFileOpener.h"
#include "support/VirtualScreen.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::testing;

namespace {

#ifdef VELLORA_HAVE_XCB

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kLetterO = 0x6f;
constexpr xcb_keysym_t kLetterS = 0x73;
constexpr xcb_keysym_t kLetterW = 0x77;

// An X server of the size above with a window manager on it, and the program started on
// it with the arguments given, in private folders of its own.
class ScreenLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || manager.isEmpty())
            GTEST_SKIP() << "no Xvfb or no window manager";
        QString error;
        m_display = startXvfb(m_server, xvfb, QSize(kScreenWidth, kScreenHeight), &error);
        ASSERT_FALSE(m_display.isEmpty()) << error.toStdString();
        m_screen = std::make_unique<XConnection>(m_display);
        ASSERT_TRUE(m_screen->ok()) << "no connection to the X server on " << m_display.toStdString();

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        ASSERT_TRUE(addPrivateFolders(m_environment, m_home.path()));
        m_manager.setProcessEnvironment(m_environment);
        m_manager.start(manager, {});
        ASSERT_TRUE(waitFor([this] { return m_screen->managerRuns(); }, 30000)) << "the window manager did not start";
    }

    void launch(const QStringList &arguments)
    {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        addProgramLeakSuppressions(environment);
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(VELLORA_EXECUTABLE), arguments);
        ASSERT_TRUE(m_program.waitForStarted(10000));
    }
    bool running() const { return m_program.state() == QProcess::Running; }
    // Ends the program at once, as the test's guard would.
    void endProgram()
    {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    QProcess::ExitStatus exitStatus() const { return m_program.exitStatus(); }
    int exitCode() const { return m_program.exitCode(); }

    XConnection &screen() { return *m_screen; }
    QString file(const QString &name) const { return m_home.filePath(name); }

    // A document of one page as the program writes it.
    void writeDocument(const QString &path)
    {
        vellora::testing::FakeUserInteraction user;
        vellora::testing::FakeDocumentDialogs dialogs;
        vellora::testing::FakeAddPagesSheet addPages;
        model::ModelRoot model(std::make_unique<platform::UserDefaults>(file(QStringLiteral("maker.ini"))),
                               {&user, &dialogs, &addPages});
        ASSERT_TRUE(model.appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        QString error;
        ASSERT_TRUE(model::writeDocumentFile(path, model.appDocuments().dictionaryForEntireDocument(), &error));
    }
    // The window of the program titled after the document; 0 when none came.
    xcb_window_t documentWindow(const QString &titleStart)
    {
        xcb_window_t window = 0;
        waitFor(
            [&] {
                for (xcb_window_t client : screen().clients())
                    if (screen().title(client).startsWith(titleStart))
                        window = client;
                return window != 0 || !running();
            },
            30000);
        return window;
    }

private:
    QTemporaryDir m_home;
    QProcess m_server;
    ProcessGuard m_serverGuard{m_server};
    QProcess m_manager;
    ProcessGuard m_managerGuard{m_manager};
    QProcess m_program;
    ProcessGuard m_programGuard{m_program};
    QByteArray m_display;
    std::unique_ptr<XConnection> m_screen;
    QProcessEnvironment m_environment;
};

#endif

} // namespace

#ifdef VELLORA_HAVE_XCB

TEST_F(ScreenLaunch, TheWholeWindowOfADocumentLiesOnTheScreen)
{
    const QString document = file(QStringLiteral("fits.vldoc"));
    ASSERT_NO_FATAL_FAILURE(writeDocument(document));
    launch({document});
    const xcb_window_t window = documentWindow(QStringLiteral("fits"));
    ASSERT_NE(window, 0u) << "no window titled after the document";

    // Once the window manager has framed it and the program has fitted it, it stays put.
    const QRect screenArea(0, 0, kScreenWidth, kScreenHeight);
    QRect frame;
    const bool fits = waitFor(
        [&] {
            frame = screen().frameOnScreen(window);
            return !frame.isEmpty() && screenArea.contains(frame);
        },
        10000);
    EXPECT_TRUE(fits) << "the window with its frame at " << frame.x() << ", " << frame.y() << ", " << frame.width()
                      << " × " << frame.height() << " is not within the screen";
    QTest::qWait(2500);
    frame = screen().frameOnScreen(window);
    EXPECT_TRUE(screenArea.contains(frame))
        << "later at " << frame.x() << ", " << frame.y() << ", " << frame.width() << " × " << frame.height();
    // And it keeps a useful size: the minimum where the screen allows it.
    EXPECT_GE(frame.width(), 1157);
    EXPECT_GE(frame.height(), 696);
}

TEST_F(ScreenLaunch, AnUnreadableDocumentShowsItsAlertAloneThenTheNewDocumentSheet)
{
    const QString bad = file(QStringLiteral("unreadable.vldoc"));
    QFile written(bad);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("not a document");
    written.close();
    launch({bad});

    // The main window and the alert, nothing over the alert.
    QList<xcb_window_t> clients;
    ASSERT_TRUE(waitFor(
        [&] {
            clients = screen().clients();
            return clients.size() >= 2 || !running();
        },
        30000));
    ASSERT_EQ(clients.size(), 2);
    const xcb_window_t mainWindow = clients.first();
    const xcb_window_t alert = clients.last();
    QTest::qWait(1500);
    EXPECT_EQ(screen().clients(), clients) << "a window showed over the alert";

    // Answered, the alert goes and the new-document sheet comes.
    screen().sendKey(alert, kReturn);
    xcb_window_t splash = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const QList<xcb_window_t> now = screen().clients();
            splash = now.size() == 2 && !now.contains(alert) ? now.last() : 0;
            return splash != 0;
        },
        10000));
    ASSERT_NE(splash, 0u);
    EXPECT_EQ(screen().title(splash), QStringLiteral("New Document"));

    // Cancelled, it leaves the window alone, and Ctrl+O opens the chooser.
    screen().sendKey(splash, kEscape);
    ASSERT_TRUE(waitFor([&] { return screen().clients() == QList<xcb_window_t>{mainWindow}; }, 10000));
    const auto chooserShown = [&] { return screen().clients().size() == 2; };
    EXPECT_TRUE(waitFor(
        [&] {
            screen().sendKey(mainWindow, kLetterO, XCB_MOD_MASK_CONTROL);
            return waitFor(chooserShown, 1000);
        },
        10000))
        << "Ctrl+O opened nothing";
}

// The Print button beside Export, drawn in colours of the test's own (a fill inside a
// border) so that the screen shows where it is: with a document all of it, border and
// all, lies on the screen within the window; without one it is gone.
TEST_F(ScreenLaunch, ThePrintButtonShowsWholeBesideExportWhileADocumentIsOpen)
{
    const QString document = file(QStringLiteral("prints.vldoc"));
    ASSERT_NO_FATAL_FAILURE(writeDocument(document));
    const QColor fill(0x00, 0xff, 0x00);
    const QColor border(0xff, 0x00, 0xff);
    const QString styleSheet = file(QStringLiteral("print-button.qss"));
    QFile sheet(styleSheet);
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write(QStringLiteral("QPushButton#printButton { background: %1; border: 3px solid %2; }")
                    .arg(fill.name(), border.name())
                    .toUtf8());
    sheet.close();
    launch({QStringLiteral("-stylesheet"), styleSheet, document});
    const xcb_window_t window = documentWindow(QStringLiteral("prints"));
    ASSERT_NE(window, 0u) << "no window titled after the document";

    const QRect screenArea(0, 0, kScreenWidth, kScreenHeight);
    QRect frame;
    QRect inside;
    QRect outline;
    const bool whole = waitFor(
        [&] {
            frame = screen().frameOnScreen(window);
            inside = screen().colourBounds(fill, 8);
            outline = screen().colourBounds(border, 8);
            // The border shows on every side of the fill: nothing of the button is cut off.
            return !inside.isEmpty() && screenArea.contains(frame) && frame.contains(outline)
                   && outline.left() < inside.left() && outline.right() > inside.right() && outline.top() < inside.top()
                   && outline.bottom() > inside.bottom();
        },
        15000);
    EXPECT_TRUE(whole) << "the button's fill at " << inside.x() << ", " << inside.y() << ", " << inside.width() << " × "
                       << inside.height() << ", its border at " << outline.x() << ", " << outline.y() << ", "
                       << outline.width() << " × " << outline.height() << ", the window at " << frame.x() << ", "
                       << frame.y() << ", " << frame.width() << " × " << frame.height();
    EXPECT_GE(inside.width(), 40);
    EXPECT_GE(inside.height(), 12);

    // Ctrl+W closes the document, and the button goes with it.
    screen().sendKey(window, kLetterW, XCB_MOD_MASK_CONTROL);
    EXPECT_TRUE(waitFor([&] { return screen().colourBounds(fill, 8).isEmpty(); }, 10000))
        << "the Print button stays without a document";
    EXPECT_TRUE(screen().colourBounds(border, 8).isEmpty());
}

#endif

#ifdef VELLORA_HAVE_XCB_XTEST

namespace {

// Where things lie in the program's window, learnt from the same window built here at the
// same size (window coordinates): the group button that opens a popover, the plain surface
// of the popover that a drag takes, and controls of the popover once it is detached.
struct PopoverPlaces
{
    QRect button;
    QPoint surface;
    QList<QPoint> controls;
};

// A control, and where in it to click once it is laid out.
using ControlPoint = std::pair<QWidget *, std::function<QPoint(const QWidget *)>>;

PopoverPlaces placesOf(QWidget *window, QAbstractButton *button, controls::Popover *popover,
                       const QList<ControlPoint> &controls)
{
    PopoverPlaces places;
    places.button = QRect(button->mapTo(window, QPoint(0, 0)), button->size());
    button->click();
    QCoreApplication::processEvents();
    // Its own surface: the margin above its title, beside the title's free end. Once it is
    // detached and moved along, the window manager's title bar lies there under the pointer.
    for (QLabel *label : popover->findChildren<QLabel *>())
        if (label->text() == popover->windowTitle())
            places.surface = QPoint(label->mapTo(popover, QPoint(label->width() - 12, 0)).x(), 5);
    popover->detach();
    popover->layout()->activate();
    QCoreApplication::processEvents();
    for (const auto &[control, point] : controls)
        places.controls.append(control->mapTo(popover, point(control)));
    popover->close();
    return places;
}

// The popovers the tests work: text formats with its Bottom and Top segments, the layout
// popover with its rows field's step up, and the tab that shows the layout settings.
struct SettingsPlaces
{
    PopoverPlaces textFormats;
    PopoverPlaces grid;
    QPoint layoutTab;
};

// A value of the document as the program saved it last.
QVariant savedValue(const QString &path, const QString &area, const QString &key)
{
    const model::DocumentReadResult read = model::readDocumentFile(path);
    return read.ok() ? read.document->value(area).toMap().value(key) : QVariant();
}

const QString kTextFormats = QStringLiteral("Text Formats");
const QString kLayout = QStringLiteral("Layout");

} // namespace

// The program on a document, with its popovers worked by the real pointer and keyboard.
class ScreenLaunchPopovers : public ScreenLaunch
{
protected:
    // Starts the program on a document of one page, its caption settings shown, and learns
    // where things lie in its window.
    void start(const QString &name)
    {
        m_document = file(name + QStringLiteral(".vldoc"));
        ASSERT_NO_FATAL_FAILURE(writeDocument(m_document));
        launch({m_document});
        m_mainWindow = documentWindow(name);
        ASSERT_NE(m_mainWindow, 0u) << "no window titled after the document";
        ASSERT_TRUE(waitFor([&] { return !screen().frameOnScreen(m_mainWindow).isEmpty(); }, 10000));
        QTest::qWait(1500); // settled where it fits
        m_area = screen().areaOnScreen(m_mainWindow);

        // The same window here.
        vellora::testing::FakeUserInteraction user;
        vellora::testing::FakeDocumentDialogs dialogs;
        vellora::testing::FakeExistingFileQuestion question;
        vellora::testing::RecordingFileOpener opener;
        app::CompositionRoot probe(std::make_unique<platform::UserDefaults>(file(QStringLiteral("probe.ini"))),
                                   file(QStringLiteral("probe")),
                                   app::PortOverrides{&user, &dialogs, nullptr, &question, &opener});
        ASSERT_TRUE(probe.model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        app::MainWindow &window = probe.mainWindow();
        window.show();
        QTest::qWait(2200); // done fitting itself to this screen
        window.setMinimumSize(0, 0);
        window.resize(m_area.size());
        QCoreApplication::processEvents();

        settings::CaptionSettingsPanel &captions = probe.captionSettings();
        QTest::qWait(200);
        QWidget *vertical = captions.popover(settings::CaptionGroup::TextFormats)
                                ->findChild<QWidget *>(QStringLiteral("textVertJustSegmentedControl"));
        ASSERT_TRUE(vertical);
        const auto centre = [](const QWidget *control) { return control->rect().center(); };
        QList<ControlPoint> segments; // Bottom, then Top
        for (const QString &text : {QStringLiteral("Bottom"), QStringLiteral("Top")})
            for (QAbstractButton *segment : vertical->findChildren<QAbstractButton *>())
                if (segment->text() == text)
                    segments.append({segment, centre});
        ASSERT_EQ(segments.size(), 2);
        m_places.textFormats = placesOf(&window, captions.groupButton(settings::CaptionGroup::TextFormats),
                                        captions.popover(settings::CaptionGroup::TextFormats), segments);

        m_places.layoutTab =
            window.generalSettingsButton()->mapTo(&window, window.generalSettingsButton()->rect().center());
        window.generalSettingsButton()->click();
        QCoreApplication::processEvents();
        settings::LayoutSettingsPanel &layout = probe.layoutSettings();
        QWidget *rows = layout.popover(settings::LayoutGroup::Layout)
                            ->findChild<QWidget *>(QStringLiteral("numberOfRowsTextField"));
        ASSERT_TRUE(rows);
        m_places.grid = placesOf(&window, layout.groupButton(settings::LayoutGroup::Layout),
                                 layout.popover(settings::LayoutGroup::Layout),
                                 {{rows, [](const QWidget *field) { // its step up
                                       return QPoint(field->width() - 7, field->height() / 4);
                                   }}});
    }

    xcb_window_t shownTitled(const QString &title)
    {
        xcb_window_t found = 0;
        for (xcb_window_t client : screen().clients())
            if (screen().title(client) == title && screen().viewable(client))
                found = client;
        return found;
    }
    QPoint onScreen(const QPoint &inWindow) const { return m_area.topLeft() + inWindow; }

    // Opens the popover with its group button; its window, 0 when it did not open.
    xcb_window_t open(const PopoverPlaces &places, const QString &title)
    {
        screen().click(onScreen(places.button.center()));
        xcb_window_t popover = 0;
        waitFor([&] { return (popover = shownTitled(title)) != 0; }, 10000);
        QTest::qWait(500);
        return popover;
    }
    // Drags the surface of the open popover at `attached` about 220 pixels away and lets go;
    // the area of the window it became, empty when it was not dragged off.
    QRect dragOff(const PopoverPlaces &places, const QString &title, const QRect &attached)
    {
        const QPoint start = attached.topLeft() + places.surface;
        screen().movePointer(start);
        QTest::qWait(100);
        screen().setButtonDown(true);
        QTest::qWait(100);
        for (int step = 1; step <= 11; ++step) {
            screen().movePointer(start + QPoint(-20, -13) * step);
            QTest::qWait(15);
        }
        screen().setButtonDown(false);
        QTest::qWait(1000);
        const xcb_window_t detached = shownTitled(title);
        const QRect detachedArea = detached ? screen().areaOnScreen(detached) : QRect();
        return detachedArea.topLeft() == attached.topLeft() ? QRect() : detachedArea;
    }
    // Closes the popover with its group button (a second press where the first was lost).
    void closeWithButton(const PopoverPlaces &places, const QString &title)
    {
        for (int press = 0; press < 2 && shownTitled(title); ++press) {
            screen().click(onScreen(places.button.center()));
            waitFor([&] { return shownTitled(title) == 0; }, 3000);
        }
        EXPECT_EQ(shownTitled(title), 0u) << title.toStdString() << " stayed open";
    }

    QString m_document;
    xcb_window_t m_mainWindow = 0;
    QRect m_area;
    SettingsPlaces m_places;
};

// A popover dragged off into a window of its own is a panel like any other: the first click
// in it after the drag is taken. Each try opens a popover with the real pointer, drags its
// surface away, clicks one control once, and saves the document to read what the click did;
// then the group button closes the detached popover.
TEST_F(ScreenLaunchPopovers, TheFirstClickInADetachedPopoverIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("panels")));
    // Opens, drags off, clicks the control; says whether the click did what `done` looks for.
    const auto tryOnce = [&](const PopoverPlaces &places, const QString &title, const QPoint &control,
                             const std::function<bool()> &done) {
        const xcb_window_t popover = open(places, title);
        if (!popover) {
            ADD_FAILURE() << title.toStdString() << " did not open";
            return false;
        }
        const QRect detached = dragOff(places, title, screen().areaOnScreen(popover));
        if (detached.isEmpty()) {
            ADD_FAILURE() << title.toStdString() << " was not dragged off";
            return false;
        }
        screen().click(detached.topLeft() + control);
        QTest::qWait(300);
        screen().sendKey(m_mainWindow, kLetterS, XCB_MOD_MASK_CONTROL);
        const bool taken = waitFor(done, 5000);
        closeWithButton(places, title);
        return taken;
    };

    const QString verticalKey = model::schema::captions::textVertJustification.name();
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Bottom, or Top where it is Bottom already: a click that changes something.
        const bool bottom = savedValue(m_document, model::keys::area::captions, verticalKey).toInt() != 2;
        const int wanted = bottom ? 2 : 0;
        EXPECT_TRUE(tryOnce(
            m_places.textFormats, kTextFormats, m_places.textFormats.controls[bottom ? 0 : 1],
            [&] { return savedValue(m_document, model::keys::area::captions, verticalKey) == QVariant(wanted); }))
            << "try " << attempt << ": the first click in the detached text formats went nowhere";
    }

    screen().click(onScreen(m_places.layoutTab));
    QTest::qWait(500);
    const QString rowsKey = model::schema::document::rowCount.name();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int before = savedValue(m_document, model::keys::area::document, rowsKey).toInt();
        EXPECT_TRUE(
            tryOnce(m_places.grid, kLayout, m_places.grid.controls[0],
                    [&] { return savedValue(m_document, model::keys::area::document, rowsKey).toInt() == before + 1; }))
            << "try " << attempt << ": the first click in the detached layout popover went nowhere";
    }
}

// A popover dragged off into a window of its own has the keyboard, as a window of its own
// does: Esc on the real keyboard closes it. Every opening, after any number of such
// closings, lies against its group button.
TEST_F(ScreenLaunchPopovers, ADetachedPopoverTakesTheKeyboardAndOpensAgainAgainstItsButton)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("keys")));
    constexpr int kDetachings = 5;
    const auto work = [&](const PopoverPlaces &places, const QString &title) {
        const QRect button(onScreen(places.button.topLeft()), places.button.size());
        for (int opening = 0; opening <= kDetachings; ++opening) {
            const xcb_window_t popover = open(places, title);
            ASSERT_NE(popover, 0u) << title.toStdString() << " did not open";
            const QRect attached = screen().areaOnScreen(popover);
            const QPoint against =
                controls::popoverPosition(button, attached.size(), QRect(0, 0, kScreenWidth, kScreenHeight));
            EXPECT_EQ(attached.topLeft(), against)
                << title.toStdString() << " opening " << opening << " lies at " << attached.x() << ", " << attached.y()
                << ", against its button at " << against.x() << ", " << against.y();
            if (opening == kDetachings) {
                closeWithButton(places, title);
                break;
            }
            ASSERT_FALSE(dragOff(places, title, attached).isEmpty()) << title.toStdString() << " was not dragged off";
            screen().typeKey(kEscape);
            EXPECT_TRUE(waitFor([&] { return shownTitled(title) == 0; }, 3000))
                << "Esc left the detached " << title.toStdString() << " open, opening " << opening;
            closeWithButton(places, title);
        }
    };
    ASSERT_NO_FATAL_FAILURE(work(m_places.textFormats, kTextFormats));
    screen().click(onScreen(m_places.layoutTab));
    QTest::qWait(500);
    ASSERT_NO_FATAL_FAILURE(work(m_places.grid, kLayout));
}

// The real keyboard quits the program on a document without changes: Ctrl+Q with the
// export window open and no export under way, and Quit chosen by its letter in the File
// menu that Alt+F or F10 opens.
TEST_F(ScreenLaunch, TheKeyboardQuitsWithTheExportWindowOpenAndThroughTheFileMenu)
{
    constexpr xcb_keysym_t kAlt = 0xffe9;
    constexpr xcb_keysym_t kControl = 0xffe3;
    constexpr xcb_keysym_t kF10 = 0xffc7;
    constexpr xcb_keysym_t kLetterE = 0x65;
    constexpr xcb_keysym_t kLetterF = 0x66;
    constexpr xcb_keysym_t kLetterQ = 0x71;
    const QString document = file(QStringLiteral("keys.vldoc"));
    ASSERT_NO_FATAL_FAILURE(writeDocument(document));
    const auto shownWindow = [&](const QString &title) {
        for (xcb_window_t client : screen().clients())
            if (screen().title(client) == title && screen().viewable(client))
                return client;
        return xcb_window_t(0);
    };

    const struct
    {
        const char *way;
        bool exportWindow;
        std::function<void()> quit;
    } ways[] = {
        {"Ctrl+Q in the export window", true, [&] { screen().typeKey(kLetterQ, {kControl}); }},
        {"Alt+F, Q", false,
         [&] {
             screen().typeKey(kLetterF, {kAlt});
             QTest::qWait(300);
             screen().typeKey(kLetterQ);
         }},
        {"F10, Q", false,
         [&] {
             screen().typeKey(kF10);
             QTest::qWait(300);
             screen().typeKey(kLetterQ);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        launch({document});
        const xcb_window_t window = documentWindow(QStringLiteral("keys"));
        ASSERT_NE(window, 0u) << "no window titled after the document";
        QTest::qWait(1500); // shown, framed and given the keyboard
        if (way.exportWindow) {
            // Sent again until it lands: the window may not take keys yet when first seen.
            for (int press = 0; press < 5 && !shownWindow(QStringLiteral("Export")); ++press) {
                screen().sendKey(window, kLetterE, XCB_MOD_MASK_CONTROL);
                waitFor([&] { return shownWindow(QStringLiteral("Export")) != 0; }, 3000);
            }
            ASSERT_NE(shownWindow(QStringLiteral("Export")), 0u) << "the export window did not open";
            QTest::qWait(1000); // given the keyboard
        }
        way.quit();
        EXPECT_TRUE(waitFor([&] { return !running(); }, 10000)) << "the program did not quit";
        if (running()) {
            endProgram();
            continue;
        }
        EXPECT_EQ(exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(exitCode(), 0);
    }
}

#elif defined(VELLORA_HAVE_XCB)

TEST_F(ScreenLaunch, TheFirstClickInADetachedPopoverIsTaken)
{
    GTEST_SKIP() << "built without the XTest library, so the pointer cannot be worked";
}

#endif
