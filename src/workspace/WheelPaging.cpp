#include "workspace/WheelPaging.h"

#include <QWheelEvent>
#include <cstdlib>

namespace vellora::workspace {

void WheelPaging::startGesture()
{
    m_spent = false;
    m_sum = QPoint();
}

WheelTurn WheelPaging::feed(QPoint angleDelta, Qt::ScrollPhase phase, qint64 timeMs)
{
    switch (phase) {
    case Qt::ScrollMomentum:
        return WheelTurn::None;
    case Qt::ScrollEnd:
        m_started = false;
        return WheelTurn::None;
    case Qt::ScrollBegin:
        startGesture();
        m_started = true;
        break;
    case Qt::ScrollUpdate:
        if (!m_started) {
            // An update whose begin went elsewhere starts its own gesture.
            startGesture();
            m_started = true;
        }
        break;
    case Qt::NoScrollPhase:
        // Timestamps may wrap or go back; either way the last event is long past.
        if (!m_started || timeMs - m_lastTimeMs >= kQuietMs || timeMs < m_lastTimeMs) {
            startGesture();
            m_started = true;
        }
        m_lastTimeMs = timeMs;
        break;
    }
    if (m_spent)
        return WheelTurn::None;
    m_sum += angleDelta;
    const int x = std::abs(m_sum.x());
    const int y = std::abs(m_sum.y());
    if (std::max(x, y) < kDecisiveDelta)
        return WheelTurn::None;
    m_spent = true;
    if (x >= y)
        return WheelTurn::None;
    return m_sum.y() > 0 ? WheelTurn::Previous : WheelTurn::Next;
}

WheelTurn WheelPaging::feed(const QWheelEvent &event)
{
    return feed(event.angleDelta(), event.phase(), qint64(event.timestamp()));
}

} // namespace vellora::workspace
