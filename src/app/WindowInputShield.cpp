/*
 * Swallows user input for one window through an event filter on the whole application. Between
 * engage() and release(), both harmless to repeat, eventFilter() passes on everything but the
 * listed input events, asks isShielded() about the receiving widget and consumes what is meant for
 * the shielded window. A mouse press there also raises the front window.
 */
#include "app/WindowInputShield.h"

#include <QApplication>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenuBar>

namespace vellora::app {

WindowInputShield::WindowInputShield(QWidget &shielded, QWidget &front, QObject *parent)
    : QObject(parent), m_shielded(&shielded), m_front(&front)
{
}

WindowInputShield::~WindowInputShield()
{
    release();
}

void WindowInputShield::engage()
{
    if (m_engaged || !qApp)
        return;
    m_engaged = true;
    qApp->installEventFilter(this);
}

void WindowInputShield::release()
{
    if (!m_engaged)
        return;
    m_engaged = false;
    // The application object may already be gone when the destructor gets here.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WindowInputShield::isShielded(const QWidget &widget) const
{
    // Dialogs and popups are windows of their own, so their widgets fail this comparison and keep
    // their input.
    if (!m_shielded || widget.window() != m_shielded)
        return false;
    if (const auto *main = qobject_cast<const QMainWindow *>(m_shielded.data())) {
        const QWidget *menuBar = main->menuWidget();
        if (menuBar && (&widget == menuBar || menuBar->isAncestorOf(&widget)))
            return false;
    }
    return true;
}

bool WindowInputShield::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter also sees events for objects that are not widgets; the static_cast
    // below relies on this test.
    if (!m_engaged || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    if (!isShielded(*static_cast<QWidget *>(watched)))
        return false;
    // Consuming the event does not refuse the drag; ignoring it tells the source that nothing was
    // taken.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        static_cast<QDropEvent *>(event)->ignore();
    if (event->type() == QEvent::MouseButtonPress && m_front && m_front->isVisible()) {
        m_front->raise();
        m_front->activateWindow();
    }
    return true;
}

} // namespace vellora::app
