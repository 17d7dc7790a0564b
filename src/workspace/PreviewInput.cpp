/*
 * Turns mouse, key and file-drag events of the page view into panning, frame selection, moving a
 * picture, and placing files. It sits as an event filter on the page and on the scroll area's
 * viewport, and eventFilter() sends each event to a handler. A press decides what may follow:
 * panning comes first, then placing a waiting file, and otherwise the first move settles whether
 * the gesture drags the selected picture or draws a marquee. State set at the press, such as the
 * pointer's start and saved offsets, is read by the moves and cleared or settled at the release.
 * File drags keep separate hover flags, which paintOverPage() reads to choose between banner and
 * marquee.
 */
#include "workspace/PreviewInput.h"

#include "model/ModelRoot.h"
#include "model/UndoStack.h"
#include "model/UserInteraction.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "render/SettingsValues.h"
#include "workspace/DroppedFiles.h"
#include "workspace/EmbedPlacement.h"
#include "workspace/PlacementDisplay.h"
#include "workspace/Preview.h"
#include "workspace/SelectionOverlay.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace vellora::workspace {

namespace item = model::keys::pageItem;

namespace {

constexpr double kMarqueeRadius = 6;
// Keeps the small jitter of a click from flashing a marquee.
constexpr double kMinimumMarqueeSide = 3;

} // namespace

// One animation step. The dashes advance on each tick, the opacity rises while the marquee is
// active and falls while it fades. False means that the fade is over and the timer can stop.
bool MarqueeState::tick()
{
    dashPhase = (dashPhase + 1) % kDashCycle;
    if (fading) {
        alpha -= kStep;
        // Ten steps of a tenth do not reach 0 exactly in binary.
        if (alpha <= 1e-9) {
            alpha = 0;
            fading = false;
            active = false;
            return false;
        }
    } else if (active) {
        alpha = std::min(1.0, alpha + kStep);
    }
    return true;
}

// Sorts the corners, so a drag up or to the left works as well: from (50, 80) to (20, 30) gives a
// rectangle at (20, 30), 30 wide and 50 high.
QRectF MarqueeState::rect() const
{
    return QRectF(QPointF(std::min(anchor.x(), current.x()), std::min(anchor.y(), current.y())),
                  QPointF(std::max(anchor.x(), current.x()), std::max(anchor.y(), current.y())));
}

bool MarqueeState::visible() const
{
    const QRectF r = rect();
    return alpha > 0 && r.width() >= kMinimumMarqueeSide && r.height() >= kMinimumMarqueeSide;
}

// The content follows the pointer, so the scroll value runs against it: from 100, a move of 30 to
// the right gives 70. The result is held between 0 and the scroll bar's maximum.
QPoint panScrollTarget(const QPoint &startScroll, const QPointF &startPointer, const QPointF &pointer,
                       const QPoint &maximum)
{
    const QPointF moved = pointer - startPointer;
    const auto limit = [](double value, int max) {
        // The inner max keeps the upper limit from falling below the lower one, for which clamp is
        // undefined.
        return int(std::lround(std::clamp(value, 0.0, double(std::max(max, 0)))));
    };
    return {limit(startScroll.x() - moved.x(), maximum.x()), limit(startScroll.y() - moved.y(), maximum.y())};
}

// Keeps references only, so the objects passed in must outlive this one.
PreviewInput::PreviewInput(model::ModelRoot &model, Preview &preview, FrameSelection &selection,
                           SelectionOverlay &overlay, EmbedPlacement &placement, QWidget &pageView,
                           QScrollArea &scrollArea, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_preview(preview)
    , m_selection(selection)
    , m_overlay(overlay)
    , m_placement(placement)
    , m_pageView(pageView)
    , m_scrollArea(scrollArea)
{
    m_marqueeTimer.setInterval(kAnimationIntervalMs);
    connect(&m_marqueeTimer, &QTimer::timeout, this, &PreviewInput::updateAnimation);
    // Without tracking, moves would arrive only with a button held, and neither the hover cursor
    // nor the placement target could follow the pointer.
    m_pageView.setMouseTracking(true);
    m_pageView.setFocusPolicy(Qt::ClickFocus);
    m_pageView.setAcceptDrops(true);
    m_pageView.installEventFilter(this);
    // The pointer shape follows the placement mode as it starts and ends.
    connect(&m_placement, &EmbedPlacement::changed, this, [this] {
        // A pan or picture drag under way keeps its closed hand; the release settles the cursor.
        if (!m_panning && !m_liveDrag)
            updateCursor(QApplication::keyboardModifiers());
        redraw();
    });
    // Alt and the middle button pan the viewport too, where the page does not reach.
    m_scrollArea.viewport()->installEventFilter(this);
}

PreviewMapping PreviewInput::mapping() const
{
    // Worked out afresh from the current sizes at each call, so a zoom step in the middle of a
    // gesture is taken into account.
    return PreviewMapping::forSizes(m_preview.pageSize(), QSizeF(m_pageView.size()));
}

void PreviewInput::redraw()
{
    m_pageView.update();
}

// Returning true keeps the event from the watched widget, false lets it go on. Drag events are
// looked at first and only for the page, then the rest by type.
bool PreviewInput::eventFilter(QObject *watched, QEvent *event)
{
    const bool onPage = watched == &m_pageView;
    if (onPage && fileDragEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press. Treated as a press, it lets two files
    // be placed in quick succession.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!onPage) {
            // Beside the page only panning starts.
            if (mouse->button() == Qt::MiddleButton
                || (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::AltModifier))) {
                startPan(mouse->globalPosition());
                return true;
            }
            return false;
        }
        if (mouse->button() == Qt::RightButton)
            return rightPress();
        mousePress(mouse);
        return true;
    }
    case QEvent::MouseMove:
        // Away from the page, moves and releases matter only to a pan that started there.
        if (!onPage && !m_panning)
            return false;
        mouseMove(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        if (!onPage && !m_panning)
            return false;
        mouseRelease(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::ContextMenu:
        // Reading the flag also clears it, so just one menu is held back.
        return onPage && std::exchange(m_swallowContextMenu, false);
    case QEvent::KeyPress:
        return onPage && keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        // The modifiers are those after the release, so letting go of Alt takes the open hand
        // away.
        if (onPage)
            updateCursor(static_cast<QKeyEvent *>(event)->modifiers());
        return false;
    case QEvent::Enter:
    case QEvent::Leave:
        if (onPage)
            pointerEnteredOrLeft(event->type() == QEvent::Enter);
        return false;
    default:
        return false;
    }
}

// Takes all four drag events, whether or not the files are wanted. Acceptance is a separate matter
// that the handlers record in the event itself.
bool PreviewInput::fileDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        dragEnter(static_cast<QDragEnterEvent *>(event));
        return true;
    case QEvent::DragMove:
        dragMove(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::DragLeave:
        fileDragEnded();
        redraw();
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent *>(event));
        return true;
    default:
        return false;
    }
}

// False lets the press go on as usual. True means it ended a placement, and then the menu event
// that belongs to the same click is to be swallowed too.
bool PreviewInput::rightPress()
{
    // Ends a marquee; the event goes on to the page's context menu, if any.
    resetMarqueeState();
    redraw();
    if (!m_placement.isInPlacementMode())
        return false;
    // Ends the placement instead of opening the menu.
    m_placement.cancelPlacementMode();
    m_swallowContextMenu = true;
    return true;
}

void PreviewInput::pointerEnteredOrLeft(bool entered)
{
    // Set before updateCursor(), which shows the open hand for Alt only while the pointer is
    // inside.
    m_pointerInside = entered;
    updateCursor(QApplication::keyboardModifiers());
    if (!entered && m_placement.isInPlacementMode())
        m_placement.clearPlacementHover();
}

// Uses global positions because the page moves under the pointer while scrolling; positions within
// the page would shift with it and make the pan jump.
void PreviewInput::startPan(const QPointF &globalPointer)
{
    m_panning = true;
    m_panStartPointer = globalPointer;
    m_panStartScroll = QPoint(m_scrollArea.horizontalScrollBar()->value(), m_scrollArea.verticalScrollBar()->value());
    m_pageView.setCursor(Qt::ClosedHandCursor);
    // Both widgets get the closed hand, as a pan can start on either and cross from one to the
    // other.
    m_scrollArea.viewport()->setCursor(Qt::ClosedHandCursor);
}

void PreviewInput::mousePress(QMouseEvent *event)
{
    // Tested before the placement mode, so that Alt with a click pans even while files wait.
    if (event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier))) {
        startPan(event->globalPosition());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pageView.setFocus(Qt::MouseFocusReason);
    if (m_placement.isInPlacementMode()) {
        // Places, and leaves the selection and the marquee alone.
        placeAt(event->position());
        return;
    }
    m_pressed = true;
    const QPointF point = event->position();
    // Only the anchor is set here. The marquee becomes active with the first move that is not a
    // picture drag, so a plain click never draws one.
    m_marquee.active = false;
    m_marquee.fading = false;
    m_marquee.alpha = 0;
    m_marquee.anchor = m_marquee.current = point;
    m_liveDrag = false;
    // Must come before singleCell() below: the press may change the selection, and the saved
    // offset has to belong to the picture now selected.
    if (m_preview.hasPage())
        m_selection.mouseDownOnPreview(mapping().viewToPage(point), event->modifiers());
    // The offsets a drag of the one selected picture starts from.
    m_savedOffset = {};
    if (const std::optional<GridCell> cell = singleCell()) {
        const QVariantMap cellItem = m_model.output().pageItemDictionaryForItem(cell->page, cell->row, cell->column);
        m_savedOffset = QPointF(render::numberOr<double>(cellItem, item::imageCustomOffsetX, 0),
                                render::numberOr<double>(cellItem, item::imageCustomOffsetY, 0));
    }
    m_dragStart = point;
    updateHoverCursorAt(point);
    redraw();
}

void PreviewInput::mouseMove(QMouseEvent *event)
{
    if (m_panning) {
        QScrollBar *h = m_scrollArea.horizontalScrollBar();
        QScrollBar *v = m_scrollArea.verticalScrollBar();
        const QPoint target = panScrollTarget(m_panStartScroll, m_panStartPointer, event->globalPosition(),
                                              QPoint(h->maximum(), v->maximum()));
        h->setValue(target.x());
        v->setValue(target.y());
        // Panning takes the whole move; hover, placement and selection stay as they are.
        return;
    }
    const QPointF point = event->position();
    // The button state is checked as well as the flag, so a move without the left button counts as
    // hovering even if no release was seen.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        updateHoverCursorAt(point);
        if (m_placement.isInPlacementMode()) {
            // Kept for paintOverPage(), which draws the panel with the next file's name beside
            // this point.
            m_placementPointer = point;
            m_placement.updatePlacementHoverAtPoint(mapping().viewToPage(point));
        }
        return;
    }
    // An active marquee stays one: while it grows it may come to select a single movable picture,
    // and must not turn into a drag of that picture.
    if (!m_marquee.active && liveDragPossible()) {
        liveDragTo(point);
        return;
    }
    // The other way round, a picture drag that can no longer go on does not become a marquee.
    if (m_liveDrag)
        return;
    dragMarqueeTo(point, event->modifiers());
}

void PreviewInput::mouseRelease(QMouseEvent *event)
{
    // The release of a button ends a pan before anything else is considered, so it never places or
    // selects.
    if (m_panning) {
        m_panning = false;
        m_scrollArea.viewport()->unsetCursor();
        updateCursor(event->modifiers());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_liveDrag) {
        endLiveDrag();
        updateHoverCursorAt(event->position());
    } else if (m_marquee.active) {
        m_marquee.current = event->position();
        // The marquee stays active while it fades; tick() clears both flags once the opacity
        // reaches zero.
        m_marquee.fading = true;
        // Without the timer (Shift held at the start) nothing would fade it: it ends here.
        if (!m_marqueeTimer.isActive())
            resetMarqueeState();
    } else {
        m_marquee.fading = false;
        m_marquee.alpha = 0;
    }
    redraw();
}

// The one selected picture, provided it lies on the page shown. A selection left on another page
// gives none, so a drag cannot move a picture that is out of sight.
std::optional<GridCell> PreviewInput::singleCell() const
{
    if (!m_selection.isSingleImageSelection())
        return std::nullopt;
    const GridCell cell = m_selection.cells().constFirst();
    if (cell.page != m_preview.previewPageNumber() - 1)
        return std::nullopt;
    return cell;
}

bool PreviewInput::liveDragPossible() const
{
    return singleCell() && m_overlay.imageSelectionHasManualPositioning();
}

void PreviewInput::setLiveDragFlag(const GridCell &cell, bool on)
{
    m_model.output().setPageItemObject(QVariant(on), item::isLiveImageDrag, cell.page, cell.row, cell.column);
}

void PreviewInput::liveDragTo(const QPointF &viewPoint)
{
    const std::optional<GridCell> cell = singleCell();
    if (!cell)
        return;
    // Set with the first move rather than at the press, so a click on a movable picture changes
    // nothing in the document.
    m_liveDrag = true;
    m_marquee.active = false;
    m_pageView.setCursor(Qt::ClosedHandCursor);
    model::Output &output = m_model.output();
    if (m_liveDragUndoPending) {
        // One step for the whole gesture, holding the cell as it was at the press.
        output.prepareUndoForPageItem(cell->page, cell->row, cell->column);
        m_liveDragUndoPending = false;
    }
    // The pointer's distance in page points (y downward, as the offsets run), so that the
    // picture follows the pointer at every zoom.
    const double scale = mapping().scale;
    // Measured from the press and added to the saved offset, not summed up move by move, so
    // rounding does not build up. At a scale of 0.5, 40 view points to the right add 20 page
    // points.
    const QPointF moved = (viewPoint - m_dragStart) * scale;
    // Set after the undo step is prepared, which therefore does not contain the flag.
    setLiveDragFlag(*cell, true);
    output.setPageItemObject(QVariant(float(m_savedOffset.x() + moved.x())), item::imageCustomOffsetX, cell->page,
                             cell->row, cell->column);
    output.setPageItemObject(QVariant(float(m_savedOffset.y() + moved.y())), item::imageCustomOffsetY, cell->page,
                             cell->row, cell->column);
    m_model.globals().recordGlobalChange();
    m_preview.updatePreview();
    m_model.globals().events().announcePages(model::PageChange::Items);
}

// Takes the drag flag off the cell and refreshes once more, so the last drawing is made without
// it. Setting the pending flag again gives the next drag an undo step of its own.
void PreviewInput::endLiveDrag()
{
    if (const std::optional<GridCell> cell = singleCell()) {
        setLiveDragFlag(*cell, false);
        m_preview.updatePreview();
    }
    m_liveDragUndoPending = true;
    m_liveDrag = false;
}

void PreviewInput::dragMarqueeTo(const QPointF &viewPoint, Qt::KeyboardModifiers modifiers)
{
    // True for the first move of the gesture only, so pressing or releasing Shift later does not
    // change whether this marquee is drawn.
    if (!m_marquee.active) {
        // Shift at the first drag event: a marquee that selects without being drawn.
        if (modifiers & Qt::ShiftModifier)
            m_marqueeTimer.stop();
        else if (!m_marqueeTimer.isActive())
            m_marqueeTimer.start();
    }
    m_marquee.active = true;
    m_marquee.fading = false;
    m_marquee.current = viewPoint;
    // Passes the whole rectangle at each move, in page coordinates, even while it is still too
    // small to be drawn.
    m_selection.selectCellsInPageRect(mapping().viewToPage(m_marquee.rect()));
    redraw();
}

void PreviewInput::updateAnimation()
{
    if (!m_marquee.tick())
        m_marqueeTimer.stop();
    // Also after the last tick, to wipe the faded marquee from the page.
    redraw();
}

void PreviewInput::resetMarqueeState()
{
    m_marquee = MarqueeState();
    m_marqueeTimer.stop();
}

// True means that the key was used up. Other keys only refresh the cursor, so that pressing Alt
// shows the open hand, and then go on to the page.
bool PreviewInput::keyPress(QKeyEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_A) {
        selectAllCellsOnPage();
        return true;
    }
    // Ends the marquee, a placement and a hovering file drag together, and is taken even when none
    // of them is under way.
    if (event->key() == Qt::Key_Escape) {
        resetMarqueeState();
        if (m_placement.isInPlacementMode())
            m_placement.cancelPlacementMode();
        if (m_fileDragHovering) {
            // The drag's next update is refused and ends the hover; it goes on after that.
            m_fileDragHovering = false;
            m_fileDragShift = false;
            m_fileDragCancelled = true;
            m_placement.clearPlacementHover();
            m_selection.selectNone();
        }
        redraw();
        return true;
    }
    updateCursor(event->modifiers());
    return false;
}

// A new drag also forgets an earlier Escape, which would otherwise refuse its first move.
void PreviewInput::fileDragEntered()
{
    resetMarqueeState();
    m_fileDragHovering = true;
    m_fileDragCancelled = false;
}

bool PreviewInput::fileDragMoved()
{
    // Reading the flag clears it: after Escape one move is refused, and the next sets the hover
    // again as if the drag had just arrived.
    if (std::exchange(m_fileDragCancelled, false)) {
        m_fileDragHovering = false;
        m_fileDragShift = false;
        m_placement.clearPlacementHover();
        return false;
    }
    m_fileDragHovering = true;
    return true;
}

// Called when the drag leaves and when a move brings nothing usable, so the banner and the
// outlined frame cannot stay behind.
void PreviewInput::fileDragEnded()
{
    resetMarqueeState();
    m_fileDragHovering = false;
    m_fileDragCancelled = false;
    m_fileDragShift = false;
    m_placement.clearPlacementHover();
}

// Keeps the order of the drag and skips addresses that are not local files. Missing data or data
// without addresses gives an empty list, which callers take as nothing to use.
QStringList PreviewInput::localFilePaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

// Reports the files it leaves out, so it is called for a drop or a finished choice and not for
// each move of a drag. An import type that is not stored reads as 0.
QStringList PreviewInput::expandedPaths(const QStringList &paths)
{
    namespace pref = model::keys::preferences;
    const QVariantMap &preferences = m_model.globals().getPreferencesValue();
    QStringList leftOut;
    const QStringList expanded =
        expandedFilePathsForDroppedPaths(paths, preferences.value(pref::list_documentListImportType).toInt() == 0,
                                         preferences.value(pref::list_includeSubfolders).toBool(), &leftOut);
    m_model.pictures().reportFilesLeftOut(leftOut);
    return expanded;
}

bool PreviewInput::takesFiles(const QMimeData *mime) const
{
    // Pictures belong to a document: with none open the page takes none, as the
    // picture list does not.
    return m_model.appDocuments().atLeastOneDocumentIsOpen() && !localFilePaths(mime).isEmpty();
}

void PreviewInput::dragEnter(QDragEnterEvent *event)
{
    if (!takesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    fileDragEntered();
    // What was selected is not what the drop will change.
    m_selection.selectNone();
    m_pageView.setFocus(Qt::OtherFocusReason);
    redraw();
    // With accept() the copy action set here stands. acceptProposedAction() would take the
    // source's choice instead, which may be a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PreviewInput::dragMove(QDragMoveEvent *event)
{
    // Checked at each move, not just on entry, as a document can be closed in between.
    if (!takesFiles(event->mimeData())) {
        fileDragEnded();
        redraw();
        event->ignore();
        return;
    }
    if (!fileDragMoved()) {
        redraw();
        event->ignore();
        return;
    }
    // Read at each move, so pressing or releasing Shift during the drag switches the banner and
    // the outlined frame.
    m_fileDragShift = event->modifiers().testFlag(Qt::ShiftModifier);
    m_placementPointer = event->position();
    // With Shift the files go to the list and no frame is a target, so none may look like one.
    if (m_fileDragShift || !m_preview.hasPage())
        m_placement.clearPlacementHover();
    else
        m_placement.updatePlacementHoverAtPoint(mapping().viewToPage(m_placementPointer));
    redraw();
    // Between frames too: where the drop lands decides.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PreviewInput::drop(QDropEvent *event)
{
    // The hover ends before the files are handled, so the banner is gone whichever way the drop
    // turns out.
    m_fileDragHovering = false;
    m_fileDragCancelled = false;
    resetMarqueeState();
    redraw();
    // Dropped from another program: the clicks that place the rest come here.
    if (QWidget *window = m_pageView.window(); window && !window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
    m_pageView.setFocus(Qt::OtherFocusReason);
    const QStringList paths =
        takesFiles(event->mimeData()) ? expandedPaths(localFilePaths(event->mimeData())) : QStringList();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    m_fileDragShift = false;
    if (paths.isEmpty()) {
        m_placement.clearPlacementHover();
        event->ignore();
        return;
    }
    // Shift is taken from the drop itself, not from the last move. An importer that has been set
    // receives the paths in place of the import and announcement below.
    if (shift) {
        m_placement.clearPlacementHover();
        if (m_flowImporter) {
            m_flowImporter(paths);
        } else {
            m_model.pictures().importFlowImagesFromFilePaths(paths);
            m_model.globals().events().announcePictureList(model::ListChange::Entries);
        }
    } else {
        // The target is looked up at the drop position, since the last move may have been
        // elsewhere.
        if (m_preview.hasPage())
            m_placement.updatePlacementHoverAtPoint(mapping().viewToPage(event->position()));
        // Copied before the hover is cleared in the next line, which would take the target with
        // it.
        const std::optional<GridCell> target = m_placement.placementHoverTarget();
        m_placement.clearPlacementHover();
        if (!target) {
            // Outside every frame: nothing changes.
            event->ignore();
            return;
        }
        // The first file goes into the frame at once and the others wait for clicks: of three
        // files, the second and third are queued.
        m_placement.importAndEmbedFilePath(paths.first(), target->page, target->row, target->column);
        m_selection.selectOne(*target);
        if (paths.size() > 1) {
            m_placementPointer = event->position();
            m_placement.beginEmbedPlacement(paths.mid(1));
        }
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Looks up the frame under the click anew instead of relying on the last move. A click outside the
// frames keeps the file waiting and beeps, if there is a user interface to do so.
void PreviewInput::placeAt(const QPointF &viewPoint)
{
    m_placementPointer = viewPoint;
    if (m_preview.hasPage())
        m_placement.updatePlacementHoverAtPoint(mapping().viewToPage(viewPoint));
    if (const std::optional<GridCell> target = m_placement.placementHoverTarget()) {
        m_placement.placeNextIntoFrame(target->page, target->row, target->column);
        // The next file's frame: the one under the pointer, once the page flowed again.
        if (m_placement.isInPlacementMode())
            m_placement.updatePlacementHoverAtPoint(mapping().viewToPage(viewPoint));
    } else if (model::UserInteraction *ui = m_model.ports().userInteraction) {
        ui->beep();
    }
    redraw();
}

void PreviewInput::selectAllCellsOnPage()
{
    if (m_preview.hasPage())
        m_selection.selectAllFramesOnCurrentPage();
    // Ctrl+A can come in the middle of a drag, so the gesture's drawing state is dropped together
    // with the old selection.
    m_marquee.active = false;
    m_marquee.fading = false;
    m_marquee.alpha = 0;
    m_liveDrag = false;
    redraw();
}

// The menu counterpart of a drop: the chosen files all wait for clicks, as there is no drop
// position to take the first one.
void PreviewInput::placeAndEmbedMultipleImages()
{
    model::UserInteraction *ui = m_model.ports().userInteraction;
    if (!ui)
        return;
    const QStringList chosen =
        ui->chooseFilesAndFolders(tr("Choose files and/or folders. Use Shift or Ctrl for multiple selections:"));
    // A cancelled dialog returns before anything is changed, the undo steps included.
    if (chosen.isEmpty())
        return;
    m_model.undoStack().clear();
    resetMarqueeState();
    redraw();
    const QStringList paths = expandedPaths(chosen);
    if (paths.isEmpty())
        return;
    m_fileDragHovering = false;
    m_fileDragCancelled = false;
    m_fileDragShift = false;
    m_placement.clearPlacementHover();
    m_selection.selectNone();
    m_placement.beginEmbedPlacement(paths);
    if (QWidget *window = m_pageView.window()) {
        window->raise();
        window->activateWindow();
    }
    m_pageView.setFocus(Qt::OtherFocusReason);
    // The frame under the pointer is outlined before it moves.
    const QPointF point = m_pageView.mapFromGlobal(QCursor::pos());
    m_placementPointer = point;
    // Worked out here because the pointer may already rest on the page, with no enter event to
    // report it; the cursor update below depends on it.
    m_pointerInside = m_pageView.rect().contains(point.toPoint());
    if (m_preview.hasPage())
        m_placement.updatePlacementHoverAtPoint(mapping().viewToPage(point));
    updateCursor(QApplication::keyboardModifiers());
    redraw();
}

// Drawn above the finished page. The panel comes first and draws nothing unless files wait; during
// a file drag the banner takes the place of the marquee.
void PreviewInput::paintOverPage(QPainter &painter, const QColor &accent)
{
    const QRectF pageRect = mapping().pageToView(QRectF(QPointF(0, 0), m_preview.pageSize()));
    placement_display::paintPlacementHud(painter, m_placement, m_placementPointer, pageRect.adjusted(4, 4, -4, -4));
    if (m_fileDragHovering) {
        // The part of the page not scrolled out of view, so that the banner appears near the foot
        // of what can be seen. Without a visible part the whole page view is used.
        const QRectF visible = QRectF(m_pageView.visibleRegion().boundingRect()).intersected(m_pageView.rect());
        placement_display::paintDropBanner(painter, m_pageView.rect(), visible.isEmpty() ? m_pageView.rect() : visible,
                                           pageRect, m_fileDragShift, accent);
        return;
    }
    paintMarquee(painter);
}

// The order is the priority: a pan beats the placement cross, which beats the open hand for Alt.
// Unsetting gives the cursor back to the widget's default.
void PreviewInput::updateCursor(Qt::KeyboardModifiers modifiers)
{
    if (m_panning)
        m_pageView.setCursor(Qt::ClosedHandCursor);
    else if (m_placement.isInPlacementMode())
        m_pageView.setCursor(Qt::CrossCursor);
    else if ((modifiers & Qt::AltModifier) && m_pointerInside)
        m_pageView.setCursor(Qt::OpenHandCursor);
    else
        m_pageView.unsetCursor();
}

// Adds what updateCursor() cannot know, namely whether the pointer is over a picture that can be
// dragged. Gestures under way keep their cursor, and placement or Alt go to updateCursor().
void PreviewInput::updateHoverCursorAt(const QPointF &viewPoint)
{
    if (m_marquee.active || m_panning || m_liveDrag)
        return;
    if (m_placement.isInPlacementMode() || (QApplication::keyboardModifiers() & Qt::AltModifier)) {
        updateCursor(QApplication::keyboardModifiers());
        return;
    }
    if (singleCell() && m_overlay.imageSelectionHasManualPositioning()
        && m_overlay.isPointInsideSelectionImage(mapping().viewToPage(viewPoint)))
        m_pageView.setCursor(Qt::OpenHandCursor);
    else
        m_pageView.unsetCursor();
}

void PreviewInput::paintMarquee(QPainter &painter) const
{
    if (!m_marquee.visible())
        return;
    const double alpha = m_marquee.alpha;
    const QRectF r = m_marquee.rect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(r, kMarqueeRadius, kMarqueeRadius);
    // A soft shadow below, then the shading, lighter at the bottom.
    QPainterPath shadow;
    shadow.addRoundedRect(r.translated(0, 2), kMarqueeRadius, kMarqueeRadius);
    // The area under the marquee is cut out, so that the shadow shows only along its foot and does
    // not add to the shading.
    painter.fillPath(shadow.subtracted(outer), QColor::fromRgbF(0, 0, 0, float(alpha * 0.25)));
    // Runs from the foot (0) to the top (1). Each colour is multiplied by the marquee's opacity,
    // so shadow, shading and dashes fade together.
    QLinearGradient gradient(r.bottomLeft(), r.topLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, float(alpha * 0.08)));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(alpha * 0.18)));
    painter.fillPath(outer, gradient);
    // Marching dashes: black outside, white just inside, offset by three.
    QPen pen(QColor::fromRgbF(0, 0, 0, float(alpha * 0.6)), 1);
    // Dash lengths count in pen widths, here 1: six drawn, four left open, repeating every ten.
    pen.setDashPattern({6, 4});
    pen.setDashOffset(m_marquee.dashPhase);
    painter.strokePath(outer, pen);
    QPainterPath inner;
    inner.addRoundedRect(r.adjusted(1, 1, -1, -1), kMarqueeRadius, kMarqueeRadius);
    pen.setColor(QColor::fromRgbF(1, 1, 1, float(alpha * 0.8)));
    pen.setDashOffset(m_marquee.dashPhase + 3);
    painter.strokePath(inner, pen);
    painter.restore();
}

} // namespace vellora::workspace
