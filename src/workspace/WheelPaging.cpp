/*
 * Turns a stream of wheel deltas into single page turns, keeping the state of a gesture between
 * calls. An event is routed by its phase, then by its source: gestures add up in one running sum
 * that is spent at its first decision, while fractions of a wheel notch add up in a separate
 * remainder. Events must arrive in order, since they are judged against what earlier ones left.
 */
#include "workspace/WheelPaging.h"

#include <QInputDevice>
#include <QWheelEvent>
#include <cstdlib>

namespace vellora::workspace {

namespace {

WheelTurn turnFor(QPoint delta)
{
    const int x = std::abs(delta.x());
    const int y = std::abs(delta.y());
    if (y == 0 || x >= y)
        return WheelTurn::None;
    return delta.y() > 0 ? WheelTurn::Previous : WheelTurn::Next;
}

} // namespace

void WheelPaging::startGesture()
{
    m_spent = false;
    m_sum = QPoint();
}

WheelTurn WheelPaging::feedNotch(QPoint angleDelta)
{
    const WheelTurn turn = turnFor(angleDelta);
    if (turn == WheelTurn::None)
        return turn;
    const int dy = angleDelta.y();
    if (std::abs(dy) >= kNotch) {
        m_partialNotch = 0;
        return turn;
    }
    // A fraction of a notch: the fractions in one direction add up to whole notches.
    if ((m_partialNotch > 0) != (dy > 0))
        m_partialNotch = 0;
    m_partialNotch += dy;
    if (std::abs(m_partialNotch) < kNotch)
        return WheelTurn::None;
    // What exceeds a notch is dropped: fractions of 50, 50 and 50 turn a page on the third, and
    // the extra 30 is not carried over.
    m_partialNotch = 0;
    return turn;
}

WheelTurn WheelPaging::feedGesture(QPoint angleDelta)
{
    if (m_spent)
        return WheelTurn::None;
    m_sum += angleDelta;
    if (std::max(std::abs(m_sum.x()), std::abs(m_sum.y())) < kDecisiveDelta)
        return WheelTurn::None;
    // Spent whatever the direction turns out to be, so a swipe that starts mostly sideways cannot
    // turn a page by bending down later.
    m_spent = true;
    return turnFor(m_sum);
}

WheelTurn WheelPaging::feed(QPoint angleDelta, Qt::ScrollPhase phase, qint64 timeMs, WheelSource source)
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
        return feedGesture(angleDelta);
    case Qt::ScrollUpdate:
        if (!m_started) {
            // An update whose begin went elsewhere starts its own gesture.
            startGesture();
            m_started = true;
        }
        return feedGesture(angleDelta);
    case Qt::NoScrollPhase:
        break;
    }
    if (source == WheelSource::Wheel) {
        // Makes the next touchpad event without a phase start afresh, however soon it follows.
        m_started = false;
        return feedNotch(angleDelta);
    }
    // Timestamps may wrap or go back; either way the last event is long past.
    if (!m_started || timeMs - m_lastTimeMs >= kQuietMs || timeMs < m_lastTimeMs) {
        startGesture();
        m_started = true;
    }
    // Updated even after the page has turned, so events 50 ms apart for a whole second stay one
    // gesture.
    m_lastTimeMs = timeMs;
    return feedGesture(angleDelta);
}

WheelTurn WheelPaging::feed(const QWheelEvent &event)
{
    const QPointingDevice *device = event.pointingDevice();
    const WheelSource source =
        device && device->type() == QInputDevice::DeviceType::TouchPad ? WheelSource::Touchpad : WheelSource::Wheel;
    return feed(event.angleDelta(), event.phase(), qint64(event.timestamp()), source);
}

} // namespace vellora::workspace
