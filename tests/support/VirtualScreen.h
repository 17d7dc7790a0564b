#pragma once

// What the tests that start the real program share: a virtual X server, the program's
// private folders, bounded waits, and a connection that reads the screen and sends keys.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

#ifdef VELLORA_HAVE_XCB
#include <xcb/xcb.h>
#endif
#include <QPoint>

namespace vellora::testing {

// Ends a process it started, whatever happens to the test.
struct ProcessGuard
{
    QProcess &process;
    ~ProcessGuard();
};

// Runs the event loop until the condition holds; false when the time ran out first.
bool waitFor(const std::function<bool()> &condition, int milliseconds);

// Starts Xvfb with one screen of the size given and returns its display (":N"), or an
// empty one with the reason. Xvfb picks a free display; on a loaded machine it may take
// a while to say which, so the wait is long.
QByteArray startXvfb(QProcess &server, const QString &xvfb, const QSize &screen, QString *error);

// Points the program's XDG config, data, cache and runtime folders at folders of their
// own under `home`, made user-only, so that it never meets another instance.
bool addPrivateFolders(QProcessEnvironment &environment, const QString &home);

// Under LeakSanitizer, what the system's libraries keep in the program is not ours.
void addProgramLeakSuppressions(QProcessEnvironment &environment);

#ifdef VELLORA_HAVE_XCB

// The test's own connection to the X server: windows, titles, frames, the screen's
// pixels, and keys sent to a window.
class XConnection
{
public:
    explicit XConnection(const QByteArray &display);
    ~XConnection();
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool ok() const;
    xcb_atom_t atom(const char *name);
    xcb_window_t root();
    // The 32-bit values of a property.
    QList<quint32> values(xcb_window_t window, const char *property, xcb_atom_t type);
    QString title(xcb_window_t window);
    bool viewable(xcb_window_t window);

    // The windows the window manager manages, oldest first; empty before it runs.
    QList<xcb_window_t> clients();
    bool managerRuns();
    // The shown top-level window whose title starts with the text; 0 when none.
    xcb_window_t findWindow(const QString &titleStart);
    // The window with its frame on the screen; empty while the manager has not framed it.
    QRect frameOnScreen(xcb_window_t window);
    // The window's own area, without a frame, on the screen; empty when there is no such window.
    QRect areaOnScreen(xcb_window_t window);

    // How many pixels of the screen lie near each colour; empty when the screen cannot
    // be read. (Reading the root window includes what every window on it shows.)
    QList<int> countColours(const QList<QColor> &colours, int slack = 24);
    // The smallest rectangle holding every pixel of the screen near the colour; empty
    // when there is none.
    QRect colourBounds(const QColor &colour, int slack = 24);

    xcb_keycode_t keycodeOf(xcb_keysym_t symbol);
    // A key press and release sent to the window, with the modifiers held.
    void sendKey(xcb_window_t window, xcb_keysym_t symbol, uint16_t modifiers = 0);

#ifdef VELLORA_HAVE_XCB_XTEST
    // The real pointer, as the user works it: to a point of the screen, and its first
    // button down or up where it is.
    void movePointer(const QPoint &point);
    void setButtonDown(bool down);
    void click(const QPoint &point);
    // A key pressed and released on the real keyboard, with the keys of `held` (Alt_L,
    // Control_L …) down meanwhile: it goes to the window that has the keyboard, as the
    // user's would.
    void typeKey(xcb_keysym_t symbol, const QList<xcb_keysym_t> &held = {});
#endif

private:
    // Calls `visit` for each pixel of the screen; false when the screen cannot be read.
    bool forEachScreenPixel(const std::function<void(int x, int y, QRgb pixel)> &visit);

    xcb_connection_t *m_connection;
};

#endif

} // namespace vellora::testing
