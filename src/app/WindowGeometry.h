#pragma once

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

// Only the normal geometry is kept: not a maximized, full-screen or minimized one.
bool recordsWindowSize(Qt::WindowStates states);

} // namespace vellora::app
