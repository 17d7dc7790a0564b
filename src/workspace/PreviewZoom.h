#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The zoom of the page preview as pure arithmetic, so that it can be checked without
// widgets: zoom 1 fits the whole page into the visible area, steps multiply or divide
// by 1.25 within 0.1 … 8, the page stays centred while it is smaller than the visible
// area, and a step keeps the point in the middle of the visible area in the middle.
// Sizes are in view points (device-independent pixels), y growing downward.

namespace vellora::workspace {

inline constexpr double kMinPreviewZoom = 0.1;
inline constexpr double kMaxPreviewZoom = 8.0;
inline constexpr double kPreviewZoomStep = 1.25;

// The factor within the limits; anything not a number or not positive counts as 1.
double clampedPreviewZoom(double factor);
// One step in or out from `factor`, within the limits.
double zoomedIn(double factor);
double zoomedOut(double factor);
// Whether the buttons can step further (fit is always enabled).
bool canZoomIn(double factor);
bool canZoomOut(double factor);

// The page's size at zoom 1: the largest size of its proportions that fits the visible
// area. Empty when either size has no area.
QSizeF previewBaseFitSize(const QSizeF &pageSize, const QSizeF &visibleSize);

// Where the scroll area shows the zoomed page.
struct PreviewZoomLayout
{
    double factor = 1.0;    // the factor as applied (within the limits)
    QSizeF pageSize;        // the page widget's size: base fit size × factor
    QSizeF containerSize;   // the scrolled area: the page size, never smaller than the visible area
    QPointF pageOrigin;     // the page within the container, centred (floor-rounded) while smaller
    QPointF scrollPosition; // the visible area's top-left corner in the container afterwards
};

// Lays the page out at `factor` (brought within the limits) for a base fit size.
// `visible` is the container's visible rectangle and `pageFrame` the page's current
// rectangle in it, both before the change. With `keepCentre` the page point in the
// middle of the visible area stays there (as far as the scroll limits allow); otherwise
// the scroll position is only kept within the new limits.
PreviewZoomLayout layoutPreviewZoom(double factor, const QSizeF &baseFitSize, const QRectF &visible,
                                    const QRectF &pageFrame, bool keepCentre);

} // namespace vellora::workspace
