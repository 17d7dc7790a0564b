#pragma once

#include "workspace/FrameSelection.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QScrollArea;
class QWidget;

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

class Preview;
class SelectionOverlay;

// The marquee's look over time: while dragged it fades in by a tenth a tick, after the
// button comes up it fades out the same way, and its dashes march one step a tick.
struct MarqueeState
{
    static constexpr double kStep = 0.1;
    static constexpr int kDashCycle = 10;

    bool active = false; // dragged, or fading out
    bool fading = false; // the button came up
    double alpha = 0;    // 0 … 1
    int dashPhase = 0;   // 0 … 9
    QPointF anchor;      // where the drag began, view points
    QPointF current;     // the moving corner, view points

    // One tick; false once the marquee has faded away (the timer then stops).
    bool tick();
    // The rectangle between the two corners.
    QRectF rect() const;
    // Large enough and opaque enough to be drawn.
    bool visible() const;
};

// Where an Alt- or middle-button drag scrolls the zoomed page: the scroll position at
// the press moved against the pointer, kept within 0 … `maximum` on each axis.
QPoint panScrollTarget(const QPoint &startScroll, const QPointF &startPointer, const QPointF &pointer,
                       const QPoint &maximum);

// The preview page's mouse, keys and pointer shape. A click hands its page point to the
// frame selection; Alt-drag or a middle-button drag pans the zoomed page; a drag on the
// one selected picture positioned by hand moves it live, one undo step a gesture; any
// other drag draws an animated marquee that selects the frames it touches. Ctrl+A (and
// Ctrl+Shift+A) selects every frame of the page; Esc and the right button end a marquee.
// It also draws the marquee over the page.
//
// Installed as the page widget's event filter by the preview panel. Main thread only.
class PreviewInput final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAnimationIntervalMs = 33;

    PreviewInput(model::ModelRoot &model, Preview &preview, FrameSelection &selection, SelectionOverlay &overlay,
                 QWidget &pageView, QScrollArea &scrollArea, QObject *parent = nullptr);

    // The page's mapping onto the page widget as it is laid out now.
    PreviewMapping mapping() const;
    const MarqueeState &marquee() const { return m_marquee; }
    bool marqueeTimerRunning() const { return m_marqueeTimer.isActive(); }
    bool panning() const { return m_panning; }
    bool liveImageDragActive() const { return m_liveDrag; }
    // Whether a file drag over the page was cancelled by Esc: its updates are refused
    // until it leaves or drops; a later drag starts afresh.
    bool fileDragCancelled() const { return m_fileDragCancelled; }

    // One step of the marquee animation (the timer's tick).
    void updateAnimation();
    // Ends the marquee at once and stops its timer.
    void resetMarqueeState();

    // A file drag entering, moving over and leaving the page (or dropping). The moves
    // answer whether the drag may drop here.
    void fileDragEntered();
    bool fileDragMoved();
    void fileDragEnded();

    // Draws the marquee over the page (after the selection overlay).
    void paintMarquee(QPainter &painter) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    bool keyPress(QKeyEvent *event);
    void startPan(const QPointF &globalPointer);
    bool liveDragPossible() const;
    void liveDragTo(const QPointF &viewPoint);
    void endLiveDrag();
    void dragMarqueeTo(const QPointF &viewPoint, Qt::KeyboardModifiers modifiers);
    void updateCursor(Qt::KeyboardModifiers modifiers);
    void updateHoverCursorAt(const QPointF &viewPoint);
    std::optional<GridCell> singleCell() const;
    void setLiveDragFlag(const GridCell &cell, bool on);
    void redraw();

    model::ModelRoot &m_model;
    Preview &m_preview;
    FrameSelection &m_selection;
    SelectionOverlay &m_overlay;
    QWidget &m_pageView;
    QScrollArea &m_scrollArea;

    bool m_pointerInside = false;
    bool m_panning = false;
    QPointF m_panStartPointer; // global
    QPoint m_panStartScroll;

    bool m_liveDrag = false;
    bool m_liveDragUndoPending = true;
    QPointF m_dragStart; // view points
    QPointF m_savedOffset;

    bool m_pressed = false;
    MarqueeState m_marquee;
    QTimer m_marqueeTimer;

    bool m_fileDragHovering = false;
    bool m_fileDragCancelled = false;
};

} // namespace vellora::workspace
