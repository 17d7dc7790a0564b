#pragma once

#include <QPointF>

namespace vellora::controls {

// When a detachable popover shows its two decorations: the close button and the move
// icon. Both show while the popover is attached; a drag of more than 4 points hides the
// close button until the release settles; a detached popover (a window with its own
// title bar) hides both from the moment it detaches; closing it brings both back for
// the next opening.
//
// The popover calls the event functions and then shows what closeButtonVisible() and
// dragIconVisible() say. afterMouseUp() belongs to the next event-loop turn after the
// release, once a detach the release caused has happened. Pure: no widgets.
class PopoverDecorations
{
public:
    static constexpr double kDragDistance = 4;

    // Points of one coordinate space (the popover uses global ones: it moves while dragged).
    void mouseDown(const QPointF &point);
    void mouseDragged(const QPointF &point);
    void mouseUp();
    // When still attached the drag is over: the close button comes back.
    void afterMouseUp();
    // Always detachable; the close button hides at once.
    bool shouldDetach();
    void didDetach();
    void didClose();
    // Recomputes the visibility from the flags.
    void update();

    bool closeButtonVisible() const { return m_closeButtonVisible; }
    bool dragIconVisible() const { return m_dragIconVisible; }
    bool isDetached() const { return m_detached; }
    bool mouseIsDown() const { return m_mouseIsDown; }

private:
    bool m_detached = false;
    bool m_closeHiddenForDrag = false;
    bool m_mouseIsDown = false;
    QPointF m_mouseDownPoint;
    bool m_closeButtonVisible = true;
    bool m_dragIconVisible = true;
};

} // namespace vellora::controls
