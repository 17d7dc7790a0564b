#include "app/WindowGeometry.h"

#include <algorithm>

namespace vellora::app {

QSize initialWindowSize(QSize stored, bool freshInstall, const QRect &available)
{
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

bool recordsWindowSize(Qt::WindowStates states)
{
    return !(states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

} // namespace vellora::app
