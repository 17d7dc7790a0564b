/*
 * Works out the preview's zoom factor and, from it, the size, position and scroll offset of the
 * page. The functions keep no state: callers pass the current geometry in and apply the returned
 * values themselves. The base fit size is computed first and then handed to the layout, which
 * multiplies it by the clamped factor.
 */
#include "workspace/PreviewZoom.h"

#include <algorithm>
#include <cmath>

namespace vellora::workspace {

double clampedPreviewZoom(double factor)
{
    // Tested before the clamp, which would pass NaN through unchanged and turn infinity into the
    // upper limit instead of 1.
    if (!std::isfinite(factor) || factor <= 0)
        return 1.0;
    return std::clamp(factor, kMinPreviewZoom, kMaxPreviewZoom);
}

double zoomedIn(double factor)
{
    // Clamping first makes the step start from a factor that can really be shown; clamping again
    // holds the result, so 7 becomes 8.75 and then 8.
    return clampedPreviewZoom(clampedPreviewZoom(factor) * kPreviewZoomStep);
}

double zoomedOut(double factor)
{
    return clampedPreviewZoom(clampedPreviewZoom(factor) / kPreviewZoomStep);
}

// The thresholds sit just inside the limits so that a factor clamped there disables
// its button even after rounding.
bool canZoomIn(double factor)
{
    // The number is tied to kMaxPreviewZoom by hand, as 0.11 below is to kMinPreviewZoom; change
    // them together.
    return factor < 7.99;
}

bool canZoomOut(double factor)
{
    return factor > 0.11;
}

QSizeF previewBaseFitSize(const QSizeF &pageSize, const QSizeF &visibleSize)
{
    if (!(pageSize.width() > 0) || !(pageSize.height() > 0) || !(visibleSize.width() > 0)
        || !(visibleSize.height() > 0))
        return {};
    // The tighter direction decides: a 600 × 800 page in a 900 × 600 area has ratios 1.5 and 0.75,
    // and so becomes 450 × 600.
    const double scale = std::min(visibleSize.width() / pageSize.width(), visibleSize.height() / pageSize.height());
    return QSizeF(pageSize.width() * scale, pageSize.height() * scale);
}

PreviewZoomLayout layoutPreviewZoom(double factor, const QSizeF &baseFitSize, const QRectF &visible,
                                    const QRectF &pageFrame, bool keepCentre)
{
    PreviewZoomLayout layout;
    // The page point in the middle of the visible area, as fractions of the page.
    double fx = 0.5, fy = 0.5;
    if (keepCentre) {
        fx = pageFrame.width() > 0 ? (visible.center().x() - pageFrame.x()) / pageFrame.width() : 0.5;
        fy = pageFrame.height() > 0 ? (visible.center().y() - pageFrame.y()) / pageFrame.height() : 0.5;
        // The middle of the view may lie in the margin beside the page; it then counts as the
        // nearest page edge.
        fx = std::clamp(fx, 0.0, 1.0);
        fy = std::clamp(fy, 0.0, 1.0);
    }
    layout.factor = clampedPreviewZoom(factor);
    layout.pageSize = baseFitSize * layout.factor;
    layout.containerSize = QSizeF(std::max(visible.width(), layout.pageSize.width()),
                                  std::max(visible.height(), layout.pageSize.height()));
    const double x =
        layout.pageSize.width() < visible.width() ? std::floor((visible.width() - layout.pageSize.width()) * 0.5) : 0.0;
    const double y = layout.pageSize.height() < visible.height()
                         ? std::floor((visible.height() - layout.pageSize.height()) * 0.5)
                         : 0.0;
    layout.pageOrigin = QPointF(x, y);

    const double maxX = std::max(layout.containerSize.width() - visible.width(), 0.0);
    const double maxY = std::max(layout.containerSize.height() - visible.height(), 0.0);
    QPointF target = visible.topLeft();
    // Example: a page 800 wide in a view 400 wide with fx 0.5 scrolls to 800 × 0.5 − 200 = 200.
    // With fx 0.1 the result is −120, which the clamp below raises to 0.
    if (keepCentre)
        target = QPointF(layout.pageSize.width() * fx + x - visible.width() * 0.5,
                         layout.pageSize.height() * fy + y - visible.height() * 0.5);
    layout.scrollPosition = QPointF(std::clamp(target.x(), 0.0, maxX), std::clamp(target.y(), 0.0, maxY));
    return layout;
}

} // namespace vellora::workspace
