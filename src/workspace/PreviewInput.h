#pragma once

#include "workspace/FrameSelection.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPainter;
class QScrollArea;
class QWidget;

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

class EmbedPlacement;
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
// Files dropped on a frame are embedded there, the first at once and the others one a
// click in the placement mode (`placement`); with Shift held they join the auto-flow
// list instead. While placing, a click on a frame places the next file, elsewhere it
// beeps; Esc or the right button end the mode. During a file drag the page shows the
// drop banner, and while placing the name of the next file beside the pointer.
//
// Installed as the page widget's event filter by the preview panel. Main thread only.
class PreviewInput final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAnimationIntervalMs = 33;

    PreviewInput(model::ModelRoot &model, Preview &preview, FrameSelection &selection, SelectionOverlay &overlay,
                 EmbedPlacement &placement, QWidget &pageView, QScrollArea &scrollArea, QObject *parent = nullptr);

    // Adds dropped files to the auto-flow list (the picture list's own import, which
    // shows them); without one the model adds them and the list reloads on its announcement.
    void setFlowImporter(std::function<void(const QStringList &)> importer) { m_flowImporter = std::move(importer); }
    // The local files a drag carries (file URLs only).
    static QStringList localFilePaths(const QMimeData *mime);

    // The page's mapping onto the page widget as it is laid out now.
    PreviewMapping mapping() const;
    const MarqueeState &marquee() const { return m_marquee; }
    bool marqueeTimerRunning() const { return m_marqueeTimer.isActive(); }
    bool panning() const { return m_panning; }
    bool liveImageDragActive() const { return m_liveDrag; }
    // Whether Esc cancelled the file drag over the page: its next update is refused and
    // ends the hover; the drag goes on from the update after.
    bool fileDragCancelled() const { return m_fileDragCancelled; }

    // One step of the marquee animation (the timer's tick).
    void updateAnimation();
    // Ends the marquee at once and stops its timer.
    void resetMarqueeState();

    // A file drag entering, moving over and leaving the page (or dropping). A move
    // answers false once after Esc (the hover ends) and true again from the next one.
    void fileDragEntered();
    bool fileDragMoved();
    void fileDragEnded();
    bool fileDragHovering() const { return m_fileDragHovering; }
    bool fileDragShiftHeld() const { return m_fileDragShift; }

    // Place & Embed Multiple: asks for files and folders and places what they hold one
    // a click; the frame under the pointer is outlined at once. Empties the undo stack.
    void placeAndEmbedMultipleImages();
    // Selects every selectable frame of the page shown and ends a marquee (Ctrl+A).
    void selectAllCellsOnPage();

    // Draws the marquee over the page (after the selection overlay).
    void paintMarquee(QPainter &painter) const;
    // Draws what goes over the selection overlay: the next file to place, then the drop
    // banner during a file drag or else the marquee.
    void paintOverPage(QPainter &painter, const QColor &accent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fileDragEvent(QEvent *event);
    bool rightPress();
    void pointerEnteredOrLeft(bool entered);
    void dragEnter(QDragEnterEvent *event);
    void dragMove(QDragMoveEvent *event);
    void drop(QDropEvent *event);
    // Tells the user of the files left out (names that are not text).
    QStringList expandedPaths(const QStringList &paths);
    // Whether a drag brings local files and a document is open to take them.
    bool takesFiles(const QMimeData *mime) const;
    void placeAt(const QPointF &viewPoint);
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
    EmbedPlacement &m_placement;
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
    bool m_fileDragShift = false;
    // Where the pointer was last seen during a drag or placement, view points.
    QPointF m_placementPointer;
    // A right click that ended the placement mode opens no context menu.
    bool m_swallowContextMenu = false;
    std::function<void(const QStringList &)> m_flowImporter;
};

} // namespace vellora::workspace
