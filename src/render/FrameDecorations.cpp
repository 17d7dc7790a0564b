/*
 * Draws what surrounds a picture in its frame with cairo: the shadow, the background fill, the
 * stroke, and the border and strip of a polaroid. The settings come from the document's map once
 * and are then passed to each drawing function. Every outline is built upright and then turned
 * about a box, the picture frame for all parts of a polaroid, so that the parts stay together at
 * any angle. A soft shadow is first made as a blurred 8-bit mask and then painted through in the
 * shadow's colour. The drawing functions save and restore the cairo state around their changes.
 */
#include "render/FrameDecorations.h"
#include "render/SettingsValues.h"

#include "model/keys/DocumentKeys.h"
#include "platform/ColorArchive.h"
#include "render/FrameGeometry.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace vellora::render {

namespace {

// Percent to cairo's 0 to 1, held within that range: 75 gives 0.75 and 150 gives 1.
double unitAlpha(float percent)
{
    return std::clamp(double(percent) / 100.0, 0.0, 1.0);
}

// The colour's own alpha is ignored; opacity comes from `alpha` alone. An invalid colour, such as
// one the document doesn't hold, is drawn black.
void setSource(cairo_t *cr, const QColor &color, double alpha)
{
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
    cairo_set_source_rgba(cr, rgb.redF(), rgb.greenF(), rgb.blueF(), alpha);
}

// All four drawing functions below ask this first and draw nothing in a fast preview.
bool fastPreview(const RenderContext &context)
{
    return context.flags.testFlag(RenderFlag::FastPreview);
}

// One pass of a box blur of radius `r` along rows (step 1) or columns (step = stride),
// with zeros beyond the edges; `line` is scratch of the line's length.
void boxBlurLine(uint8_t *data, int length, ptrdiff_t step, int r, std::vector<uint8_t> &line)
{
    // The line is copied because the results overwrite `data` while the window still needs the old
    // values behind it.
    for (int i = 0; i < length; ++i)
        line[size_t(i)] = data[i * step];
    const int width = 2 * r + 1;
    int sum = 0;
    // The window around the first pixel: its left half lies beyond the edge and adds nothing.
    for (int i = 0; i <= std::min(r, length - 1); ++i)
        sum += line[size_t(i)];
    for (int i = 0; i < length; ++i) {
        data[i * step] = uint8_t((sum + width / 2) / width);
        // Moving the window one pixel on adds one value and drops one, so the cost of a line
        // doesn't depend on the radius.
        const int enter = i + r + 1, leave = i - r;
        if (enter < length)
            sum += line[size_t(enter)];
        if (leave >= 0)
            sum -= line[size_t(leave)];
    }
}

// Blurs rows and then columns, three times over, which comes close to a gaussian. A radius of 0
// leaves the mask as it is.
void boxBlur(uint8_t *data, int width, int height, int stride, int radius)
{
    if (radius <= 0)
        return;
    // One scratch line serves both directions, so it has the length of the longer side.
    std::vector<uint8_t> line(size_t(std::max(width, height)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxBlurLine(data + ptrdiff_t(y) * stride, width, 1, radius, line);
        for (int x = 0; x < width; ++x)
            boxBlurLine(data + x, height, stride, radius, line);
    }
}

// The shadow's displacement on the page: the angle runs counter-clockwise with y up.
QPointF shadowDisplacement(const FrameDecorationSettings &settings)
{
    // The sine is negated because the page's y runs down: an angle of 270 with an offset of 4
    // gives (0, 4), straight below. An offset that isn't finite counts as 0.
    double sine = 0, cosine = 1;
    sinCosDegrees(settings.shadowAngle, &sine, &cosine);
    const double d = std::isfinite(settings.shadowOffset) ? settings.shadowOffset : 0.0;
    return QPointF(d * cosine, -d * sine);
}

// Builds the shape upright in `rect` and turns it about `turnBox`, or about `rect` itself when
// that box is null.
QPainterPath turnedShape(const FrameDecorationSettings &settings, const QRectF &rect, int angle, const QRectF &turnBox)
{
    return rotatePath(bezierPathWithShape(settings.shape, rect, settings.cornerRadius), angle,
                      turnBox.isNull() ? rect : turnBox);
}

} // namespace

// Numbers and enumerations missing from the document keep the defaults of the struct, which is why
// each is passed its own member. Missing switches read as off.
FrameDecorationSettings FrameDecorationSettings::fromDocument(const QVariantMap &document)
{
    namespace d = model::keys::document;
    FrameDecorationSettings s;
    s.shape = enumOr(document, d::pictureShapeType, s.shape);
    s.cornerRadius = numberOr<float>(document, d::cornerRadius, s.cornerRadius);
    s.shadowOn = document.value(d::picFrameShadowOn).toBool();
    s.shadowColor = storedColorValue(document.value(d::picFrameShadowColor));
    s.shadowOpacity = numberOr<float>(document, d::picFrameShadowOpacity, s.shadowOpacity);
    s.shadowAngle = numberOr<float>(document, d::picFrameShadowAngle, s.shadowAngle);
    s.shadowOffset = numberOr<float>(document, d::picFrameShadowOffset, s.shadowOffset);
    s.shadowBlur = numberOr<float>(document, d::picFrameShadowBlur, s.shadowBlur);
    s.hasFill = document.value(d::pictureBoxHasColorFill).toBool();
    s.fillColor = storedColorValue(document.value(d::pictureBoxColor));
    s.fillOpacity = numberOr<float>(document, d::pictureBoxOpacity, s.fillOpacity);
    s.strokeOn = document.value(d::picStrokeOn).toBool();
    s.strokeType = enumOr(document, d::picStrokeType, s.strokeType);
    s.strokeWidth = numberOr<float>(document, d::strokeWidth, s.strokeWidth);
    s.strokeColor = storedColorValue(document.value(d::strokeColor));
    s.polaroidWidth = numberOr<float>(document, d::polaroidWidth, s.polaroidWidth);
    s.polaroidColor = storedColorValue(document.value(d::polaroidColor));
    return s;
}

// Returns an empty surface when the path has no usable bounds or cairo can't make the surface.
// Otherwise pixel (i, j) of the mask stands for the point `origin` + (i, j) / `pixelsPerPoint`.
// For a blur of 10, sigma is 5, the scale 1 and the margin 17, so a 100 by 100 shape takes 134 by
// 134 pixels.
platform::CairoSurface blurredShapeMask(const QPainterPath &path, double blur, QPointF *origin, double *pixelsPerPoint)
{
    const QRectF bounds = path.boundingRect();
    if (path.isEmpty() || !bounds.isValid() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return {};
    const double sigma = std::isfinite(blur) && blur > 0 ? blur / 2.0 : 0.0;
    // A soft shadow hides its resolution; a sharp one needs a finer grid.
    double ppp = sigma >= 3.0 ? 1.0 : 2.0;
    // Room for the blur to fade out on each side; without it the shadow would end in a hard edge.
    const double margin = std::ceil(3.0 * sigma) + 2.0;
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    const double longest = std::max(area.width(), area.height()) * ppp;
    // A little under the bounds, so that rounding up the sides stays within them.
    if (longest > kMaxShadowSide - 2)
        ppp *= (kMaxShadowSide - 2) / longest;
    // The extra 1 on each side allows for rounding up. Both sides shrink with the scale, hence the
    // square root: a quarter of the pixels needs half the scale.
    const double pixels = (area.width() * ppp + 1) * (area.height() * ppp + 1);
    if (pixels > double(kMaxShadowPixels))
        ppp *= std::sqrt(double(kMaxShadowPixels) / pixels) * 0.999;
    const int width = std::clamp(int(std::ceil(area.width() * ppp)), 1, kMaxShadowSide);
    const int height = std::clamp(int(std::ceil(area.height() * ppp)), 1, kMaxShadowSide);

    platform::CairoSurface surface =
        platform::CairoSurface::adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (!surface)
        return {};
    {
        // The context lives in this block only, so that it is gone before the pixels are touched
        // directly.
        platform::CairoContext cr(surface.get());
        if (!cr)
            return {};
        // Cairo applies the later call to the path first: the path moves to the area's corner and
        // is then scaled to pixels.
        cairo_scale(cr.get(), ppp, ppp);
        cairo_translate(cr.get(), -area.x(), -area.y());
        appendPathToCairo(cr.get(), path);
        cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
        cairo_fill(cr.get());
    }
    // Cairo asks for a flush before its pixels are changed from outside, and for mark_dirty
    // afterwards.
    cairo_surface_flush(surface.get());
    // Three boxes of width w approximate a gaussian of sigma² = 3 (w² − 1) / 12.
    const double sigmaPixels = sigma * ppp;
    // The formula above solved for r with w = 2r + 1, which makes sigma² = r² + r. A sigma of 5
    // pixels gives 4.52, rounded to 5.
    const int radius = int(std::lround((std::sqrt(4.0 * sigmaPixels * sigmaPixels + 1.0) - 1.0) / 2.0));
    boxBlur(cairo_image_surface_get_data(surface.get()), width, height, cairo_image_surface_get_stride(surface.get()),
            radius);
    cairo_surface_mark_dirty(surface.get());
    // Both results are optional and are written only on success.
    if (origin)
        *origin = area.topLeft();
    if (pixelsPerPoint)
        *pixelsPerPoint = ppp;
    return surface;
}

// Tests the shadow's switch, which drawBoxShadow() doesn't look at, and works out the box that
// casts it.
void drawPictureBoxShadow(const RenderContext &context, const FrameDecorationSettings &settings, const QRectF &frame,
                          float stripHeight, int angle)
{
    if (!settings.shadowOn || fastPreview(context))
        return;
    QRectF rect = frame;
    // The strip hangs below the picture: a frame 200 high with a strip of 40 casts a shadow 240
    // high.
    if (settings.isPolaroid() && std::isfinite(stripHeight))
        rect.setHeight(rect.height() + stripHeight);
    // The polaroid's border and strip turn about the picture area's centre; its shadow
    // turns with them so it stays under the frame it belongs to.
    drawBoxShadow(context, settings, rect, angle, frame);
}

// Draws the shadow and, over it, the filled body. Without a fill the shadow is drawn alone, at its
// full opacity.
void drawBoxShadow(const RenderContext &context, const FrameDecorationSettings &settings, const QRectF &rect, int angle,
                   const QRectF &turnBox)
{
    if (!context.canDraw() || fastPreview(context))
        return;
    const QPainterPath shape = turnedShape(settings, rect, angle, turnBox);
    if (shape.isEmpty())
        return;
    const bool filled = settings.hasFill;
    // A shadow of 50 % under a fill of 50 % is drawn at 0.25; a fill of 0 % leaves neither shadow
    // nor body.
    const double paintAlpha = filled ? unitAlpha(settings.fillOpacity) : 1.0;
    // The shadow of a translucent body is as translucent as the body.
    const double shadowAlpha = unitAlpha(settings.shadowOpacity) * paintAlpha;
    cairo_t *cr = context.cr();
    cairo_save(cr);
    if (shadowAlpha > 0) {
        const QPainterPath cast = shape.translated(shadowDisplacement(settings));
        setSource(cr, settings.shadowColor, shadowAlpha);
        // Written as a negation so that a blur that is not a number also gives the sharp shadow.
        if (!(settings.shadowBlur > 0)) {
            appendPathToCairo(cr, cast);
            cairo_fill(cr);
        } else {
            QPointF origin;
            double ppp = 1;
            // The mask is made from the displaced shape, so its origin already contains the
            // shadow's offset.
            const platform::CairoSurface mask = blurredShapeMask(cast, settings.shadowBlur, &origin, &ppp);
            if (mask) {
                // Maps the mask's pixels back to page points. The inner save and restore keep this
                // scale away from the body drawn next.
                cairo_save(cr);
                cairo_translate(cr, origin.x(), origin.y());
                cairo_scale(cr, 1.0 / ppp, 1.0 / ppp);
                cairo_mask_surface(cr, mask.get(), 0, 0);
                cairo_restore(cr);
                context.target->retain(mask);
            }
        }
    }
    if (filled && paintAlpha > 0) {
        setSource(cr, settings.fillColor, paintAlpha);
        appendPathToCairo(cr, shape);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Fills the frame's shape without the polaroid's strip, and regardless of the shadow's switch.
void drawPictureBoxBackground(const RenderContext &context, const FrameDecorationSettings &settings,
                              const QRectF &frame, int angle)
{
    if (!context.canDraw() || !settings.hasFill || fastPreview(context))
        return;
    const QPainterPath shape = turnedShape(settings, frame, angle, frame);
    if (shape.isEmpty())
        return;
    cairo_t *cr = context.cr();
    cairo_save(cr);
    setSource(cr, settings.fillColor, unitAlpha(settings.fillOpacity));
    appendPathToCairo(cr, shape);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawPictureBoxStrokeAndPolaroid(const RenderContext &context, const FrameDecorationSettings &settings,
                                     const QRectF &frame, const QRectF &polaroidBox, float stripHeight, int angle)
{
    if (!context.canDraw() || fastPreview(context))
        return;
    cairo_t *cr = context.cr();
    const bool polaroid = settings.isPolaroid();
    // A polaroid has a width and colour of its own, and its border is drawn even when the stroke
    // is switched off.
    const double width = polaroid ? settings.polaroidWidth : settings.strokeWidth;
    const QColor &color = polaroid ? settings.polaroidColor : settings.strokeColor;
    const bool lineOn = polaroid || settings.strokeOn;

    if (lineOn && width > 0 && std::isfinite(width)) {
        const QPainterPath outline = turnedShape(settings, frame, angle, frame);
        if (!outline.isEmpty()) {
            cairo_save(cr);
            // Cairo centres a line on its path, so a width of 6 reaches 3 beyond the frame and 3
            // into the picture.
            cairo_set_line_width(cr, width);
            // Dashes and gaps grow with the line: a width of 3 gives 6 on and 6 off. A polaroid's
            // border stays solid.
            if (!polaroid && settings.strokeType == model::StrokeType::Dashed) {
                const double dashes[] = {2.0 * width, 2.0 * width};
                cairo_set_dash(cr, dashes, 2, 0);
            }
            setSource(cr, color, 1.0);
            appendPathToCairo(cr, outline);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    }

    if (polaroid && stripHeight > 0 && std::isfinite(stripHeight)) {
        // The strip is the lowest part of the polaroid's box: in a box 240 high from y = 0, a
        // strip of 40 starts at y = 200.
        const QRectF strip(polaroidBox.x(), polaroidBox.y() + polaroidBox.height() - stripHeight, polaroidBox.width(),
                           stripHeight);
        // The strip turns about the picture area's centre, together with the border.
        const QPainterPath path =
            rotatePath(bezierPathWithShape(PictureShapeType::Polaroid, strip, settings.cornerRadius), angle, frame);
        cairo_save(cr);
        setSource(cr, settings.polaroidColor, 1.0);
        appendPathToCairo(cr, path);
        // The fill has to preserve the path, as cairo_fill() would clear it and leave the stroke
        // nothing to draw. Without a usable width the strip is only filled.
        if (settings.polaroidWidth > 0 && std::isfinite(settings.polaroidWidth)) {
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, settings.polaroidWidth);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

} // namespace vellora::render
