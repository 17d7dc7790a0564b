#pragma once

#include <QPoint>
#include <QtGlobal>

class QWheelEvent;

namespace vellora::workspace {

// Which way a wheel event turns the pages.
enum class WheelTurn { None, Previous, Next };

// What sent the wheel event: a mouse wheel, or a touchpad that sends no scroll phases
// (as on X11), whose swipes only time can tell apart.
enum class WheelSource { Wheel, Touchpad };

// Decides when the scroll wheel turns a page.
//
// The event's scroll phase decides: a plain wheel event (no phase) turns one page, so
// quick notches turn a page each; a gesture (begin, updates, end) turns one page, once
// its deltas have added up to kDecisiveDelta, and its later and momentum events turn
// nothing, so one swipe turns one page. A plain event of a fraction of a notch (a
// high-resolution wheel) adds up with the next ones until a whole notch has turned.
// Touchpads that send no phases cannot be told apart by their phases: for them a gesture
// is a run of events with no quiet interval of kQuietMs between them.
//
// An upward delta turns back, a downward one forward; an event that goes mostly sideways
// or not at all turns nothing.
//
// No widgets; the views feed it the events they receive.
class WheelPaging
{
public:
    static constexpr qint64 kQuietMs = 200;
    // A fifth of a wheel notch (120).
    static constexpr int kDecisiveDelta = 24;
    static constexpr int kNotch = 120;

    WheelTurn feed(QPoint angleDelta, Qt::ScrollPhase phase, qint64 timeMs, WheelSource source = WheelSource::Wheel);
    WheelTurn feed(const QWheelEvent &event);

private:
    WheelTurn feedNotch(QPoint angleDelta);
    WheelTurn feedGesture(QPoint angleDelta);
    void startGesture();

    bool m_started = false;
    bool m_spent = false;
    qint64 m_lastTimeMs = 0;
    QPoint m_sum;
    int m_partialNotch = 0;
};

} // namespace vellora::workspace
