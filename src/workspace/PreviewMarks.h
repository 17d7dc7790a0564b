#pragma once

#include "platform/CairoHandles.h"
#include "render/RenderContext.h"

#include <QHash>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace vellora::render {
struct PageComposerSetup;
struct TextBoxTarget;
} // namespace vellora::render

// The marks only the preview draws over a composed page, to show the layout: the margin
// guides, a dashed guide around every frame, a drop zone with a symbol in frames that
// show no picture (the missing-file symbol where the file is gone or cannot be decoded,
// the picture symbol while previews are off or the thumbnail is on its way), the
// caption guide of empty cells, badges on skipped and embedded cells (under the guides
// flag), and arrows in the order the auto-flow fills the frames (under the links flag).
// Sizes are page points, so the marks scale with the page; line widths are one screen
// pixel at the render's zoom.

namespace vellora::workspace {

class ThumbnailPictureSource;
enum class PreviewPictureState;

// The square of the drop zone centred in a frame's picture area: up to 70 points, with
// a margin of 10 on each side; empty when the frame leaves no more than 8 points for it.
QRectF dropZoneSquare(const QRectF &area);
// The symbol's side in a drop zone of side `side`: 0.68 of it, within 10 … 34 points.
double dropZoneSymbolSide(double side);

// The auto-flow order of a page: from the centre of each taking-part cell (types 0 and
// 2, row by row) to the centre of the next.
std::vector<QLineF> flowLinkSegments(const QVariantMap &page, qint64 rowCount, qint64 columnCount);
// An arrow's shaft (17 points short of either end) and its head (tip at the end, base
// 17 points back, 7 to each side).
struct LinkArrow
{
    QLineF shaft;
    QPolygonF head;
};
LinkArrow linkArrow(const QLineF &segment);

// Draws the marks; keeps the rendered symbols between renders. Main thread.
class PreviewMarks
{
public:
    // `pixelsPerPoint`: device pixels of the render per page point (icon resolution).
    void draw(const render::RenderContext &context, const render::PageComposerSetup &setup, const QVariantMap &page,
              int pageNumber, const ThumbnailPictureSource &pictures, double pixelsPerPoint);

private:
    // The icon at `pixels` square from the resources; null when it cannot be read.
    platform::CairoSurface icon(const QString &name, int pixels);
    void drawSymbol(cairo_t *cr, const QString &name, const QRectF &square, double pixelsPerPoint);
    void drawBadge(const render::RenderContext &context, const QString &name, const QRectF &frame, int angle,
                   double pixelsPerPoint);
    // A picture cell's or empty cell's guide, drop-zone symbol, empty caption and badge.
    void drawCellMarks(const render::RenderContext &context, const render::PageComposerSetup &setup,
                       const render::TextBoxTarget &textTarget, const QVariantMap &cellItem, PreviewPictureState state,
                       double pixelsPerPoint);

    QHash<QString, platform::CairoSurface> m_icons; // "name@pixels"
};

} // namespace vellora::workspace
