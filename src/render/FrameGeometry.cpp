/*
 * Computes where a picture, its outline and its caption land on the page, and hands the result to
 * cairo as transforms and paths. Turns go through sinCosDegrees() and rotationAboutPoint(), so
 * boxes, paths and drawing contexts share one direction and one set of rounding rules. For a
 * frame, placePictureInFrame() yields a PictureLayout, decodePlanForLayout() derives from it the
 * pixels to decode, and applyPictureTransform() maps the decoded surface back onto the same place.
 * The functions share no state; unusable input mostly comes back as an empty path, rectangle or
 * size that the later steps test for and skip.
 */
#include "render/FrameGeometry.h"
#include "render/SettingsValues.h"

#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"

#include <QPolygonF>
#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace vellora::render {

namespace {

// A NaN or infinite component would spread through later arithmetic into paths and matrices, so
// callers test this first and bail out.
bool finiteRect(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height());
}

// Qt and cairo name matrix entries differently, but (m11, m12, m21, m22, dx, dy) matches cairo's
// argument order (xx, yx, xy, yy, x0, y0) one to one. cairo_transform() puts the new matrix in
// front of the current one: coordinates drawn afterwards pass through `t` first, then through what
// was already set.
void concatTransform(cairo_t *cr, const QTransform &t)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    cairo_transform(cr, &matrix);
}

} // namespace

FrameSettings FrameSettings::fromDocument(const QVariantMap &document)
{
    namespace d = model::keys::document;
    // The member initialisers in the header serve as the fallback values handed to each lookup, so
    // a default is changed there and nowhere here.
    FrameSettings settings;
    settings.shape = enumOr(document, d::pictureShapeType, settings.shape);
    settings.cornerRadius = numberOr<float>(document, d::cornerRadius, settings.cornerRadius);
    settings.fittingType = enumOr(document, d::pictureFittingType, settings.fittingType);
    settings.pictureScaling = numberOr<float>(document, d::pictureScaling, settings.pictureScaling);
    settings.positioningType = enumOr(document, d::imagePositioningType, settings.positioningType);
    return settings;
}

CaptionBoxSettings CaptionBoxSettings::fromCaptions(const QVariantMap &captions)
{
    namespace c = model::keys::captions;
    CaptionBoxSettings settings;
    settings.positioning = enumOr(captions, c::positioning, settings.positioning);
    settings.textFrameHeight = numberOr<float>(captions, c::textFrameHeight, settings.textFrameHeight);
    settings.textFrameOffset = numberOr<float>(captions, c::textFrameOffset, settings.textFrameOffset);
    return settings;
}

// --- angles and turns ---------------------------------------------------------

void sinCosDegrees(double degrees, double *sine, double *cosine)
{
    // A NaN or infinite angle keeps these values, which amount to no turn.
    double s = 0, c = 1;
    if (std::isfinite(degrees)) {
        // Reducing before the int conversion below keeps huge angles within int range. fmod keeps
        // the sign, so -450 becomes -90.
        const double reduced = std::fmod(degrees, 360.0);
        const double quarter = reduced / 90.0;
        if (quarter == std::floor(quarter)) {
            // Exact for quarter turns, so turned boxes keep whole sizes.
            static constexpr double sines[] = {0, 1, 0, -1};
            static constexpr double cosines[] = {1, 0, -1, 0};
            // The remainder of a negative number is negative in C++, so 4 is added before the
            // second modulo: -90° gives quarter -1, index 3, hence sine -1 and cosine 0.
            const int index = ((int(quarter) % 4) + 4) % 4;
            s = sines[index];
            c = cosines[index];
        } else {
            const double radians = reduced * M_PI / 180.0;
            s = std::sin(radians);
            c = std::cos(radians);
        }
    }
    if (sine)
        *sine = s;
    if (cosine)
        *cosine = c;
}

QTransform rotationAboutPoint(double degrees, const QPointF &centre)
{
    double s, c;
    sinCosDegrees(degrees, &s, &c);
    // Counter-clockwise on a page whose y grows downward:
    // x' = c·dx + s·dy, y' = −s·dx + c·dy about the centre.
    const double cx = centre.x(), cy = centre.y();
    // QTransform takes its entries row by row for row vectors, which is why -s comes second. The
    // last two arguments are chosen so that the centre maps to itself. About (0, 0) at 90°, the
    // point (10, 0) goes to (0, -10), which is upward on the page.
    return QTransform(c, -s, s, c, cx - c * cx - s * cy, cy + s * cx - c * cy);
}

double cairoRadiansForDegrees(double degrees)
{
    return -degrees * M_PI / 180.0;
}

// --- outlines -----------------------------------------------------------------

QPainterPath bezierPathWithShape(PictureShapeType shape, const QRectF &rectIn, double cornerRadius)
{
    QPainterPath path;
    if (!finiteRect(rectIn))
        return path;
    // After normalising, width and height are not negative, so the upper limit given to std::clamp
    // below cannot fall under its lower limit of 0.
    const QRectF rect = rectIn.normalized();
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    double c = std::isfinite(cornerRadius) ? cornerRadius : 0.0;
    // Corners larger than half a side would make the outline cross itself.
    c = std::clamp(c, 0.0, std::min(w, h) * 0.5);

    switch (shape) {
    case PictureShapeType::Rectangle:
    case PictureShapeType::Polaroid:
        path.moveTo(x, y);
        path.lineTo(x + w, y);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.closeSubpath();
        break;
    case PictureShapeType::Rounded:
        path.addRoundedRect(rect, c, c);
        break;
    case PictureShapeType::Bevelled:
        path.moveTo(x, y + c);
        path.lineTo(x + c, y);
        path.lineTo(x + w - c, y);
        path.lineTo(x + w, y + c);
        path.lineTo(x + w, y + h - c);
        path.lineTo(x + w - c, y + h);
        path.lineTo(x + c, y + h);
        path.lineTo(x, y + h - c);
        path.closeSubpath();
        break;
    case PictureShapeType::InverseRounded:
        // Without a radius the arcs would have empty circles, so the plain rectangle stands in.
        // The recursion ends at once because the Rectangle case does not call back.
        if (c <= 0)
            return bezierPathWithShape(PictureShapeType::Rectangle, rect, 0);
        // Each corner is a concave quarter circle centred on the corner itself.
        path.moveTo(x, y + c);
        // Qt measures arc angles counter-clockwise from three o'clock. On the circle around the
        // top-left corner, 270° is (x, y + c), where the path already stands, and 90° further is
        // (x + c, y). The other three arcs likewise start where the preceding line ends; a
        // different start angle would make arcTo() add a stray connecting line.
        path.arcTo(QRectF(x - c, y - c, 2 * c, 2 * c), 270, 90);
        path.lineTo(x + w - c, y);
        path.arcTo(QRectF(x + w - c, y - c, 2 * c, 2 * c), 180, 90);
        path.lineTo(x + w, y + h - c);
        path.arcTo(QRectF(x + w - c, y + h - c, 2 * c, 2 * c), 90, 90);
        path.lineTo(x + c, y + h);
        path.arcTo(QRectF(x - c, y + h - c, 2 * c, 2 * c), 0, 90);
        path.closeSubpath();
        break;
    case PictureShapeType::Ellipse:
        path.addEllipse(rect);
        break;
    }
    return path;
}

QPainterPath bezierPathWithShapeConsideringInternalScale(PictureShapeType shape, const QRectF &rect,
                                                         double cornerRadius, double internalScale)
{
    float radius = float(cornerRadius);
    // Drawing at the internal scale multiplies the radius again, so it is divided beforehand: 9
    // points at scale 0.5 become 18 units, which show as 9 points on the page. The limit of half
    // the shorter side still applies afterwards, in picture units.
    if (std::isfinite(internalScale) && internalScale > 0)
        radius = radius / float(internalScale);
    return bezierPathWithShape(shape, rect, radius);
}

QPainterPath rotatePath(const QPainterPath &path, double degrees, const QRectF &boxRect)
{
    return rotationAboutPoint(degrees, boxRect.center()).map(path);
}

void applyRotationAndTranslationForPictureBox(cairo_t *cr, const QRectF &pictureBox, double degrees)
{
    // Skipping the turn matters because cairo puts a context into a lasting error state when it
    // receives an unusable matrix, and later drawing on it would do nothing.
    if (!cr || !finiteRect(pictureBox) || !std::isfinite(degrees))
        return;
    concatTransform(cr, rotationAboutPoint(degrees, pictureBox.center()));
}

// QPainterPath has no close element: closing a subpath merely leads it back to its start. The loop
// therefore tracks the start and the last point, and issues a real cairo close when they meet, so
// that a stroke gets a line join there instead of two separate end caps.
void appendPathToCairo(cairo_t *cr, const QPainterPath &path)
{
    if (!cr)
        return;
    QPointF start, last;
    bool open = false;
    // Must run before a new subpath begins and once after the loop, since cairo_close_path() acts
    // on the current subpath. Subpaths that end elsewhere stay open.
    auto closeIfBack = [&] {
        if (open && last == start)
            cairo_close_path(cr);
        open = false;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeIfBack();
            cairo_move_to(cr, e.x, e.y);
            start = last = QPointF(e.x, e.y);
            open = true;
            break;
        case QPainterPath::LineToElement:
            cairo_line_to(cr, e.x, e.y);
            last = QPointF(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic curve as three elements: this one holds the first control point,
            // the next two hold the second control point and the end point. Advancing i by 2
            // consumes them, and the loop's own step moves on. A curve lacking its data elements
            // is left out.
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
                last = QPointF(end.x, end.y);
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    closeIfBack();
}

// --- turned rectangles --------------------------------------------------------

QRectF rotatedRectByDegrees(double degrees, const QRectF &rect)
{
    double s, c;
    sinCosDegrees(degrees, &s, &c);
    const double w = std::abs(rect.width()), h = std::abs(rect.height());
    return QRectF(0, 0, std::abs(w * c) + std::abs(h * s), std::abs(w * s) + std::abs(h * c));
}

QPointF pointOfRotatedRect(const QRectF &rect, double degrees, RectPoint which, const QRectF &boxRect)
{
    QPointF point;
    switch (which) {
    case RectPoint::TopCentre:
        point = QPointF(rect.x() + rect.width() / 2, rect.y());
        break;
    case RectPoint::BottomCentre:
        point = QPointF(rect.x() + rect.width() / 2, rect.y() + rect.height());
        break;
    case RectPoint::BottomLeft:
        point = QPointF(rect.x(), rect.y() + rect.height());
        break;
    }
    return rotationAboutPoint(degrees, boxRect.center()).map(point);
}

// --- automatic scale and position ---------------------------------------------

float automaticImageScaleForRect(const QRectF &rect, float imageWidth, float imageHeight,
                                 PictureFittingType fittingType, float pictureScaling)
{
    // Written as negated comparisons so that NaN fails them too.
    if (!(imageWidth > 0) || !(imageHeight > 0) || !std::isfinite(imageWidth) || !std::isfinite(imageHeight))
        return 1.0f;
    // For a 600 × 300 picture in a 300 × 200 frame the ratios are 0.5 and 0.667. The smaller shows
    // the whole picture at 300 × 150; the larger covers the frame at 400 × 200 and lets the sides
    // overhang.
    const double sx = rect.width() / double(imageWidth);
    const double sy = rect.height() / double(imageHeight);
    switch (fittingType) {
    case PictureFittingType::ScaleToFit:
    // Stretching has no single scale, so this is just the uniform value. The real stretch comes
    // from placePictureInFrame() and destinationImageRectForMaskSize(), which take the whole
    // target area instead.
    case PictureFittingType::StretchToFill:
        return float(std::min(sx, sy));
    case PictureFittingType::ScaleToFill:
        return float(std::max(sx, sy));
    case PictureFittingType::FixedScale:
        return pictureScaling / 100.0f;
    case PictureFittingType::OriginalSize:
        break;
    }
    return 1.0f;
}

QPointF automaticImagePositioningForRect(const QRectF &rect, float scaledWidth, float scaledHeight,
                                         ImagePositioningType type)
{
    // With a frame 300 wide and a picture 400 wide the spare width is -100: centred gives an
    // offset of -50, right-aligned -100, so the overhang falls on the side away from the
    // alignment.
    const double spareX = rect.width() - scaledWidth;
    const double spareY = rect.height() - scaledHeight;
    switch (type) {
    case ImagePositioningType::Centred:
        return {spareX * 0.5, spareY * 0.5};
    case ImagePositioningType::CentreLeft:
        return {0, spareY * 0.5};
    case ImagePositioningType::CentreRight:
        return {spareX, spareY * 0.5};
    case ImagePositioningType::Top:
        return {spareX * 0.5, 0};
    case ImagePositioningType::TopLeft:
        return {0, 0};
    case ImagePositioningType::TopRight:
        return {spareX, 0};
    case ImagePositioningType::Bottom:
        return {spareX * 0.5, spareY};
    case ImagePositioningType::BottomLeft:
        return {0, spareY};
    case ImagePositioningType::BottomRight:
        return {spareX, spareY};
    }
    return {0, 0};
}

// --- the picture-unit form ----------------------------------------------------

void computeInternalScalingAndCropBox(const QRectF &frame, float imageWidth, float imageHeight,
                                      const QSizeF &originalImageSize, int widthToUse, PlacementType placementType,
                                      PictureFittingType fittingType, float imageCustomScale, float pictureScaling,
                                      float *internalScaling, QRectF *cropBox)
{
    // Points of the original per pixel in use; 1 when no pixel width is known.
    const double perPixel = widthToUse > 0 ? originalImageSize.width() / widthToUse : 1.0;
    float s;
    // The manual scale is a percentage of the original's point size, while the result counts per
    // pixel in use. An original 600 points wide, resampled to 1200 pixels, has 0.5 points per
    // pixel, so 50 % becomes 0.25.
    if (placementType == PlacementType::Manual) {
        s = float((imageCustomScale / 100.0) * perPixel);
    } else {
        s = automaticImageScaleForRect(frame, imageWidth, imageHeight, fittingType, pictureScaling);
        // Fit and fill ratios are already measured against imageWidth and imageHeight. A fixed
        // percentage knows nothing of the resampling and needs the same conversion as the manual
        // scale.
        if (fittingType == PictureFittingType::FixedScale)
            s = float(s * perPixel);
    }
    if (internalScaling)
        *internalScaling = s;
    // A 300 × 200 frame at scale 0.25 is 1200 × 800 picture units. A scale that cannot be divided
    // by gives a null rectangle.
    if (cropBox)
        *cropBox = s > 0 && std::isfinite(s) ? QRectF(0, 0, frame.width() / s, frame.height() / s) : QRectF();
}

QRectF destinationImageRectForMaskSize(const QSizeF &maskSize, const QRectF &rotatedImageRect, float offsetX,
                                       float offsetY, PlacementType placementType, PictureFittingType fittingType)
{
    // Manual placement ignores the stretch setting, so both conditions are needed before the
    // offsets may be dropped.
    if (fittingType == PictureFittingType::StretchToFill && placementType == PlacementType::Automatic)
        return QRectF(QPointF(0, 0), maskSize);
    return QRectF(offsetX, offsetY, rotatedImageRect.width(), rotatedImageRect.height());
}

double adjustOffsetsForManualRotationWithPlacementType(PlacementType placementType, int imageCustomAngle,
                                                       int imagePreviousAngle, float imageWidth, float imageHeight,
                                                       float internalScaling, float *imageCustomOffsetX,
                                                       float *imageCustomOffsetY)
{
    if (placementType != PlacementType::Manual)
        return 0.0;
    if (imageCustomAngle == imagePreviousAngle)
        return imageCustomAngle;
    // The offsets locate the bounding box, whose size changes with the angle, so moving them by
    // half the change keeps the centre still. Turning 100 × 60 from 0° to 90° changes the box to
    // 60 × 100: x moves by +20 and y by -20. The offsets are read and overwritten, so a second
    // call with the same two angles would shift them again.
    const QRectF size(0, 0, double(imageWidth) * internalScaling, double(imageHeight) * internalScaling);
    const QRectF before = rotatedRectByDegrees(imagePreviousAngle, size);
    const QRectF after = rotatedRectByDegrees(imageCustomAngle, size);
    if (imageCustomOffsetX)
        *imageCustomOffsetX = float(*imageCustomOffsetX - (after.width() - before.width()) * 0.5);
    if (imageCustomOffsetY)
        *imageCustomOffsetY = float(*imageCustomOffsetY - (after.height() - before.height()) * 0.5);
    return imageCustomAngle;
}

void computeRotatedImageForAngle(double degrees, const QImage &source, float imageWidth, float imageHeight,
                                 QRectF *rotatedRect, QImage *rotatedImage)
{
    // The null image tells the caller to draw the source directly, which avoids a needless copy;
    // the rectangle is still filled in.
    if (degrees == 0 || !std::isfinite(degrees)) {
        if (rotatedRect)
            *rotatedRect = QRectF(0, 0, imageWidth, imageHeight);
        if (rotatedImage)
            *rotatedImage = QImage();
        return;
    }
    // Uses the given picture size, not the pixel size of `source`, so the rectangle stays right
    // even when the canvas below is made smaller.
    if (rotatedRect)
        *rotatedRect = rotatedRectByDegrees(degrees, QRectF(0, 0, imageWidth, imageHeight));
    if (!rotatedImage)
        return;
    *rotatedImage = QImage();
    if (source.isNull())
        return;
    // Keep the turned canvas within the bounds: shrink the source first if need be.
    const QRectF turned = rotatedRectByDegrees(degrees, QRectF(QPointF(0, 0), QSizeF(source.size())));
    const QSize bounded = boundedPixelSize(turned.width(), turned.height());
    if (bounded.isEmpty())
        return;
    QImage input = source;
    // The turned size grows in proportion to the source, so shrinking the source by this ratio
    // brings the canvas down to the bounds. Doing it before the turn avoids ever allocating the
    // oversized canvas.
    const double shrink = std::min(bounded.width() / turned.width(), bounded.height() / turned.height());
    if (shrink < 1.0)
        input = source.scaled(std::max(1, int(source.width() * shrink)), std::max(1, int(source.height() * shrink)),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The corners the turned picture does not cover need an alpha channel to be transparent, and
    // smoothing premultiplied colours keeps those transparent pixels from tinting the edges.
    if (input.format() != QImage::Format_ARGB32_Premultiplied)
        input = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QTransform turn;
    turn.rotate(-degrees); // Qt turns clockwise on a y-down image
    *rotatedImage = input.transformed(turn, Qt::SmoothTransformation);
}

bool imageHasAlpha(const QImage &image)
{
    // Answers from the image's format rather than by scanning pixels, so a fully opaque picture in
    // an ARGB format still counts as having alpha.
    return !image.isNull() && image.hasAlphaChannel();
}

// --- polaroid and caption -----------------------------------------------------

float polaroidStripHeight(const QRectF &pictureBox, int vertSpan, float verticalGutter)
{
    const double h = pictureBox.height();
    // A spanning frame contains the gutters between its rows, so they are taken off before
    // dividing. A 320 high frame with span 1 and gutter 20 has rows of 150 and a strip of 30, the
    // same as a single 150 high frame.
    if (vertSpan > 0) {
        const float gutters = float(vertSpan) * verticalGutter;
        const float rowHeight = float((h - gutters) / double(vertSpan + 1));
        return rowHeight / 5.0f;
    }
    return float(h / 5.0);
}

QRectF polaroidInnerRectFromPictureBoxRect(const QRectF &pictureBox, int vertSpan, float verticalGutter)
{
    const float strip = polaroidStripHeight(pictureBox, vertSpan, verticalGutter);
    return QRectF(pictureBox.x(), pictureBox.y(), pictureBox.width(), pictureBox.height() - strip);
}

QRectF textBoxRectForCaption(const QRectF &pictureBox, int angle, const CaptionBoxSettings &settings)
{
    const float t = settings.textFrameHeight;
    const float o = settings.textFrameOffset;
    // Distance from the frame's edge to the caption box's centre: with the defaults 3 + 22.5 =
    // 25.5. Growing the frame by this much above and below puts the middles of its top and bottom
    // edges on the two possible anchors.
    const float d = o + t * 0.5f;
    const double x = pictureBox.x(), y = pictureBox.y(), w = pictureBox.width(), h = pictureBox.height();

    // The anchor: the caption box's centre before the frame turns.
    QPointF anchor;
    switch (settings.positioning) {
    case CaptionPositioning::Above:
        anchor = pointOfRotatedRect(QRectF(x, y - d, w, h + 2.0 * d), 0, RectPoint::TopCentre, pictureBox);
        break;
    case CaptionPositioning::Over:
        // Here the offset moves the box down from the frame's centre instead of away from an edge.
        anchor = QPointF(x + w * 0.5, y + o + h * 0.5);
        break;
    case CaptionPositioning::Below:
    default:
        anchor = pointOfRotatedRect(QRectF(x, y - d, w, h + 2.0 * d), 0, RectPoint::BottomCentre, pictureBox);
        break;
    }
    // Only the box's centre is turned. For a frame at y 100, 200 high, the default anchor below is
    // y 325.5 and the box starts at 303; at 180° the anchor moves to y 74.5, above the frame.
    const QPointF turned = rotationAboutPoint(angle, pictureBox.center()).map(anchor);
    return QRectF(turned.x() - w * 0.5, turned.y() - t * 0.5, w, t);
}

// --- the picture in its frame -------------------------------------------------

QTransform PictureLayout::pictureTransform(const QSizeF &sourceSize) const
{
    if (isEmpty() || !(sourceSize.width() > 0) || !(sourceSize.height() > 0))
        return QTransform();
    // Qt applies the left factor of a product first, so the order is mirror, scale, move, turn.
    // The mirror needs source units because it shifts by the source width to stay within 0 to
    // width; the turn needs page coordinates because its centre is taken from pictureRect.
    QTransform t;
    if (flipped)
        t = QTransform(-1, 0, 0, 1, sourceSize.width(), 0);
    t *= QTransform::fromScale(pictureRect.width() / sourceSize.width(), pictureRect.height() / sourceSize.height());
    t *= QTransform::fromTranslate(pictureRect.x(), pictureRect.y());
    if (pictureAngle != 0)
        t *= rotationAboutPoint(pictureAngle, pictureRect.center());
    return t;
}

QRectF PictureLayout::visibleSourceRect(const QSizeF &sourceSize) const
{
    if (isEmpty() || frame.isEmpty() || !(sourceSize.width() > 0) || !(sourceSize.height() > 0))
        return {};
    bool invertible = false;
    const QTransform back = pictureTransform(sourceSize).inverted(&invertible);
    if (!invertible)
        return {};
    // The frame's corners are mapped back into the picture and boxed. For a turned picture this
    // box holds more than what shows, but never less. For a 600 × 300 source drawn 400 × 200 and
    // centred in a 300 × 200 frame, it spans x 75 to 525. The intersection drops frame area that
    // the picture does not reach.
    const QRectF inSource = back.map(QPolygonF(frame)).boundingRect();
    return inSource.intersected(QRectF(QPointF(0, 0), sourceSize));
}

PictureLayout placePictureInFrame(const QRectF &frame, const QSizeF &picturePoints, const FrameSettings &settings,
                                  const FramePlacement &placement)
{
    PictureLayout layout;
    // Set before the checks, so an early return still carries the frame while pictureRect stays
    // empty and marks that there is nothing to draw.
    layout.frame = frame;
    const double w0 = picturePoints.width(), h0 = picturePoints.height();
    if (!finiteRect(frame) || !(w0 > 0) || !(h0 > 0) || !std::isfinite(w0) || !std::isfinite(h0))
        return layout;
    layout.flipped = placement.flipHorizontal;

    if (placement.isManual()) {
        // A share of the picture's own point size, whatever the document's fitting.
        const double scale = double(placement.scalePercent) / 100.0;
        if (!(scale > 0) || !std::isfinite(scale))
            return layout;
        const QSizeF size(w0 * scale, h0 * scale);
        // Copies, because the adjustment writes to them. The caller's placement stays as it is,
        // and laying it out repeatedly gives the same result.
        float ox = placement.offsetX, oy = placement.offsetY;
        // The size passed in is already scaled, hence the internal scaling of 1.
        layout.pictureAngle = adjustOffsetsForManualRotationWithPlacementType(
            placement.placementType, placement.angle, placement.previousAngle, float(size.width()),
            float(size.height()), 1.0f, &ox, &oy);
        const QRectF turned = rotatedRectByDegrees(layout.pictureAngle, QRectF(QPointF(0, 0), size));
        // The offsets place the turned bounding box, and the unturned picture is then centred in
        // it. A 100 × 60 picture at 90° with zero offsets in a frame at the origin has the box (0,
        // 0, 60, 100) and the rectangle (-20, 20, 100, 60).
        layout.boundingRect = QRectF(frame.x() + ox, frame.y() + oy, turned.width(), turned.height());
        layout.pictureRect = QRectF(QPointF(0, 0), size);
        layout.pictureRect.moveCenter(layout.boundingRect.center());
        return layout;
    }

    // Width and height are scaled independently here, so proportions are not kept, and the
    // positioning setting has no effect.
    if (settings.fittingType == PictureFittingType::StretchToFill) {
        layout.pictureRect = frame;
        layout.boundingRect = frame;
        return layout;
    }
    const float scale =
        automaticImageScaleForRect(frame, float(w0), float(h0), settings.fittingType, settings.pictureScaling);
    if (!(scale > 0) || !std::isfinite(scale))
        return layout;
    const QSizeF size(w0 * scale, h0 * scale);
    const QPointF offset =
        automaticImagePositioningForRect(frame, float(size.width()), float(size.height()), settings.positioningType);
    layout.pictureRect = QRectF(frame.topLeft() + offset, size);
    // Automatic placement leaves pictureAngle at 0, so the bounding box is the picture itself.
    layout.boundingRect = layout.pictureRect;
    return layout;
}

void applyPictureTransform(cairo_t *cr, const PictureLayout &layout, const QSize &pixelSize)
{
    if (!cr || layout.isEmpty() || pixelSize.isEmpty())
        return;
    concatTransform(cr, layout.pictureTransform(QSizeF(pixelSize)));
}

PictureDecodePlan decodePlanForLayout(const PictureLayout &layout, const QSize &sourcePixels, double dpi)
{
    PictureDecodePlan plan;
    if (layout.isEmpty() || sourcePixels.isEmpty())
        return plan;
    const QRectF visible = layout.visibleSourceRect(QSizeF(sourcePixels));
    if (visible.isEmpty())
        return plan;
    // Whole pixels, widened outward so no shown edge is lost.
    const int left = int(std::floor(visible.left())), top = int(std::floor(visible.top()));
    const int right = int(std::ceil(visible.right())), bottom = int(std::ceil(visible.bottom()));
    // QRect's two-point constructor includes the second point, hence the -1: edges 75 and 525 give
    // pixels 75 to 524, a width of 450. The intersection guards against rounding past the
    // picture's border.
    plan.sourceRect =
        QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), sourcePixels));
    if (plan.sourceRect.isEmpty())
        return plan;
    // The kept part's share of the drawn size, in points: 450 of 600 pixels of a picture drawn 400
    // wide are 300 points. It is measured from the widened whole-pixel part, so the resampled
    // surface keeps matching sourceRect.
    const QSizeF drawn(plan.sourceRect.width() * layout.pictureRect.width() / sourcePixels.width(),
                       plan.sourceRect.height() * layout.pictureRect.height() / sourcePixels.height());
    plan.pixels = resamplingPixelSize(drawn, dpi, plan.sourceRect.size());
    return plan;
}

void applyPictureTransform(cairo_t *cr, const PictureLayout &layout, const QSize &sourcePixels,
                           const PictureDecodePlan &plan)
{
    if (!cr || layout.isEmpty() || sourcePixels.isEmpty() || plan.isEmpty())
        return;
    // First takes the decoded surface back to the source pixels it stands for, then applies the
    // layout as if the full picture were drawn. With 225 pixels decoded from 450 starting at x 75,
    // that is a scale of 2 and a shift of 75. Mirroring and turning stay correct because they see
    // full-picture coordinates.
    const QTransform part = QTransform::fromScale(double(plan.sourceRect.width()) / plan.pixels.width(),
                                                  double(plan.sourceRect.height()) / plan.pixels.height())
                            * QTransform::fromTranslate(plan.sourceRect.x(), plan.sourceRect.y());
    concatTransform(cr, part * layout.pictureTransform(QSizeF(sourcePixels)));
}

QSize boundedPixelSize(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0))
        return {};
    double factor = 1.0;
    const double longest = std::max(width, height);
    // The side limit comes first, then the area limit on what remains. A request of 24000 × 12000
    // is halved to 12000 × 6000, still 72 million pixels, and is then reduced by a further 0.943.
    // The square root is needed because the factor acts on both sides.
    if (longest > kMaxPictureSide)
        factor = kMaxPictureSide / longest;
    const double pixels = width * factor * height * factor;
    if (pixels > double(kMaxPicturePixels))
        factor *= std::sqrt(double(kMaxPicturePixels) / pixels);
    // A hair of slack so that 100.0000001 stays 100, also where a single-precision
    // scale left its rounding error (4000 × 0.05f is 200.000003).
    auto side = [](double v) { return std::max(1, int(std::ceil(v - std::max(1e-6, v * 1e-6)))); };
    // Rounding up could pass the side limit by one, so it is applied again here. Each side is
    // rounded by itself and is at least 1, so very thin pictures do not vanish.
    return QSize(std::min(side(width * factor), kMaxPictureSide), std::min(side(height * factor), kMaxPictureSide));
}

QSize resamplingPixelSize(const QSizeF &drawnPoints, double dpi, const QSize &sourcePixels)
{
    if (!std::isfinite(dpi) || !(dpi > 0))
        return {};
    // There are 72 points to an inch.
    double w = drawnPoints.width() * dpi / 72.0;
    double h = drawnPoints.height() * dpi / 72.0;
    // One factor for both sides keeps the proportions; the side with the fewest source pixels per
    // requested pixel decides. 300 × 200 points at 300 dpi ask for 1250 × 833 pixels, and a 450 ×
    // 300 source brings that down by 0.36 to its own size. Sizes that are not positive skip the
    // division and come back empty from boundedPixelSize().
    if (!sourcePixels.isEmpty() && w > 0 && h > 0) {
        // Resampling above the picture's own pixels adds nothing.
        const double down = std::min({1.0, sourcePixels.width() / w, sourcePixels.height() / h});
        w *= down;
        h *= down;
    }
    return boundedPixelSize(w, h);
}

} // namespace vellora::render
