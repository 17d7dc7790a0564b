/*
 * Works out how large the main window opens, how small it may become and where a framed window
 * fits on a screen. An invalid available area never limits a result.
 */
#include "app/WindowGeometry.h"

#include <algorithm>

namespace vellora::app {

QSize initialWindowSize(QSize stored, bool freshInstall, const QRect &available)
{
    // Raising to the minimum comes before the cut to the screen, so the screen wins: a stored
    // 800x600 becomes 1157x696, then 1024x696 on a 1024x700 area.
    QSize size =
        freshInstall ? QSize(int(available.width() * 0.95), available.height()) : stored.expandedTo(kMinimumWindowSize);
    if (available.isValid())
        size = size.boundedTo(available.size());
    return size;
}

QSize minimumWindowSize(const QRect &available)
{
    return available.isValid() ? kMinimumWindowSize.boundedTo(available.size()) : kMinimumWindowSize;
}

QRect fittedClientGeometry(const QRect &client, const QMargins &frame, const QRect &available)
{
    if (!available.isValid())
        return client;
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    const QSize size = client.size().boundedTo(room);
    const int frameWidth = size.width() + frame.left() + frame.right();
    const int frameHeight = size.height() + frame.top() + frame.bottom();
    // Clamps the frame's corner, not the client's. The inner max keeps the upper bound from
    // falling below the lower, which std::clamp forbids, when the margins alone exceed the area.
    const int x = std::clamp(client.x() - frame.left(), available.left(),
                             std::max(available.left(), available.left() + available.width() - frameWidth));
    const int y = std::clamp(client.y() - frame.top(), available.top(),
                             std::max(available.top(), available.top() + available.height() - frameHeight));
    return {QPoint(x + frame.left(), y + frame.top()), size};
}

bool recordsWindowSize(Qt::WindowStates states)
{
    return !(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

} // namespace vellora::app
