#pragma once

#include "controls/PopoverDecorations.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vellora::controls {

// Where a popover of `size` goes for an anchor (global rectangles): centred under the
// anchor; beside it (right, else left) when there is no room below; above it when
// neither fits. Always kept inside `available`.
QPoint popoverPosition(const QRect &anchor, const QSize &size, const QRect &available);
// A window's frame moved (and shrunk where it is larger) to lie inside `available`.
QRect keptInside(const QRect &frame, const QRect &available);

// A small frameless tool window that holds a panel of controls next to the button that
// opened it. It stays open while the user works in it, in a colour dialog, a typeface
// panel or any modal alert, and closes on Esc or on a mouse press in another window of
// the program that is not kept open (see keepOpenFor). A press on the anchor itself is
// left to the anchor, so a button that calls toggle() opens and closes it.
//     auto *popover = new controls::Popover(mainWindow);
//     popover->setContentWidget(panel);
//     connect(button, &QAbstractButton::clicked, popover, [=] { popover->toggle(button); });
//     connect(popover, &controls::Popover::closed, this, &Owner::tidyUp);
// Main thread only.
class Popover : public QWidget
{
    Q_OBJECT

public:
    // The parent is the main window or a widget in it: the popover stays above that window.
    explicit Popover(QWidget *parent = nullptr);
    ~Popover() override;

    // Takes ownership of `content` and deletes the content it replaces.
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }

    // Shows the popover under (or beside) the anchor at the content's size hint, inside
    // the screen's available area; an open popover moves to the new anchor.
    void showRelativeTo(QWidget *anchor);
    // Takes the size the content asks for now (controls shown, hidden or swapped while
    // it was closed included), staying on the screen.
    void fitToContent();
    // Moves the popover, attached or detached, back inside its screen's available area
    // (shrinking it where it is larger).
    void keepOnScreen();
    // Closes an open popover, opens a closed one.
    void toggle(QWidget *anchor);
    bool isShown() const { return isVisible(); }
    QWidget *anchor() const { return m_anchor; }

    // Presses in `window` (a top-level widget such as a floating panel) never close a
    // popover. The mark lives on the window, so it ends with it.
    static void keepOpenFor(QWidget *window);
    static bool keepsOpen(const QWidget *window);

    // A detachable popover turns into a floating tool window above its main window when
    // the user drags its surface beyond 4 points, and a drag on its surface moves it. Of
    // its `decorations`, the buttons are close buttons and the rest move icons: the close
    // buttons hide once a drag passes 4 points and come back when it ends attached; a
    // detached popover hides both kinds. A detached popover still counts as shown;
    // closing it makes it a popover again, decorations shown. Work in a detached popover
    // leaves the other popovers open, so two of them can be used together.
    void setDetachable(bool detachable, const QList<QWidget *> &decorations = {});
    bool isDetached() const { return m_detached; }
    void detach();

Q_SIGNALS:
    // Says when it closed, by the user or by close().
    void closed();
    void detached();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool isOwnWidget(const QWidget *widget) const;
    QRect availableArea() const;
    QMargins frameMargins() const;
    bool pressKeepsOpen(const QWidget *target) const;
    void watchApplication(bool on);
    void setFlagsQuietly(Qt::WindowFlags flags);
    void showDecorations();
    bool handDragToWindowManager();
    void endPress();

    QWidget *m_content = nullptr;
    QPointer<QWidget> m_anchor;
    bool m_watching = false;
    bool m_detachable = false;
    bool m_detached = false;
    bool m_reflagging = false;
    bool m_placing = false;
    bool m_pressed = false;
    QPoint m_pressGlobal;
    QPoint m_pressOffset; // from the window's top-left corner to the press
    QList<QPointer<QWidget>> m_decorations;
    PopoverDecorations m_decorationState;
};

} // namespace vellora::controls
