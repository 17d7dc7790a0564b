#pragma once

#include <QPointer>
#include <QWidget>

namespace vellora::controls {

// Where a popover of `size` goes for an anchor (global rectangles): centred under the
// anchor; beside it (right, else left) when there is no room below; above it when
// neither fits. Always kept inside `available`.
QPoint popoverPosition(const QRect &anchor, const QSize &size, const QRect &available);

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

    // Shows the popover under (or beside) the anchor at the content's size hint; an open
    // popover moves to the new anchor.
    void showRelativeTo(QWidget *anchor);
    // Closes an open popover, opens a closed one.
    void toggle(QWidget *anchor);
    bool isShown() const { return isVisible(); }
    QWidget *anchor() const { return m_anchor; }

    // Presses in `window` (a top-level widget such as a floating panel) never close a
    // popover. The mark lives on the window, so it ends with it.
    static void keepOpenFor(QWidget *window);
    static bool keepsOpen(const QWidget *window);

Q_SIGNALS:
    // Says when it closed, by the user or by close().
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isOwnWidget(const QWidget *widget) const;
    bool pressKeepsOpen(const QWidget *target) const;
    void watchApplication(bool on);

    QWidget *m_content = nullptr;
    QPointer<QWidget> m_anchor;
    bool m_watching = false;
};

} // namespace vellora::controls
