#include "controls/Popover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace vellora::controls {

namespace {

constexpr int kGap = 2;
const char *const kKeepOpenProperty = "velloraKeepsPopoversOpen";
constexpr qreal kDetachDistance = 4;
const Qt::WindowFlags kPopoverFlags = Qt::Tool | Qt::FramelessWindowHint;
const Qt::WindowFlags kDetachedFlags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

int clampInto(int start, int length, int low, int high)
{
    // A popover larger than the screen keeps its top-left corner visible.
    return std::max(low, std::min(start, high - length + 1));
}

bool isPopupWindow(const QWidget *widget)
{
    return widget->window()->windowType() == Qt::Popup;
}

// Drops the sizes remembered below `root`: a layout whose widgets were shown, hidden,
// swapped or given another size policy while the window was closed keeps the sizes it
// had (in its items too) until something asks it again.
void forgetLayoutSizes(QWidget *root)
{
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        widget->updateGeometry();
        if (QLayout *layout = widget->layout())
            layout->invalidate();
    }
    if (QLayout *layout = root->layout())
        layout->invalidate();
}

} // namespace

QPoint popoverPosition(const QRect &anchor, const QSize &size, const QRect &available)
{
    const int centredX = anchor.left() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.top() + (anchor.height() - size.height()) / 2;
    const int below = anchor.bottom() + 1 + kGap;
    if (below + size.height() - 1 <= available.bottom()) {
        return {clampInto(centredX, size.width(), available.left(), available.right()), below};
    }
    const int right = anchor.right() + 1 + kGap;
    const int left = anchor.left() - kGap - size.width();
    const int besideY = clampInto(centredY, size.height(), available.top(), available.bottom());
    if (right + size.width() - 1 <= available.right()) {
        return {right, besideY};
    }
    if (left >= available.left()) {
        return {left, besideY};
    }
    const int above = anchor.top() - kGap - size.height();
    return {clampInto(centredX, size.width(), available.left(), available.right()), std::max(available.top(), above)};
}

QRect keptInside(const QRect &frame, const QRect &available)
{
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    return {clampInto(frame.left(), width, available.left(), available.right()),
            clampInto(frame.top(), height, available.top(), available.bottom()), width, height};
}

Popover::Popover(QWidget *parent) : QWidget(parent, kPopoverFlags)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    setAutoFillBackground(true);
}

Popover::~Popover()
{
    watchApplication(false);
}

void Popover::setContentWidget(QWidget *content)
{
    if (content == m_content) {
        return;
    }
    delete m_content;
    m_content = content;
    if (content) {
        layout()->addWidget(content);
    }
}

void Popover::showRelativeTo(QWidget *anchor)
{
    if (!anchor) {
        return;
    }
    m_anchor = anchor;
    m_decorationState.update();
    showDecorations();
    if (QWidget *host = anchor->window(); !parentWidget() || parentWidget()->window() != host) {
        setParent(host, windowFlags()); // stays above the anchor's window
    }
    fitToContent();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    {
        // Placed by its own area, not by move(): a widget keeps the last frame its window
        // manager gave it, so after being detached move() would add the title bar and edge.
        const QScopedValueRollback placing(m_placing, true);
        setGeometry(QRect(popoverPosition(anchorRect, size(), availableArea()), size()));
    }
    watchApplication(true);
    show();
    raise();
    activateWindow();
    keepOnScreen(); // showing may have grown it
}

QRect Popover::availableArea() const
{
    const QScreen *screen = m_anchor ? m_anchor->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
}

void Popover::fitToContent()
{
    forgetLayoutSizes(this);
    // The window's minimum size is the last content's until its layout runs again.
    if (QLayout *own = layout())
        own->activate();
    // Not adjustSize(): it cuts a window to two thirds of the screen.
    QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    const QMargins frame = frameMargins();
    wanted = wanted.boundedTo(availableArea().size().shrunkBy(frame));
    const QScopedValueRollback placing(m_placing, true);
    resize(wanted);
}

QMargins Popover::frameMargins() const
{
    // A detached popover has the window manager's title bar and edges around it. Until the
    // manager has framed it, its main window's frame is the best guess.
    QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (m_detached && margins.isNull() && parentWidget() && parentWidget()->window()->windowHandle())
        margins = parentWidget()->window()->windowHandle()->frameMargins();
    return margins;
}

void Popover::keepOnScreen()
{
    if (m_placing)
        return;
    const QScopedValueRollback placing(m_placing, true);
    const QMargins margins = frameMargins();
    const QRect frame = geometry().marginsAdded(margins);
    const QRect inside = keptInside(frame, availableArea());
    if (inside != frame)
        setGeometry(inside.marginsRemoved(margins));
}

void Popover::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The window manager frames a detached popover after it moved there, and moves it
    // itself when its title bar is dragged: the frame is known only afterwards.
    if (isVisible() && !m_placing && !m_reflagging)
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                keepOnScreen();
        });
}

void Popover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Content that grows while shown must not push the popover off the screen.
    if (isVisible() && !m_reflagging)
        keepOnScreen();
}

void Popover::toggle(QWidget *anchor)
{
    if (isShown()) {
        close();
    } else {
        showRelativeTo(anchor);
    }
}

void Popover::keepOpenFor(QWidget *window)
{
    if (window) {
        window->setProperty(kKeepOpenProperty, true);
    }
}

bool Popover::keepsOpen(const QWidget *window)
{
    return window && window->property(kKeepOpenProperty).toBool();
}

bool Popover::isOwnWidget(const QWidget *widget) const
{
    // Walks across window borders too: the list of a pop-up in the popover is a window of its own.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == this) {
            return true;
        }
    }
    return false;
}

bool Popover::pressKeepsOpen(const QWidget *target) const
{
    if (isOwnWidget(target) || (m_anchor && (target == m_anchor || m_anchor->isAncestorOf(target)))) {
        return true;
    }
    if (QApplication::activeModalWidget()) {
        return true; // an alert or a colour dialog in front
    }
    if (const auto *popover = qobject_cast<const Popover *>(target->window()); popover && popover->isDetached()) {
        return true; // a detached popover is a panel of its own: work in it keeps this one open
    }
    for (const QWidget *w = target; w; w = w->parentWidget()) {
        if (keepsOpen(w) || w->windowModality() != Qt::NonModal) {
            return true;
        }
    }
    return false;
}

bool Popover::eventFilter(QObject *watched, QEvent *event)
{
    if (!isVisible() || !watched->isWidgetType()) {
        return QWidget::eventFilter(watched, event);
    }
    const auto *target = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        if (!pressKeepsOpen(target)) {
            close();
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
               && isOwnWidget(target) && !isPopupWindow(target)) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Popover::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // A frameless window needs an edge of its own against what lies behind it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_reflagging || event->spontaneous()) {
        return; // a change of window flags, or the main window was minimised: still open
    }
    watchApplication(false);
    m_pressed = false;
    if (mouseGrabber() == this) {
        releaseMouse();
    }
    if (m_detached) {
        m_detached = false;
        setFlagsQuietly(kPopoverFlags);
    }
    m_decorationState.didClose();
    showDecorations();
    Q_EMIT closed();
}

void Popover::setFlagsQuietly(Qt::WindowFlags flags)
{
    // Qt hides a window whose flags change; that is no closing.
    m_reflagging = true;
    setWindowFlags(flags);
    m_reflagging = false;
}

void Popover::setDetachable(bool detachable, const QList<QWidget *> &decorations)
{
    m_detachable = detachable;
    m_decorations.clear();
    for (QWidget *decoration : decorations) {
        m_decorations.append(decoration);
    }
    showDecorations();
}

void Popover::showDecorations()
{
    for (const QPointer<QWidget> &decoration : std::as_const(m_decorations)) {
        if (!decoration)
            continue;
        const bool visible = qobject_cast<QAbstractButton *>(decoration.data()) ? m_decorationState.closeButtonVisible()
                                                                                : m_decorationState.dragIconVisible();
        // Qt hands the keyboard of a widget it hides on to the next one as a Tab press
        // does, and a field reached by Tab selects its whole value for the next key to
        // replace. The close button holds the keyboard when the popover opens: the
        // popover keeps it instead, as it keeps it for the next opening.
        if (!visible && (decoration->hasFocus() || focusWidget() == decoration))
            setFocus(Qt::OtherFocusReason);
        decoration->setVisible(visible);
    }
}

void Popover::detach()
{
    if (!m_detachable || m_detached || !isVisible() || !m_decorationState.shouldDetach()) {
        return;
    }
    showDecorations();
    const QPoint topLeft = pos();
    m_detached = true;
    watchApplication(false); // presses elsewhere no longer close it
    // A tool window stays above its main window.
    setFlagsQuietly(kDetachedFlags);
    move(topLeft);
    show();
    raise();
    // The window it replaced had the keyboard; the new one takes it, as a window of its own.
    activateWindow();
    keepOnScreen();
    m_decorationState.didDetach();
    showDecorations();
    Q_EMIT detached();
}

void Popover::mousePressEvent(QMouseEvent *event)
{
    // A drag on the surface detaches the popover, and moves it once detached.
    m_pressed = m_detachable && event->button() == Qt::LeftButton;
    if (m_pressed) {
        m_pressGlobal = event->globalPosition().toPoint();
        m_pressOffset = m_pressGlobal - pos();
        m_decorationState.mouseDown(event->globalPosition());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Popover::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (m_pressed) {
        m_decorationState.mouseDragged(event->globalPosition());
        showDecorations();
    }
    if (!m_pressed || (!m_detached && QLineF(m_pressGlobal, global).length() <= kDetachDistance)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!m_detached) {
        detach();
        if (handDragToWindowManager())
            return;
        // Without a window manager that moves windows for their programs, the popover moves
        // itself: the new native window does not hold the press, so it takes the pointer.
        grabMouse();
    }
    move(global - m_pressOffset);
    keepOnScreen();
}

bool Popover::handDragToWindowManager()
{
    // The detached window is new: the press that began the drag went to the window it
    // replaced, and the release would go wherever the pointer happens to be, the window
    // manager's frame of the new window included, leaving a press that never ends. The
    // window manager moves it instead, as when its title bar is dragged, and owns the
    // pointer until the release.
    QWindow *window = windowHandle();
    if (!window || !window->startSystemMove())
        return false;
    endPress();
    return true;
}

void Popover::endPress()
{
    if (!std::exchange(m_pressed, false))
        return;
    if (mouseGrabber() == this)
        releaseMouse();
    m_decorationState.mouseUp();
    // After the platform is done with the release (and with a detach it caused).
    QTimer::singleShot(0, this, [this] {
        m_decorationState.afterMouseUp();
        showDecorations();
    });
}

void Popover::mouseReleaseEvent(QMouseEvent *event)
{
    endPress();
    QWidget::mouseReleaseEvent(event);
}

void Popover::watchApplication(bool on)
{
    if (on == m_watching || !qApp) {
        return;
    }
    m_watching = on;
    if (on) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

} // namespace vellora::controls
