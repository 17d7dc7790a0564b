// The real program on a 1366 × 768 screen under a window manager, as a new user starts it:
// with a document its whole window, frame included, lies on the screen; with an
// unreadable document its alert shows alone, the new-document sheet follows once the
// alert is answered, and afterwards nothing keeps the shortcuts from working. Skipped
// where no X server or window manager can start. Every wait is bounded.
#include "model/DocumentFile.h"
#include "model/ModelRoot.h"
#include "platform/UserDefaults.h"
#include "support/FakeAddPagesSheet.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#ifdef VELLORA_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace vellora;

namespace {

#ifdef VELLORA_HAVE_XCB

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// Ends a process it started, whatever happens to the test.
struct ProcessGuard
{
    QProcess &process;
    ~ProcessGuard()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// What the test asks of the X server: the windows the window manager manages, their
// titles, where they and their frames are, and keys sent to them.
class Screen
{
public:
    explicit Screen(const QByteArray &display) : m_connection(xcb_connect(display.constData(), nullptr)) {}
    ~Screen() { xcb_disconnect(m_connection); }
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    bool ok() const { return !xcb_connection_has_error(m_connection); }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    // The 32-bit values of a property.
    QList<quint32> values(xcb_window_t window, const char *property, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(property), type, 0, 4096), nullptr);
        QList<quint32> list;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            list = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return list;
    }

    // The windows the window manager manages, oldest first; empty before it runs.
    QList<xcb_window_t> clients() { return values(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW); }
    bool managerRuns() { return !values(root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty(); }

    QString title(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
            nullptr);
        QString text;
        if (reply)
            text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        free(reply);
        return text;
    }

    // The window with its frame on the screen; empty while the manager has not framed it.
    QRect frameOnScreen(xcb_window_t window)
    {
        const QList<quint32> extents = values(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr);
        QRect frame;
        if (extents.size() == 4 && geometry && origin) {
            const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            frame = client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        }
        free(geometry);
        free(origin);
        return frame;
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t symbol)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t code = 0;
        if (mapping) {
            const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int i = 0; i < count * mapping->keysyms_per_keycode && !code; ++i) {
                if (symbols[i] == symbol)
                    code = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
            }
        }
        free(mapping);
        return code;
    }

    // A key press and release sent to the window, with the modifiers held.
    void sendKey(xcb_window_t window, xcb_keysym_t symbol, uint16_t modifiers = 0)
    {
        const xcb_keycode_t code = keycodeOf(symbol);
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = code;
            event.time = XCB_CURRENT_TIME;
            event.root = root();
            event.event = window;
            event.child = XCB_NONE;
            event.event_x = 20;
            event.event_y = 20;
            event.state = modifiers;
            event.same_screen = 1;
            xcb_send_event(m_connection, 0, window,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
};

constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kLetterO = 0x6f;

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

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
        // Xvfb picks a free display and writes its number to the descriptor given.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        const QDeadlineTimer serverDeadline(10000);
        while (!number.contains('\n') && !serverDeadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            GTEST_SKIP() << "Xvfb did not start";
        m_display = ':' + number.trimmed();
        m_screen = std::make_unique<Screen>(m_display);
        if (!m_screen->ok())
            GTEST_SKIP() << "no connection to the X server";

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_home.filePath(QString::fromLatin1(variable));
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            m_environment.insert(QString::fromLatin1(variable), folder);
        }
        m_manager.setProcessEnvironment(m_environment);
        m_manager.start(manager, {});
        if (!waitFor([this] { return m_screen->managerRuns(); }, 10000))
            GTEST_SKIP() << "the window manager did not start";
    }

    void launch(const QStringList &arguments)
    {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=" VELLORA_FIXTURES_DIR "/../app/smoke-lsan.supp"));
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(VELLORA_EXECUTABLE), arguments);
        ASSERT_TRUE(m_program.waitForStarted(10000));
    }
    bool running() const { return m_program.state() == QProcess::Running; }

    Screen &screen() { return *m_screen; }
    QString file(const QString &name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
    QProcess m_server;
    ProcessGuard m_serverGuard{m_server};
    QProcess m_manager;
    ProcessGuard m_managerGuard{m_manager};
    QProcess m_program;
    ProcessGuard m_programGuard{m_program};
    QByteArray m_display;
    std::unique_ptr<Screen> m_screen;
    QProcessEnvironment m_environment;
};

#endif

} // namespace

#ifdef VELLORA_HAVE_XCB

TEST_F(ScreenLaunch, TheWholeWindowOfADocumentLiesOnTheScreen)
{
    // A document as the program writes it.
    const QString document = file(QStringLiteral("fits.vldoc"));
    {
        vellora::testing::FakeUserInteraction user;
        vellora::testing::FakeDocumentDialogs dialogs;
        vellora::testing::FakeAddPagesSheet addPages;
        model::ModelRoot model(std::make_unique<platform::UserDefaults>(file(QStringLiteral("maker.ini"))),
                               {&user, &dialogs, &addPages});
        ASSERT_TRUE(model.appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        QString error;
        ASSERT_TRUE(model::writeDocumentFile(document, model.appDocuments().dictionaryForEntireDocument(), &error));
    }
    launch({document});
    xcb_window_t window = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            for (xcb_window_t client : screen().clients())
                if (screen().title(client).startsWith(QStringLiteral("fits")))
                    window = client;
            return window != 0 || !running();
        },
        30000));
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

#endif
