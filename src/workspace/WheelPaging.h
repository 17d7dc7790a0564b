#pragma once

#include <QPoint>
#include <QtGlobal>

class QWheelEvent;

namespace vellora::workspace {

// Which way a wheel gesture turns the pages.
enum class WheelTurn { None, Previous, Next };

// Decides when the scroll wheel turns a page, one page per gesture.
//
// A gesture is either a phased one (begin, updates, end; momentum never counts) or, for
// the events without phases that mice and most Linux touchpads send, a run of events
// with no quiet interval of kQuietMs between them. Within a gesture the angle deltas add
// up until they pass kDecisiveDelta; then the gesture turns once: back when it went
// up, forward when it went down, and not at all when it went mostly sideways. The rest of
// the gesture turns nothing, so a touchpad swipe that sends dozens of small events still
// turns one page.
//
// No widgets; the views feed it the events they receive.
class WheelPaging
{
public:
    static constexpr qint64 kQuietMs = 200;
    // A fifth of a wheel notch (120).
    static constexpr int kDecisiveDelta = 24;

    WheelTurn feed(QPoint angleDelta, Qt::ScrollPhase phase, qint64 timeMs);
    WheelTurn feed(const QWheelEvent &event);

private:
    void startGesture();

    bool m_started = false;
    bool m_spent = false;
    qint64 m_lastTimeMs = 0;
    QPoint m_sum;
};

} // namespace vellora::workspace
