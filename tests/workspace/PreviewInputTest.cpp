// The preview page's mouse and keys offscreen: clicks and Ctrl+A select frames, the
// marquee animates and stops, Alt-drag pans within the page, and a hand-placed picture
// follows the pointer with one undo step a gesture.
#include "PreviewFixture.h"

#include "model/SettingEnums.h"
#include "model/UndoStack.h"
#include "model/keys/PageKeys.h"
#include "workspace/FrameSelection.h"
#include "workspace/PreviewInput.h"
#include "workspace/PreviewPanel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace vellora::testing {
namespace {

using workspace::FrameSelection;
using workspace::GridCell;
using workspace::MarqueeState;
using workspace::PreviewInput;
using workspace::PreviewPanel;
namespace doc = model::keys::document;
namespace item = model::keys::pageItem;

// Drives the page view with synthetic events. Positions are in the view's own coordinates, got
// from page points through the input's mapping, so the helpers that compute or send them need
// showPanel() to have run.
class PreviewInputTest : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        // Three columns over the two rows of the base make six cells a page: picture i of the
        // first six lies at row i / 3, column i % 3. It is set before any document is made, so the
        // flow uses it.
        globals().getDocumentValue().insert(doc::columnCount, 3);
    }

    void showPanel()
    {
        m_selection = std::make_unique<FrameSelection>(model());
        m_panel = std::make_unique<PreviewPanel>(model(), root().imageCache());
        m_panel->setFrameSelection(*m_selection);
        m_panel->resize(700, 600);
        m_panel->show();
        // A fatal failure here leaves only showPanel(); the test goes on with a panel that was not
        // refreshed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->preview().updatePreview();
        // Runs the pending layout and paint events, so that points mapped afterwards refer to the
        // page's settled size.
        QApplication::processEvents();
    }
    QWidget *page() const { return m_panel->pageView(); }
    PreviewInput &input() const { return *m_panel->input(); }
    // Rounded to whole view pixels, as the mouse helpers take a QPoint; a mapped point can be off
    // by half a pixel.
    QPoint viewPointOf(const QPointF &pagePoint) const { return input().mapping().pageToView(pagePoint).toPoint(); }
    QPoint centreOf(int row, int column) { return viewPointOf(frameRect(0, row, column).center()); }

    // Mouse events as the window system sends them: press, moves with the button held, release.
    void press(QPoint at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        // A press names its button both as the cause and as held. A move has no causing button,
        // only held ones, and a release names its button while none is held any more.
        send(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void moveTo(QPoint at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        send(QEvent::MouseMove, at, Qt::NoButton, buttons, modifiers);
    }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        // The event carries the local position and the matching global one, since a handler may
        // read either. sendEvent() returns after the handler has run, so its effects can be
        // checked on the next line.
        QMouseEvent event(type, QPointF(at), page()->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QApplication::sendEvent(page(), &event);
    }

    // Cell (0, 0) placed by hand at offsets (5, 7).
    void placeFirstPictureByHand()
    {
        // The setter takes the value and the key first, then page, row and column, all counted
        // from 0.
        output().setPageItemObject(int(model::PlacementType::Manual), item::placementType, 0, 0, 0);
        output().setPageItemObject(5.0f, item::imageCustomOffsetX, 0, 0, 0);
        output().setPageItemObject(7.0f, item::imageCustomOffsetY, 0, 0, 0);
    }
    QPointF offsetsOfFirst()
    {
        return {output().getPageItemObject(item::imageCustomOffsetX, 0, 0, 0).toDouble(),
                output().getPageItemObject(item::imageCustomOffsetY, 0, 0, 0).toDouble()};
    }
    QUndoStack &undo() { return model().undoStack().stack(); }

    // Declared before m_panel and so destroyed after it: the panel, which was given a reference to
    // this selection, goes first. Both go before the model, which belongs to the base fixture.
    std::unique_ptr<FrameSelection> m_selection;
    std::unique_ptr<PreviewPanel> m_panel;
};

TEST_F(PreviewInputTest, AClickAtAFramesCentreSelectsItAndCtrlASelectsThePage)
{
    makeDocument(6);
    showPanel();
    // Row 1, column 2 is the last of the six cells, so a mix-up of row and column would not go
    // unnoticed.
    QTest::mouseClick(page(), Qt::LeftButton, {}, centreOf(1, 2));
    EXPECT_EQ(m_selection->cells(), (QList<GridCell>{{0, 1, 2}}));

    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // Emptied before each key press, so the second combination cannot pass on what the first
        // one selected.
        m_selection->selectNone();
        QTest::keyClick(page(), Qt::Key_A, modifiers);
        EXPECT_EQ(m_selection->cells().size(), 6) << "modifiers " << modifiers.toInt();
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(m_selection->itemIsHilited({0, i / 3, i % 3})) << i;
    }
}

TEST_F(PreviewInputTest, TheMarqueeFadesInWhileDraggedAndOutAfterwardsThenItsTimerStops)
{
    // The state is first stepped alone, without a panel or timer: twelve ticks are more than the
    // fade-in needs, which shows that alpha stops at 1.
    MarqueeState marquee;
    marquee.active = true;
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(marquee.tick());
    EXPECT_DOUBLE_EQ(marquee.alpha, 1.0);
    EXPECT_EQ(marquee.dashPhase, 2); // 12 steps around a cycle of 10
    marquee.fading = true;
    // The tick that ends the fade returns false and so is not counted in the loop. Starting at 1
    // includes it: nine ticks return true, the tenth false, giving 10.
    int ticks = 1;
    while (marquee.tick())
        ++ticks;
    EXPECT_EQ(ticks, 10);
    EXPECT_FALSE(marquee.active);
    EXPECT_EQ(marquee.alpha, 0.0);

    makeDocument(6);
    showPanel();
    // Four points up and left of the first frame's corner, outside the frame, so the drag starts a
    // marquee and does not take hold of a picture.
    const QPoint start = viewPointOf(frameRect(0, 0, 0).topLeft() - QPointF(4, 4));
    press(start);
    moveTo(start + QPoint(30, 30));
    EXPECT_TRUE(input().marqueeTimerRunning());
    // The animation is stepped by hand. Timers fire only from the event loop, which does not run
    // between these lines, so no extra tick can spoil the counts.
    for (int i = 0; i < 10; ++i)
        input().updateAnimation();
    EXPECT_DOUBLE_EQ(input().marquee().alpha, 1.0);
    release(start + QPoint(30, 30));
    int fadeTicks = 0;
    // The limit of 20 ends the loop if the timer fails to stop; the count below then fails instead
    // of the test hanging.
    while (input().marqueeTimerRunning() && fadeTicks < 20) {
        input().updateAnimation();
        ++fadeTicks;
    }
    EXPECT_EQ(fadeTicks, 10);
    EXPECT_FALSE(input().marquee().active);

    // Shift at the first drag event: no timer, and nothing left behind at release.
    press(start);
    moveTo(start + QPoint(30, 30), Qt::ShiftModifier);
    EXPECT_FALSE(input().marqueeTimerRunning());
    // This move comes without Shift, yet no marquee may start: what the first drag event decided
    // holds until the release.
    moveTo(start + QPoint(40, 40));
    EXPECT_FALSE(input().marqueeTimerRunning());
    release(start + QPoint(40, 40));
    EXPECT_FALSE(input().marquee().active);
}

TEST_F(PreviewInputTest, PanningScrollsAgainstThePointerWithinThePage)
{
    // The expected target is start − (to − from), held within 0 and maximum on each axis. In the
    // first case x is 50 − (80 − 100) = 70 and y is 50 − (70 − 100) = 80; in the second x would be
    // 50 − 200 = −150 and becomes 0.
    struct Case
    {
        QPoint start;
        QPointF from, to;
        QPoint maximum, expected;
    };
    const Case cases[] = {
        {{50, 50}, {100, 100}, {80, 70}, {200, 200}, {70, 80}},     // moves against the pointer
        {{50, 50}, {100, 100}, {300, 0}, {200, 200}, {0, 150}},     // not before the start
        {{50, 50}, {100, 100}, {-500, 100}, {200, 200}, {200, 50}}, // not past the end
        {{0, 0}, {100, 100}, {0, 0}, {0, 0}, {0, 0}},               // fitted: nothing to scroll
    };
    for (const Case &c : cases)
        EXPECT_EQ(workspace::panScrollTarget(c.start, c.from, c.to, c.maximum), c.expected)
            << c.to.x() << "," << c.to.y();

    // Alt-drag on the zoomed page, beyond its edge.
    makeDocument(6);
    showPanel();
    m_panel->preview().setZoomFactor(2.0);
    m_panel->applyZoom(false);
    // The scroll bar gets its new range while the layout events run; before that, the maximum
    // checked below could still be that of the fitted page.
    QApplication::processEvents();
    auto *scroll = m_panel->findChild<QScrollArea *>();
    QScrollBar *h = scroll->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    // A start away from 0 leaves room to scroll both ways: dragging 25 to the left gives 10 + 25 =
    // 35, and the later drag far to the right would go below 0 and stops there.
    h->setValue(10);
    const QPoint at = centreOf(0, 0);
    // Over the page the open hand shows while Alt is down, the closed hand while panning.
    QEnterEvent enter{QPointF(at), QPointF(at), page()->mapToGlobal(QPointF(at))};
    QApplication::sendEvent(page(), &enter);
    // For a modifier key, QKeyEvent::modifiers() flips that key's own bit. The press is therefore
    // built without Alt and reports it, and the release further down is built with Alt and reports
    // none.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(page(), &altDown);
    EXPECT_EQ(page()->cursor().shape(), Qt::OpenHandCursor);
    press(at, Qt::AltModifier);
    EXPECT_TRUE(input().panning());
    EXPECT_EQ(page()->cursor().shape(), Qt::ClosedHandCursor);
    moveTo(at - QPoint(25, 0), Qt::AltModifier);
    EXPECT_EQ(h->value(), 35);
    moveTo(at + QPoint(400, 0), Qt::NoModifier); // Alt let go: still panning until release
    EXPECT_EQ(h->value(), 0);
    release(at + QPoint(400, 0));
    EXPECT_FALSE(input().panning());
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(page(), &altUp);
    EXPECT_EQ(page()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(m_selection->cells().isEmpty()); // a pan selects nothing
}

TEST_F(PreviewInputTest, AHandPlacedPictureFollowsThePointerAtEveryZoomWithOneUndoStepAGesture)
{
    makeDocument(6);
    placeFirstPictureByHand();
    showPanel();
    // The second round starts from where the first one's redo left the picture, so the offsets are
    // read anew and no round relies on (5, 7).
    for (const double zoom : {1.0, 2.0}) {
        m_panel->preview().setZoomFactor(zoom);
        m_panel->applyZoom(false);
        QApplication::processEvents();
        const QPointF before = offsetsOfFirst();
        const QPoint at = centreOf(0, 0);
        press(at);
        ASSERT_EQ(m_selection->cells(), (QList<GridCell>{{0, 0, 0}}));
        ASSERT_EQ(undo().count(), 0); // the click emptied it
        // The three moves tell the two ways of dragging apart: measured from the press, x ends 40
        // view points on, while adding up each event's distance would give 10 + 25 + 40 = 75.
        moveTo(at + QPoint(10, 4));
        EXPECT_TRUE(input().liveImageDragActive());
        EXPECT_TRUE(output().getPageItemObject(item::isLiveImageDrag, 0, 0, 0).toBool());
        moveTo(at + QPoint(25, -8));
        moveTo(at + QPoint(40, -20));
        // Each event moves from the offsets at the press by the pointer's distance in page
        // points (y downward), whatever the zoom.
        const double pointsPerViewPoint = input().mapping().scale;
        EXPECT_NEAR(offsetsOfFirst().x(), before.x() + 40 * pointsPerViewPoint, 0.01) << "zoom " << zoom;
        EXPECT_NEAR(offsetsOfFirst().y(), before.y() - 20 * pointsPerViewPoint, 0.01) << "zoom " << zoom;
        release(at + QPoint(40, -20));
        EXPECT_FALSE(input().liveImageDragActive());
        EXPECT_FALSE(output().getPageItemObject(item::isLiveImageDrag, 0, 0, 0).toBool());
        // One step for the whole gesture, and it returns to the offsets at the press.
        EXPECT_EQ(undo().count(), 1) << "zoom " << zoom;
        const QPointF after = offsetsOfFirst();
        undo().undo();
        EXPECT_NEAR(offsetsOfFirst().x(), before.x(), 0.01);
        EXPECT_NEAR(offsetsOfFirst().y(), before.y(), 0.01);
        // Redo has to bring back the end of the gesture, not merely run; it also leaves the
        // picture moved for the next zoom.
        undo().redo();
        EXPECT_NEAR(offsetsOfFirst().x(), after.x(), 0.01);
    }
}

TEST_F(PreviewInputTest, WhileDraggedAHandPlacedPictureShowsFaintlyBeyondItsFrame)
{
    makeDocument(6);
    placeFirstPictureByHand();
    // Half the picture (120 × 90 points) lies left of its frame, in the page margin.
    output().setPageItemObject(-60.0f, item::imageCustomOffsetX, 0, 0, 0);
    showPanel();
    const QRectF frame = frameRect(0, 0, 0);
    const QSizeF pageSize = m_panel->preview().pageSize();
    // The picture spans 60 points to either side of the frame's left edge and begins 7 below its
    // top, so 7 + 45 is its middle height. Fifteen points left of the edge is still on the picture
    // but outside the frame; 30 points right is on both.
    const QPoint beyond(int(frame.left()) - 15, int(frame.top()) + 7 + 45);
    const QPoint inside(int(frame.left()) + 30, beyond.y());
    // Draws at the page's own size, one pixel a point, so page points serve directly as pixel
    // positions. It repeats while pictures are pending, because qWaitFor() runs the event loop
    // between tries and lets them arrive.
    const auto shownAt = [&](QPoint at) {
        workspace::PreviewImage image;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                image = m_panel->preview().render(pageSize, QRect(QPoint(0, 0), pageSize.toSize()), 1.0);
                return !image.picturesPending;
            },
            5000))
            << "the page was never drawn with its picture";
        return image.image.pixel(at);
    };
    for (const bool dragged : {false, true}) {
        output().setPageItemObject(dragged, item::isLiveImageDrag, 0, 0, 0);
        EXPECT_TRUE(near(shownAt(inside), kColours[0])) << "dragged " << dragged;
        // A faint layer of the red (220, 30, 30) over a light page pulls green well down while red
        // stays high. Without the drag the same point has to keep the page's own light colour, so
        // the condition must equal `dragged`.
        const QRgb outside = shownAt(beyond);
        EXPECT_EQ(qGreen(outside) < 225 && qRed(outside) > 200, dragged) << std::hex << outside;
    }
}

TEST_F(PreviewInputTest, TheWheelTurnsPagesWhileTheWholePageShowsAndScrollsItWhenZoomedIn)
{
    makeDocument(8); // two pages of six
    showPanel();
    QWidget *viewport = m_panel->findChild<QScrollArea *>()->viewport();
    QScrollBar *v = m_panel->findChild<QScrollArea *>()->verticalScrollBar();
    quint64 wheelTime = 1000;
    const auto wheelDown = [&] {
        const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
        // An angle delta of −120 is one notch of an ordinary wheel towards the user; there is no
        // pixel delta.
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Each its own gesture: a quiet interval before it.
        wheelTime += quint64(workspace::WheelPaging::kQuietMs) * 2;
        wheel.setTimestamp(wheelTime);
        QApplication::sendEvent(viewport, &wheel);
    };
    struct Case
    {
        double zoom;
        bool turns;
    };
    for (const Case c : {Case{0.8, true}, Case{1.0, true}, Case{2.0, false}}) {
        // A case that turned the page left page 2 showing, so each round first goes back to page
        // 1.
        m_panel->preview().previousPage();
        m_panel->preview().setZoomFactor(c.zoom);
        m_panel->applyZoom(false);
        QApplication::processEvents();
        // Starting from the top means that any value above 0 afterwards comes from this wheel
        // event.
        v->setValue(0);
        wheelDown();
        EXPECT_EQ(m_panel->preview().previewPageNumber(), c.turns ? 2 : 1) << "zoom " << c.zoom;
        EXPECT_EQ(v->value() > 0, !c.turns) << "zoom " << c.zoom;
    }
}

TEST_F(PreviewInputTest, EscRefusesTheNextUpdateOfTheFileDragInProgressOnly)
{
    makeDocument(2);
    showPanel();
    page()->setFocus();
    // Esc with no drag over the page: the next drag is not refused.
    QTest::keyClick(page(), Qt::Key_Escape);
    // Entering begins a new drag, so an Esc pressed earlier must not count against it.
    input().fileDragEntered();
    EXPECT_TRUE(input().fileDragMoved());
    // Esc during a drag refuses its next update, which ends the hover; it goes on after.
    QTest::keyClick(page(), Qt::Key_Escape);
    // fileDragMoved() answers whether the update is accepted. The refusal uses up the Esc: this
    // update returns false and ends the hover, and the next is accepted and hovers again.
    EXPECT_FALSE(input().fileDragMoved());
    EXPECT_FALSE(input().fileDragHovering());
    EXPECT_TRUE(input().fileDragMoved());
    EXPECT_TRUE(input().fileDragHovering());
    input().fileDragEnded();
}

} // namespace
} // namespace vellora::testing
