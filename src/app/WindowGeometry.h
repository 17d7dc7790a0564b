#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>

namespace vellora::app {

// The main window's smallest size.
inline constexpr QSize kMinimumWindowSize{1157, 696};

// The size the main window opens at: on a fresh install 95 % of the available width
// and the full available height; otherwise the stored size, raised to the minimum.
// Either way it never exceeds the available area of the screen.
QSize initialWindowSize(QSize stored, bool freshInstall, const QRect &available);

// The smallest size the window accepts on that screen: the minimum, where it fits.
QSize minimumWindowSize(const QRect &available);

// Where a window goes so that the whole of it, its frame included, lies on the screen's
// available area: `client` is the window without its frame and `frame` what the window
// manager adds around it. The size shrinks only where the area is smaller; the window
// then moves as little as needed. Answers the client geometry.
QRect fittedClientGeometry(const QRect &client, const QMargins &frame, const QRect &available);

// Only the normal geometry is kept: not a maximized, full-screen or minimized one.
bool recordsWindowSize(Qt::WindowStates states);

} // namespace vellora::app
