// The real program under a virtual X server: started with a document of solid-colour
// pictures on its command line, it shows that document with the pictures' colours on
// the screen and quits on Ctrl+Q, writing its preferences. Skipped only where Xvfb is
// not installed. Every wait is bounded, so it never hangs.
#include "model/DocumentFile.h"
#include "model/FileListEntry.h"
#include "model/ModelRoot.h"
#include "model/RecentDocuments.h"
#include "model/keys/AreaNames.h"
#include "model/keys/PicturesKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeAddPagesSheet.h"
#include "support/FakeDocumentDialogs.h"
#include "support/FakeUserInteraction.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#ifdef VELLORA_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace vellora;

namespace {

#ifdef VELLORA_HAVE_XCB

// Colours no part of the window's own frame or controls is drawn in.
const QList<QColor> kPictureColours{QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 50, 220),
                                    QColor(230, 200, 20)};

// A document as the program writes it, its first page holding a picture of each colour.
QString makeDocument(const QString &folder)
{
    vellora::testing::FakeUserInteraction user;
    vellora::testing::FakeDocumentDialogs dialogs;
    vellora::testing::FakeAddPagesSheet addPages;
    model::ModelRoot model(std::make_unique<platform::UserDefaults>(QDir(folder).filePath(QStringLiteral("maker.ini"))),
                           {&user, &dialogs, &addPages});
    if (!model.appDocuments().createNewAppDocumentSplashScreen({2, 0, true}))
        return {};
    QVariantList list;
    for (qsizetype i = 0; i < kPictureColours.size(); ++i) {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(kPictureColours[i]);
        const QString path = QDir(folder).filePath(QStringLiteral("colour-%1.png").arg(i + 1));
        if (!picture.save(path))
            return {};
        list.append(model::fileListEntry::create(path));
    }
    model.globals().setFolderFileListValue(list);
    model.globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    model.globals().pageModelFlags().autoAddPagesRequested = true;
    model.output().updatePageInfoArray();
    const QString path = QDir(folder).filePath(QStringLiteral("smoke.vldoc"));
    QString error;
    return model::writeDocumentFile(path, model.appDocuments().dictionaryForEntireDocument(), &error) ? path
                                                                                                      : QString();
}

class XConnection
{
public:
    explicit XConnection(const QByteArray &display) : m_connection(xcb_connect(display.constData(), nullptr)) {}
    ~XConnection() { xcb_disconnect(m_connection); }
    bool ok() const { return !xcb_connection_has_error(m_connection); }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return atom;
    }

    xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    QString title(xcb_window_t window)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        QString text;
        if (reply)
            text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        free(reply);
        return text;
    }

    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return shown;
    }

    // The shown top-level window whose title starts with the text; 0 when none.
    xcb_window_t findWindow(const QString &titleStart)
    {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr);
        xcb_window_t found = 0;
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
                if (viewable(children[i]) && title(children[i]).startsWith(titleStart))
                    found = children[i];
            }
        }
        free(tree);
        return found;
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

    // How many pixels of the screen lie near each colour; empty when the screen cannot
    // be read. (Reading the root window includes what every window on it shows.)
    QList<int> countColours(const QList<QColor> &colours, int slack = 24)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_get_image_reply_t *image =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                              screen->width_in_pixels, screen->height_in_pixels, ~0u),
                                nullptr);
        QList<int> counts;
        // A 24-bit TrueColor screen hands 32-bit pixels, blue in the lowest byte.
        if (image && image->depth == 24
            && xcb_get_image_data_length(image) >= int(screen->width_in_pixels) * screen->height_in_pixels * 4) {
            counts.fill(0, colours.size());
            const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image));
            const qsizetype total = qsizetype(screen->width_in_pixels) * screen->height_in_pixels;
            for (qsizetype p = 0; p < total; ++p) {
                const QRgb pixel = pixels[p];
                for (qsizetype c = 0; c < colours.size(); ++c) {
                    if (std::abs(qRed(pixel) - colours[c].red()) < slack
                        && std::abs(qGreen(pixel) - colours[c].green()) < slack
                        && std::abs(qBlue(pixel) - colours[c].blue()) < slack)
                        ++counts[c];
                }
            }
        }
        free(image);
        return counts;
    }

    // A key press and release with Ctrl held, sent to the window.
    void sendControlKey(xcb_window_t window, xcb_keycode_t code)
    {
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
            event.state = XCB_MOD_MASK_CONTROL;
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

#endif

TEST(Smoke, TheProgramShowsThePicturesOfTheDocumentItIsGivenAndQuitsOnControlQ)
{
    // Only a machine without Xvfb may skip: where it is installed, the program must show.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
#ifndef VELLORA_HAVE_XCB
    FAIL() << "Xvfb is installed, but the tests were built without xcb (libxcb1-dev)";
#else
    QProcess server;
    ProcessGuard serverGuard{server};
    // Xvfb picks a free display and writes its number to the descriptor given; on a
    // loaded machine that can take a while.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    const QDeadlineTimer serverDeadline(60000);
    while (!number.contains('\n') && !serverDeadline.hasExpired() && server.state() != QProcess::NotRunning) {
        if (server.waitForReadyRead(500))
            number += server.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb did not start: " << server.readAllStandardError().toStdString();
    const QByteArray display = ':' + number.trimmed();
    XConnection x(display);
    ASSERT_TRUE(x.ok()) << "no connection to the X server on " << display.toStdString();

    QTemporaryDir home;
    const QString document = makeDocument(home.path());
    ASSERT_FALSE(document.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Under LeakSanitizer, what the system's libraries keep is not the program's.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" VELLORA_FIXTURES_DIR "/../app/smoke-lsan.supp"));
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    QProcess program;
    ProcessGuard programGuard{program};
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELLORA_EXECUTABLE), {document});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The window's title names the document once it is open.
    xcb_window_t window = 0;
    const QDeadlineTimer shown(30000);
    while (!window && !shown.hasExpired() && program.state() == QProcess::Running) {
        window = x.findWindow(QStringLiteral("smoke"));
        if (!window)
            QTest::qWait(100);
    }
    ASSERT_NE(window, 0u) << "no window titled after the document";

    // Each picture shows in its frame once its thumbnail has arrived: a patch of its
    // colour, not a stray pixel.
    constexpr int kPatch = 200;
    QList<int> counts;
    const auto allShown = [&] {
        counts = x.countColours(kPictureColours);
        return !counts.isEmpty() && std::all_of(counts.begin(), counts.end(), [](int n) { return n >= kPatch; });
    };
    const QDeadlineTimer drawn(30000);
    while (!allShown() && !drawn.hasExpired() && program.state() == QProcess::Running)
        QTest::qWait(200);
    ASSERT_FALSE(counts.isEmpty()) << "the screen could not be read";
    for (qsizetype c = 0; c < kPictureColours.size(); ++c)
        EXPECT_GE(counts[c], kPatch) << "picture " << c + 1 << " (" << qPrintable(kPictureColours[c].name())
                                     << ") is not on the screen";

    const xcb_keycode_t q = x.keycodeOf(0x71); // XK_q
    ASSERT_NE(q, 0);
    // Sent again until it lands: the window may not be active yet when first seen.
    const QDeadlineTimer quitting(20000);
    while (program.state() == QProcess::Running && !quitting.hasExpired()) {
        x.sendControlKey(window, q);
        program.waitForFinished(1000);
    }
    ASSERT_EQ(program.state(), QProcess::NotRunning) << "the program did not quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // Quitting went through the gate: the preferences were written, and the document
    // was really opened (it is the newest recent document).
    platform::UserDefaults written(
        QDir(home.filePath(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Vellora/Vellora Pro.conf")));
    EXPECT_TRUE(written.contains(model::keys::area::preferences));
    const QStringList recent = model::recentDocuments::recentDocumentPaths(written);
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(QFileInfo(recent.first()).canonicalFilePath(), QFileInfo(document).canonicalFilePath());
#endif
}

} // namespace
