#include "controls/PopoverDecorations.h"

#include <QLineF>

namespace vellora::controls {

void PopoverDecorations::mouseDown(const QPointF &point)
{
    m_mouseDownPoint = point;
    m_closeHiddenForDrag = false;
    m_mouseIsDown = true;
}

void PopoverDecorations::mouseDragged(const QPointF &point)
{
    if (m_closeHiddenForDrag || QLineF(m_mouseDownPoint, point).length() <= kDragDistance)
        return;
    m_closeButtonVisible = false;
    m_closeHiddenForDrag = true;
}

void PopoverDecorations::mouseUp()
{
    m_mouseIsDown = false;
}

void PopoverDecorations::afterMouseUp()
{
    if (!m_detached)
        m_closeHiddenForDrag = false;
    update();
}

bool PopoverDecorations::shouldDetach()
{
    m_closeHiddenForDrag = true;
    m_closeButtonVisible = false;
    return true;
}

void PopoverDecorations::didDetach()
{
    m_detached = true;
    update();
}

void PopoverDecorations::didClose()
{
    m_detached = false;
    m_mouseIsDown = false;
    m_closeHiddenForDrag = false;
    update();
}

void PopoverDecorations::update()
{
    // The move icon goes with the detach itself: the window's title bar moves it now.
    m_dragIconVisible = !m_detached;
    // Mid-drag the close button stays hidden until the release settles.
    m_closeButtonVisible = !m_detached && !(m_mouseIsDown && m_closeHiddenForDrag);
}

} // namespace vellora::controls
