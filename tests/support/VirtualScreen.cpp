/*
 * Starts a virtual X server and watches and drives its screen over an xcb connection, for tests
 * that run a real program. startXvfb returns the display name that an XConnection is opened on;
 * ok() has to hold before the other calls, as root() reads the server's setup unchecked. The
 * queries wait for the server's reply, free it and turn a missing one into an empty, zero or false
 * result. Input takes two routes: sendKey delivers events to one window, while the XTEST functions
 * act as the real pointer and keyboard.
 */
#include "support/VirtualScreen.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <cstring>

#ifdef VELLORA_HAVE_XCB_XTEST
#include <xcb/xtest.h>
#endif

namespace vellora::testing {

// Holds only a reference, so the process object must outlive the guard: declare it first. The wait
// after the kill, at most 5 seconds, lets the process end before its QProcess is destroyed.
ProcessGuard::~ProcessGuard()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so it runs at least once even with 0
    // milliseconds, and once more after the last pause. The call can therefore overrun its limit
    // by about one pause, plus the time the condition takes.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

QByteArray startXvfb(QProcess &server, const QString &xvfb, const QSize &screen, QString *error)
{
    // Xvfb writes the number of the display it took to the descriptor given.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    const QDeadlineTimer deadline(60000);
    // The number may arrive in pieces, and only the newline shows that it is whole: "1" followed
    // by "2\n" must give ":12", not ":1". The loop also ends when the server exits or 60 seconds
    // have passed.
    while (!number.contains('\n') && !deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        if (server.waitForReadyRead(500))
            number += server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        *error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server.readAllStandardError());
        return {};
    }
    return ':' + number.trimmed();
}

bool addPrivateFolders(QProcessEnvironment &environment, const QString &home)
{
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = QDir(home).filePath(QString::fromLatin1(variable));
        // Stops at the first folder that fails, with the variables before it already inserted, so
        // after false the environment is only partly set.
        if (!QDir().mkpath(folder)
            || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        environment.insert(QString::fromLatin1(variable), folder);
    }
    return true;
}

void addProgramLeakSuppressions(QProcessEnvironment &environment)
{
    // Replaces an LSAN_OPTIONS value already in the environment instead of adding to it. The path
    // is joined from string literals at compile time.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" VELLORA_FIXTURES_DIR "/../app/smoke-lsan.supp"));
}

#ifdef VELLORA_HAVE_XCB

// xcb_connect returns an object even when it fails and keeps the error inside it, which is why
// ok() exists and the destructor can disconnect without a check.
XConnection::XConnection(const QByteArray &display) : m_connection(xcb_connect(display.constData(), nullptr)) {}

XConnection::~XConnection()
{
    xcb_disconnect(m_connection);
}

bool XConnection::ok() const
{
    return !xcb_connection_has_error(m_connection);
}

xcb_atom_t XConnection::atom(const char *name)
{
    // The 0 asks the server to create an atom it does not know yet, so XCB_ATOM_NONE comes back
    // only when the request fails. Nothing is cached: each call is a round trip.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

xcb_window_t XConnection::root()
{
    // Takes the first screen, the one that startXvfb sets up as screen 0.
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

QList<quint32> XConnection::values(xcb_window_t window, const char *property, xcb_atom_t type)
{
    // The length limit counts 32-bit units, so at most 4096 values are read and a longer property
    // is cut.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(property), type, 0, 4096), nullptr);
    QList<quint32> list;
    // A property that is not set has format 0 and gives an empty list. The value length is in
    // bytes, so 16 bytes are 4 values.
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        list = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return list;
}

QString XConnection::title(xcb_window_t window)
{
    // 1024 units of 32 bits limit the title to 4096 bytes of UTF-8.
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

bool XConnection::viewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped parent does not count.
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return shown;
}

QList<xcb_window_t> XConnection::clients()
{
    return values(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
}

bool XConnection::managerRuns()
{
    // Takes the presence of this root property, which EWMH window managers set, as the sign that
    // one is running.
    return !values(root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

xcb_window_t XConnection::findWindow(const QString &titleStart)
{
    // Looks only at direct children of the root, from the bottom of the stack up, so the lowest
    // match wins. A window that a manager has moved into a frame of its own is no longer such a
    // child; clients() is the way to reach it.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr);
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

QRect XConnection::frameOnScreen(xcb_window_t window)
{
    const QList<quint32> extents = values(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr);
    QRect frame;
    if (extents.size() == 4 && geometry && origin) {
        // The extents come as left, right, top, bottom, not in the order adjusted() takes. A
        // 400x300 client at 100,100 with extents 4, 4, 24, 4 gives a 408x328 frame at 96,76.
        const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        frame = client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    }
    free(geometry);
    free(origin);
    return frame;
}

// Needs no frame extents, so unlike frameOnScreen it also works without a window manager.
QRect XConnection::areaOnScreen(xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr);
    QRect area;
    if (geometry && origin)
        area = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    free(geometry);
    free(origin);
    return area;
}

namespace {

bool near(QRgb pixel, const QColor &colour, int slack)
{
    // The limit is exclusive: a slack of 24 accepts a difference of 23 in each channel, and a
    // slack of 0 matches nothing. The top byte of the pixel is ignored.
    return std::abs(qRed(pixel) - colour.red()) < slack && std::abs(qGreen(pixel) - colour.green()) < slack
           && std::abs(qBlue(pixel) - colour.blue()) < slack;
}

} // namespace

bool XConnection::forEachScreenPixel(const std::function<void(int x, int y, QRgb pixel)> &visit)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    xcb_get_image_reply_t *image =
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr);
    // A 24-bit TrueColor screen hands 32-bit pixels, blue in the lowest byte.
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    // The length check keeps the index below inside the data: a 1280x1024 screen needs 5242880
    // bytes. If it fails, `visit` is never called, so callers see either the whole screen or
    // nothing.
    const bool read = image && image->depth == 24 && xcb_get_image_data_length(image) >= width * height * 4;
    if (read) {
        const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                visit(x, y, pixels[qsizetype(y) * width + x]);
    }
    free(image);
    return read;
}

QList<int> XConnection::countColours(const QList<QColor> &colours, int slack)
{
    QList<int> counts(colours.size(), 0);
    // A pixel near several of the colours counts for each of them. Counts keep the order of
    // `colours`; zeros mean that the screen was read and the colour not found, unlike the empty
    // list.
    const bool read = forEachScreenPixel([&](int, int, QRgb pixel) {
        for (qsizetype c = 0; c < colours.size(); ++c)
            if (near(pixel, colours[c], slack))
                ++counts[c];
    });
    return read ? counts : QList<int>();
}

QRect XConnection::colourBounds(const QColor &colour, int slack)
{
    QRect bounds;
    // The result is not looked at, so a screen that cannot be read gives the same empty rectangle
    // as a missing colour.
    forEachScreenPixel([&](int x, int y, QRgb pixel) {
        if (near(pixel, colour, slack))
            bounds |= QRect(x, y, 1, 1);
    });
    return bounds;
}

xcb_keycode_t XConnection::keycodeOf(xcb_keysym_t symbol)
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Both ends of the keycode range are included: 8 to 255 are 248 codes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t code = 0;
    if (mapping) {
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        // The table is flat, with a fixed number of symbols per key. With 7 per key and a lowest
        // code of 8, index 30 belongs to code 8 + 30 / 7 = 12. Which of the key's symbols matched
        // is lost, so callers have to supply Shift themselves; 0, never a valid keycode, means not
        // found.
        for (int i = 0; i < count * mapping->keysyms_per_keycode && !code; ++i) {
            if (symbols[i] == symbol)
                code = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
        }
    }
    free(mapping);
    return code;
}

void XConnection::sendKey(xcb_window_t window, xcb_keysym_t symbol, uint16_t modifiers)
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
        // Modifiers are only stated in the event; no modifier key is pressed on the server.
        event.state = modifiers;
        event.same_screen = 1;
        // Without propagation the event goes to the clients that selected this kind of event on
        // the window itself, and not to its ancestors.
        xcb_send_event(m_connection, 0, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
    // Sends the buffered events without waiting for the server or the program to handle them.
    xcb_flush(m_connection);
}

#ifdef VELLORA_HAVE_XCB_XTEST

void XConnection::movePointer(const QPoint &point)
{
    // The 0 after the event type makes the coordinates absolute. The server handles a connection's
    // requests in order, so the focus reply fetched next, itself unused, proves that the motion
    // has been processed.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(point.x()),
                        int16_t(point.y()), 0);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); // done before going on
}

// The server keeps the button down until this is called with false, so a drag is true,
// movePointer, then false.
void XConnection::setButtonDown(bool down)
{
    xcb_test_fake_input(m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); // done before going on
}

void XConnection::click(const QPoint &point)
{
    movePointer(point);
    // The pauses run this process's event loop and give the program time to notice the pointer
    // before the press, and the press before the release.
    QTest::qWait(100);
    setButtonDown(true);
    QTest::qWait(50);
    setButtonDown(false);
}

void XConnection::typeKey(xcb_keysym_t symbol, const QList<xcb_keysym_t> &held)
{
    const auto fake = [this](uint8_t type, xcb_keysym_t key) {
        xcb_test_fake_input(m_connection, type, keycodeOf(key), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    // Held keys go down in list order and come up in reverse, around the one key typed. A symbol
    // found only with Shift needs the Shift key in `held`, because keycodeOf gives just the
    // physical key.
    for (const xcb_keysym_t key : held)
        fake(XCB_KEY_PRESS, key);
    fake(XCB_KEY_PRESS, symbol);
    fake(XCB_KEY_RELEASE, symbol);
    for (auto key = held.crbegin(); key != held.crend(); ++key)
        fake(XCB_KEY_RELEASE, *key);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); // done before going on
}

#endif

#endif

} // namespace vellora::testing
