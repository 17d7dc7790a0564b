/*
 * Draws the working marks laid over a page in the preview: dashed frame guides, drop zones with
 * symbols, corner badges, margin guides and the arrows that link flow cells. Control enters at
 * draw, which does nothing unless the context can draw and is a preview; the flags PreviewGuides
 * and FlowLinks then switch their two parts independently. The guides part walks the grid row by
 * row and passes each marked cell with its picture state to drawCellMarks. Sizes and arrow shapes
 * come from free functions that compute geometry without touching cairo. Symbols and badges share
 * one cache of rendered icons, kept between calls.
 */
#include "workspace/PreviewMarks.h"

#include "model/PageModel.h"
#include "model/keys/PageKeys.h"
#include "platform/PictureLoader.h"
#include "platform/RectString.h"
#include "render/FrameDrawing.h"
#include "render/FrameGeometry.h"
#include "render/MarginGuides.h"
#include "render/PageComposerSetup.h"
#include "render/SettingsValues.h"
#include "render/TextBox.h"
#include "workspace/ThumbnailPictureSource.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <optional>

namespace vellora::workspace {

namespace item = model::keys::pageItem;

namespace {

// Taken off the shaft at both ends. The tip stays on the segment's end, so this is also the length
// of the head.
constexpr double kArrowInset = 17.0;
constexpr double kArrowHalfWidth = 7.0;
// In page units, whatever the size of the frame; only the pixel count of the rendered icon follows
// the zoom.
constexpr double kBadgeSide = 30.0;
// Keeps the rendered symbols of a few zoom levels.
constexpr int kMaxCachedIcons = 64;

// A cell absent from the page arrives as an empty map and gets the fallback -1.
qint64 cellType(const QVariantMap &cell)
{
    return render::numberOr<qint64>(cell, item::itemType, -1);
}

void strokeFrameGuide(cairo_t *cr, const render::RenderContext &context, const render::FrameSettings &frame,
                      const QRectF &area)
{
    const QPainterPath outline = render::bezierPathWithShape(frame.shape, area, frame.cornerRadius);
    if (outline.isEmpty())
        return;
    // Dashes and gaps are both two line widths long, so the pattern keeps its proportions when the
    // guide width changes.
    const double w = context.guideLineWidth();
    const double dash[] = {2 * w, 2 * w};
    cairo_save(cr);
    render::appendPathToCairo(cr, outline);
    // White under the difference operator inverts what lies below, so the guide shows on light and
    // dark pictures alike: at 0.7 opaque white drops to 0.3 and opaque black rises to 0.7.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_line_width(cr, w);
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void strokeDropZone(cairo_t *cr, const QRectF &square)
{
    const double dash[] = {6, 6};
    cairo_save(cr);
    QPainterPath path;
    // At most half the side, so that the corner arcs of a small square cannot overlap.
    const double radius = std::min(10.0, square.width() / 2);
    path.addRoundedRect(square, radius, radius);
    render::appendPathToCairo(cr, path);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_line_width(cr, 2.0);
    // Round caps add half the line width at both ends of a dash: with width 2, the 6 on and 6 off
    // look like 8 on and 4 off.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawArrow(cairo_t *cr, const render::RenderContext &context, const QLineF &segment)
{
    const LinkArrow arrow = linkArrow(segment);
    if (arrow.head.isEmpty())
        return;
    const double u = context.guideLineWidth();
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, arrow.shaft.x1(), arrow.shaft.y1());
    cairo_line_to(cr, arrow.shaft.x2(), arrow.shaft.y2());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 4 * u);
    // The path is kept for the second stroke. Blue at two widths over white at four leaves a white
    // rim one width wide on each side, which sets the shaft off from dark pictures.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 2 * u);
    cairo_stroke(cr);
    cairo_move_to(cr, arrow.head[0].x(), arrow.head[0].y());
    for (int i = 1; i < arrow.head.size(); ++i)
        cairo_line_to(cr, arrow.head[i].x(), arrow.head[i].y());
    cairo_close_path(cr);
    // Filled and then stroked with the blue and the width still set from the shaft, so the head
    // comes out one guide width larger all round than its triangle.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

// The centred square keeps at least 10 units to each edge and is 70 at most. An area of 100 by 60
// leaves min(80, 40) and gets a side of 40; one whose shorter side is 28 or less gets an empty
// rectangle, which callers take as no drop zone.
QRectF dropZoneSquare(const QRectF &area)
{
    const double available = std::min(area.width() - 20.0, area.height() - 20.0);
    if (!(available > 8.0))
        return {};
    const double side = std::min(70.0, available);
    return QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
}

// About two thirds of the square, held between 10 and 34: a side of 40 gives 27.2, a side of 70
// stops at 34, and a side of 12 is raised from 8.16 to 10.
double dropZoneSymbolSide(double side)
{
    return std::max(10.0, std::min(0.68 * side, 34.0));
}

// Links flow cells in reading order, across row ends too. Cells of other types are stepped over
// without breaking the chain, so a flow cell, an embedded one and another flow cell give one
// segment from the first to the third. Fewer than two flow cells give none.
std::vector<QLineF> flowLinkSegments(const QVariantMap &page, qint64 rowCount, qint64 columnCount)
{
    std::vector<QLineF> segments;
    std::optional<QPointF> previous;
    for (qint64 r = 0; r < rowCount; ++r) {
        for (qint64 c = 0; c < columnCount; ++c) {
            const QVariantMap cell = page.value(model::pageItemKey(r, c)).toMap();
            const qint64 type = cellType(cell);
            if (type != qint64(model::ItemType::AutoFlowPicture) && type != qint64(model::ItemType::EmptyAutoFlow))
                continue;
            const QPointF centre = platform::rectFromString(cell.value(item::pictureBoxRect).toString()).center();
            if (previous)
                segments.emplace_back(*previous, centre);
            previous = centre;
        }
    }
    return segments;
}

LinkArrow linkArrow(const QLineF &segment)
{
    LinkArrow arrow;
    const double length = segment.length();
    // Two centres on the same point have no direction, and the division below would be by zero.
    // The empty head tells drawArrow to draw nothing.
    if (!(length > 0))
        return arrow;
    // Unit vector from the end back towards the start.
    const QPointF back = (segment.p1() - segment.p2()) / length;
    const QPointF side(-back.y(), back.x());
    // For a segment from (0, 0) to (100, 0) the base is (83, 0), the shaft runs from 17 to 83, and
    // the head has its tip at (100, 0) and corners at (83, -7) and (83, 7).
    const QPointF base = segment.p2() + back * kArrowInset;
    arrow.shaft = QLineF(segment.p1() - back * kArrowInset, base);
    arrow.head << segment.p2() << base + side * kArrowHalfWidth << base - side * kArrowHalfWidth;
    return arrow;
}

platform::CairoSurface PreviewMarks::icon(const QString &name, int pixels)
{
    // The pixel size is part of the key because the same icon is rendered anew for each zoom
    // level.
    const QString key = name + QLatin1Char('@') + QString::number(pixels);
    if (const auto found = m_icons.constFind(key); found != m_icons.constEnd())
        return *found;
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    // Failures return a null surface and are not cached; both callers test for it and skip the
    // drawing.
    if (!renderer.isValid() || pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the icon is blended in.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is turned into a surface.
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    if (m_icons.size() >= kMaxCachedIcons)
        m_icons.clear();
    const platform::CairoSurface surface = platform::surfaceForImage(image);
    m_icons.insert(key, surface);
    return surface;
}

void PreviewMarks::drawSymbol(cairo_t *cr, const QString &name, const QRectF &square, double pixelsPerPoint)
{
    const double side = dropZoneSymbolSide(square.width());
    // Rounded up so that the icon is shrunk rather than enlarged, up to the cap of 1024: a side of
    // 34 at 1.5 pixels per point gives 51 pixels, which the scale below brings back to 34 units.
    const int pixels = std::clamp(int(std::ceil(side * pixelsPerPoint)), 1, 1024);
    const platform::CairoSurface surface = icon(name, pixels);
    if (!surface)
        return;
    const QRectF dest(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
    // A faint symbol that shows on any background: its shape masks a light difference.
    cairo_save(cr);
    cairo_translate(cr, dest.x(), dest.y());
    cairo_scale(cr, side / pixels, side / pixels);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_mask_surface(cr, surface.get(), 0, 0);
    cairo_restore(cr);
}

void PreviewMarks::drawBadge(const render::RenderContext &context, const QString &name, const QRectF &frame, int angle,
                             double pixelsPerPoint)
{
    const int pixels = std::clamp(int(std::ceil(kBadgeSide * pixelsPerPoint)), 1, 1024);
    const platform::CairoSurface surface = icon(name, pixels);
    if (!surface || frame.isEmpty())
        return;
    cairo_t *cr = context.cr();
    cairo_save(cr);
    // The badge is then placed in the frame's own unrotated coordinates and turns with it.
    render::applyRotationAndTranslationForPictureBox(cr, frame, angle);
    // A frame smaller than the badge shows only the badge's top-left part.
    cairo_rectangle(cr, frame.x(), frame.y(), frame.width(), frame.height());
    cairo_clip(cr);
    platform::paintSurface(cr, surface.get(), QRectF(frame.topLeft(), QSizeF(kBadgeSide, kBadgeSide)));
    cairo_restore(cr);
}

namespace {

// The symbol a cell's drop zone shows: where a picture can go, a missing picture, or one not drawn yet.
QString dropZoneSymbol(bool holdsPicture, bool emptyCell, PreviewPictureState state)
{
    // This test must come first: for a cell that holds no picture, draw passes Missing merely as a
    // filler, which would otherwise pick the wrong symbol.
    if (!holdsPicture || emptyCell)
        return QStringLiteral("preview-drop");
    if (state == PreviewPictureState::Missing)
        return QStringLiteral("preview-missing");
    if (state != PreviewPictureState::Drawn)
        return QStringLiteral("preview-picture");
    // A drawn picture needs no symbol; the caller skips the empty name.
    return {};
}

} // namespace

void PreviewMarks::drawCellMarks(const render::RenderContext &context, const render::PageComposerSetup &setup,
                                 const render::TextBoxTarget &textTarget, const QVariantMap &cellItem,
                                 PreviewPictureState state, double pixelsPerPoint)
{
    cairo_t *cr = context.cr();
    const qint64 type = cellType(cellItem);
    const bool holdsPicture = model::itemTypeHoldsPicture(type);
    const render::FrameCell cell = render::FrameCell::fromPageItem(cellItem);
    const QRectF area = render::pictureAreaForCell(cell, setup.frames);

    cairo_save(cr);
    render::applyRotationAndTranslationForPictureBox(cr, area, cell.angle);
    strokeFrameGuide(cr, context, setup.frames.frame, area);
    const QRectF square = dropZoneSquare(area);
    // A skipped cell gets its badge instead of a drop zone.
    if (!square.isEmpty() && type != qint64(model::ItemType::Skipped)) {
        const bool dropsHere = !holdsPicture || cell.isEmpty();
        // Smaller squares show the symbol alone, without the dashed border.
        if (dropsHere && square.width() > 50)
            strokeDropZone(cr, square);
        if (const QString symbol = dropZoneSymbol(holdsPicture, cell.isEmpty(), state); !symbol.isEmpty())
            drawSymbol(cr, symbol, square, pixelsPerPoint);
    }
    // The rotation has to be undone here, since the caption box and the badges below are given the
    // angle themselves and would be turned twice.
    cairo_restore(cr);

    if (type == qint64(model::ItemType::EmptyAutoFlow) && setup.addCaptions)
        render::drawTextBox(textTarget, render::textBoxRectForCaption(cell.frame, cell.angle, setup.captionBox),
                            QString(), setup.captionStyle, cell.angle);
    if (type == qint64(model::ItemType::Skipped))
        drawBadge(context, QStringLiteral("badge-skipped"), cell.frame, cell.angle, pixelsPerPoint);
    else if (type == qint64(model::ItemType::Embedded))
        drawBadge(context, QStringLiteral("badge-embedded"), cell.frame, cell.angle, pixelsPerPoint);
}

void PreviewMarks::draw(const render::RenderContext &context, const render::PageComposerSetup &setup,
                        const QVariantMap &page, int pageNumber, const ThumbnailPictureSource &pictures,
                        double pixelsPerPoint)
{
    if (!context.canDraw() || !context.isPreview())
        return;
    if (context.flags.testFlag(render::RenderFlag::PreviewGuides)) {
        render::drawPreviewMarginGuides(context, render::MarginGuideSettings::fromDocument(setup.document), pageNumber);
        const render::TextBoxTarget textTarget = render::textBoxTarget(context);
        // Counts only the cells that hold a picture, in the same row-by-row order, to address
        // their states in the picture source: a picture, a skipped cell and a picture use indexes
        // 0 and 1. Any change to the filter below must still let every picture cell reach the
        // increment, or later cells show another picture's state.
        int pictureIndex = 0;
        for (qint64 r = 0; r < setup.rowCount; ++r) {
            for (qint64 c = 0; c < setup.columnCount; ++c) {
                const QVariantMap cellItem = page.value(model::pageItemKey(r, c)).toMap();
                const qint64 type = cellType(cellItem);
                const bool holdsPicture = model::itemTypeHoldsPicture(type);
                if (!holdsPicture && type != qint64(model::ItemType::Skipped)
                    && type != qint64(model::ItemType::EmptyAutoFlow))
                    continue;
                const PreviewPictureState state =
                    holdsPicture ? pictures.stateOf(pictureIndex++) : PreviewPictureState::Missing;
                drawCellMarks(context, setup, textTarget, cellItem, state, pixelsPerPoint);
            }
        }
    }
    // Comes after the guides so that the arrows lie on top of them.
    if (context.flags.testFlag(render::RenderFlag::FlowLinks))
        for (const QLineF &segment : flowLinkSegments(page, setup.rowCount, setup.columnCount))
            drawArrow(context.cr(), context, segment);
}

} // namespace vellora::workspace
