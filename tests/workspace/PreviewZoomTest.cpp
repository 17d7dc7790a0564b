// Zoom arithmetic of the page preview: steps, limits, buttons, centring and the point
// kept in the middle.
#include "workspace/PreviewZoom.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vellora::workspace {
namespace {

TEST(PreviewZoom, StepsStayWithinTheLimitsAndTheButtonsFollow)
{
    struct Case
    {
        const char *name;
        double start;
        int steps; // positive in, negative out
        double expected;
        bool inEnabled;
        bool outEnabled;
    };
    // The buttons are not symmetrical. At 1.25^9, about 7.45, zooming in is still allowed although
    // the step is cut to 8. At 0.8^10, about 0.107, zooming out is already disabled because a full
    // step would fall below 0.1.
    const Case cases[] = {
        {"nine in", 1.0, 9, std::pow(1.25, 9), true, true},
        {"tenth in clamps to 8", 1.0, 10, 8.0, false, true},
        {"nine out still enables out", 1.0, -9, std::pow(0.8, 9), true, true},
        {"ten out disables out", 1.0, -10, std::pow(0.8, 10), true, false},
        {"eleventh out clamps to 0.1", 1.0, -11, 0.1, true, false},
        {"out from 8 is 6.4", 8.0, -1, 6.4, true, true},
        {"a broken factor counts as 1", std::nan(""), 1, 1.25, true, true},
    };
    for (const Case &c : cases) {
        double factor = c.start;
        // The step functions are called without asking canZoomIn() or canZoomOut(), so the limits
        // must hold inside them as well.
        for (int i = 0; i < std::abs(c.steps); ++i)
            factor = c.steps > 0 ? zoomedIn(factor) : zoomedOut(factor);
        EXPECT_NEAR(factor, c.expected, 1e-9) << c.name;
        EXPECT_EQ(canZoomIn(factor), c.inEnabled) << c.name;
        EXPECT_EQ(canZoomOut(factor), c.outEnabled) << c.name;
    }
}

TEST(PreviewZoom, TheBaseFitIsTheLargestSizeThatFits)
{
    // The smaller ratio decides: 400 / 842 is less than 400 / 595, so the height fills the area
    // and the width becomes about 282.7.
    EXPECT_EQ(previewBaseFitSize(QSizeF(595, 842), QSizeF(400, 400)), QSizeF(595 * 400.0 / 842, 400));
    EXPECT_EQ(previewBaseFitSize(QSizeF(842, 595), QSizeF(400, 800)), QSizeF(400, 595 * 400.0 / 842));
    // A page or an area without width or height gives an empty size, not a division by zero.
    EXPECT_TRUE(previewBaseFitSize(QSizeF(0, 842), QSizeF(400, 400)).isEmpty());
    EXPECT_TRUE(previewBaseFitSize(QSizeF(595, 842), QSizeF(400, 0)).isEmpty());
}

TEST(PreviewZoom, ASmallPageIsCentredWithFlooredMarginsInTheVisibleArea)
{
    const QRectF visible(0, 0, 401, 301);
    // There is no earlier page rectangle here, so no page point has to be kept and the page is
    // simply centred.
    const PreviewZoomLayout layout = layoutPreviewZoom(0.5, QSizeF(300, 200), visible, QRectF(), false);
    EXPECT_EQ(layout.pageSize, QSizeF(150, 100));
    // The container is never smaller than the visible area; the space left around the page lies
    // inside it.
    EXPECT_EQ(layout.containerSize, QSizeF(401, 301));
    EXPECT_EQ(layout.pageOrigin, QPointF(125, 100)); // floor(251 / 2), floor(201 / 2)
    EXPECT_EQ(layout.scrollPosition, QPointF(0, 0));
}

TEST(PreviewZoom, ZoomingKeepsTheCentredPagePointUnlessTheEdgeStopsIt)
{
    struct Case
    {
        const char *name;
        QPointF scroll;        // visible area's corner before
        QPointF expectedPoint; // the page point (fractions) centred afterwards
        QPointF expectedScroll;
    };
    // A 400 × 300 view over a page 800 × 600 large (zoom 2 of a 400 × 300 fit), zoomed to 4.
    const Case cases[] = {
        {"middle", QPointF(200, 150), QPointF(0.5, 0.5), QPointF(600, 450)},
        {"left edge", QPointF(0, 0), QPointF(0.25, 0.25), QPointF(200, 150)},
        {"right edge", QPointF(400, 300), QPointF(0.75, 0.75), QPointF(1000, 750)},
    };
    for (const Case &c : cases) {
        const QRectF visible(c.scroll, QSizeF(400, 300));
        const PreviewZoomLayout layout =
            layoutPreviewZoom(4.0, QSizeF(400, 300), visible, QRectF(0, 0, 800, 600), true);
        EXPECT_EQ(layout.pageSize, QSizeF(1600, 1200)) << c.name;
        EXPECT_EQ(layout.scrollPosition, c.expectedScroll) << c.name;
        // The centre is measured from the page's corner, so that margins in the container would
        // not shift the fraction.
        const QPointF centre = (layout.scrollPosition + QPointF(200, 150) - layout.pageOrigin);
        EXPECT_NEAR(centre.x() / 1600, c.expectedPoint.x(), 1e-9) << c.name;
        EXPECT_NEAR(centre.y() / 1200, c.expectedPoint.y(), 1e-9) << c.name;
    }
    // Near the edge the scroll position stops at 0 and at the container less the view.
    const PreviewZoomLayout out =
        layoutPreviewZoom(1.25, QSizeF(400, 300), QRectF(400, 300, 400, 300), QRectF(0, 0, 800, 600), true);
    // Keeping the point at 0.75 would need 0.75 × 500 - 200 = 175 across and 131.25 down, beyond
    // what can be scrolled, so both are cut to the limit.
    EXPECT_EQ(out.scrollPosition, QPointF(100, 75)); // at most 500 − 400 and 375 − 300
}

} // namespace
} // namespace vellora::workspace
