// The selection overlay: marquee rectangles select the frames they touch (a caption
// alone selects nothing), the outlines are drawn over the page at the zoom's width, and a
// selection change paints the overlay without drawing the page again.
#include "PreviewFixture.h"

#include "model/keys/CaptionsKeys.h"
#include "workspace/FrameSelection.h"
#include "workspace/PreviewInput.h"
#include "workspace/PreviewPanel.h"
#include "workspace/SelectionOverlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace vellora::testing {
namespace {

using workspace::FrameSelection;
using workspace::GridCell;
using workspace::PreviewMapping;
using workspace::PreviewPanel;
using workspace::SelectionOverlay;
namespace doc = model::keys::document;

class SelectionOverlayTest : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        globals().getDocumentValue().insert(doc::columnCount, 3);
        globals().getCaptionsValue().insert(model::keys::captions::addCaptions, true);
    }
    void showPanel()
    {
        m_selection = std::make_unique<FrameSelection>(model());
        m_panel = std::make_unique<PreviewPanel>(model(), root().imageCache());
        m_panel->setFrameSelection(*m_selection);
        m_panel->resize(700, 600);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->preview().updatePreview();
        QApplication::processEvents();
        // Every thumbnail in and drawn, so that no arrival redraws the page during a test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_panel->preview().picturesPending(); }, 20000));
    }
    // A marquee dragged over the page between two page points.
    void dragMarquee(const QPointF &fromPage, const QPointF &toPage)
    {
        QWidget *page = m_panel->pageView();
        const PreviewMapping mapping = m_panel->input()->mapping();
        const QPointF from = mapping.pageToView(fromPage);
        const QPointF to = mapping.pageToView(toPage);
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, page->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(page, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<FrameSelection> m_selection;
    std::unique_ptr<PreviewPanel> m_panel;
};

TEST_F(SelectionOverlayTest, AMarqueeSelectsTheFramesItTouchesButNotACaptionAlone)
{
    makeDocument(6);
    showPanel();
    const QRectF first = frameRect(0, 0, 0);
    const QRectF second = frameRect(0, 0, 1);
    const QRectF caption = m_selection->outlinesOf({0, 0, 0}).caption.boundingRect();
    ASSERT_FALSE(caption.isEmpty());
    ASSERT_GT(caption.top(), first.bottom()); // captions sit below their frames here
    const QPointF out(1, 1);                  // a page point just outside a frame's corner
    struct Case
    {
        const char *name;
        QPointF from, to;
        QList<GridCell> expected;
    };
    const Case cases[] = {
        {"inside one frame", first.center() - QPointF(5, 5), first.center() + QPointF(5, 5), {{0, 0, 0}}},
        {"across two frames", first.center(), second.center() + QPointF(0, 8), {{0, 0, 0}, {0, 0, 1}}},
        {"backwards across two frames", second.center() + QPointF(0, 8), first.center(), {{0, 0, 0}, {0, 0, 1}}},
        {"a caption alone", caption.center() - QPointF(3, 3), caption.center() + QPointF(3, 3), {}},
        {"the margin above the frames",
         first.topLeft() - QPointF(0, 20) + out,
         second.topRight() - QPointF(0, 10) - out,
         {}},
    };
    for (const Case &c : cases) {
        dragMarquee(c.from, c.to);
        EXPECT_EQ(m_selection->cells(), c.expected) << c.name;
    }
    // The caption of a frame the marquee selected is outlined with it.
    dragMarquee(first.center() - QPointF(5, 5), first.center() + QPointF(5, 5));
    const auto outlines = m_panel->selectionOverlay()->selectionOutlines(0);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_FALSE(outlines[0].caption);
    EXPECT_TRUE(outlines[1].caption);
}

TEST_F(SelectionOverlayTest, OutlinesAreTwoPointsAUnitOfZoomButNeverBelowOne)
{
    makeDocument(6);
    showPanel();
    m_selection->selectOne({0, 0, 0});
    const QRectF frame = frameRect(0, 0, 0);
    // Drawn at one view point per page point: a probe just outside the frame's left edge.
    const PreviewMapping identity;
    const QColor accent(0, 0, 255);
    struct Case
    {
        double zoom;
        double width;
    };
    for (const Case c : {Case{0.25, 1.0}, Case{0.5, 1.0}, Case{1.0, 2.0}, Case{2.0, 4.0}}) {
        EXPECT_DOUBLE_EQ(SelectionOverlay::outlineWidth(c.zoom), c.width);
        QImage image(int(frame.right()) + 20, int(frame.bottom()) + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_panel->selectionOverlay()->paint(painter, 0, identity, c.zoom, accent);
        painter.end();
        const int y = int(frame.center().y());
        const int edge = int(std::lround(frame.left()));
        // Half the line lies outside the edge: blue there for wide lines only.
        const QRgb outside = image.pixel(edge - 2, y);
        EXPECT_EQ(qBlue(outside) > 200 && qRed(outside) < 60, c.width >= 4) << "zoom " << c.zoom;
        // Inside, the frame is tinted (fill at 0.2), not covered.
        const QRgb inside = image.pixel(int(frame.center().x()), y);
        EXPECT_GT(qRed(inside), 150) << "zoom " << c.zoom;
        EXPECT_LT(qRed(inside), 250) << "zoom " << c.zoom;
    }
}

TEST_F(SelectionOverlayTest, ASelectionChangeRepaintsTheOverlayWithoutDrawingThePageAgain)
{
    makeDocument(6);
    showPanel();
    QSignalSpy redraws(&m_panel->preview(), &workspace::Preview::pageChanged);
    QTest::mouseClick(m_panel->pageView(), Qt::LeftButton, {},
                      m_panel->input()->mapping().pageToView(frameRect(0, 0, 1).center()).toPoint());
    QTest::keyClick(m_panel->pageView(), Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(m_selection->cells().size(), 6);
    EXPECT_EQ(redraws.count(), 0);
}

} // namespace
} // namespace vellora::testing
