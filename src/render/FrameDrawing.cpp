/*
 * Paints one picture frame of a page, and prepares the picture it shows. The settings maps are
 * reduced once to FrameDrawingSettings and a page item to FrameCell. prepareFramePicture() then
 * lays the picture out and decodes the region that shows, without a cairo context, and
 * drawPictureBox() paints from its result. The layout, the pixel space it was made for and the
 * covered rectangle travel together in FramePicture, because drawFramePicture() needs all of them
 * to put the pixels back in place. Failures travel as result values, and the frame is then painted
 * without its picture.
 */
#include "render/FrameDrawing.h"
#include "render/SettingsValues.h"

#include "model/LayoutGeometry.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/PictureLoader.h"
#include "platform/RectString.h"

#include <QTransform>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <limits>
#include <type_traits>

namespace vellora::render {

namespace {

// Upper limit of a cell's row span: a stored 250000 becomes 100000, and a stored -3 becomes 0.
constexpr int kMaxVerticalSpan = 100000;
constexpr double kLiveDragFaintOpacity = 0.4;

// Degrees stored as whole numbers; anything outside a sane range is no turn at all.
int wholeDegrees(const QVariantMap &area, const QString &key)
{
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. NaN fails the comparison and gives 0. Fractions are cut towards zero: -12.7
    // becomes -12.
    const double value = numberOr<double>(area, key, 0.0);
    return std::abs(value) <= 1e6 ? int(value) : 0;
}

// A file's resolution counts only when both directions lie strictly between 10 and 2400
// (as the picture list reads it); else 72.
double usablePpi(const platform::PictureInfo &info)
{
    // 300 by 200 gives 250, while 300 by 5 gives 72, because one unusable direction discards both.
    // NaN fails the comparisons as well.
    auto usable = [](double ppi) { return ppi > 10.0 && ppi < 2400.0; };
    return usable(info.ppiX) && usable(info.ppiY) ? (info.ppiX + info.ppiY) / 2.0 : 72.0;
}

// Puts `t` in front of the context's current matrix, so coordinates drawn afterwards pass through
// `t` first. cairo_matrix_init() takes its values in the order xx, yx, xy, yy, which matches m11,
// m12, m21, m22. Only the affine part is carried over.
void concatTransform(cairo_t *cr, const QTransform &t)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    cairo_transform(cr, &matrix);
}

// The surface stays null, so hasPicture() is false for each result made here.
FramePicture failed(FrameDrawResult result, const QString &text)
{
    FramePicture picture;
    picture.result = result;
    picture.errorText = text;
    return picture;
}

// The decorations of a frame that shows no picture: the shadow (whose painter also
// fills a filled frame) or else the fill, then the outline.
void drawDecorationsWithoutPicture(const RenderContext &context, const FrameDrawingSettings &settings,
                                   const QRectF &area, const QRectF &wholeFrame, float strip, int angle)
{
    const FrameDecorationSettings &d = settings.decorations;
    if (d.shadowOn)
        drawPictureBoxShadow(context, d, area, strip, angle);
    else
        drawPictureBoxBackground(context, d, area, angle);
    drawPictureBoxStrokeAndPolaroid(context, d, area, wholeFrame, strip, angle);
}

} // namespace

double pictureResolutionForOutput(OutputType type, const QVariantMap &output, const QVariantMap &preferences)
{
    namespace o = model::keys::output;
    double dpi = 72;
    switch (type) {
    case OutputType::ImagePerPage:
        dpi = numberOr<double>(output, o::imagesResolution, 72);
        break;
    case OutputType::Printing:
        // A missing setting counts as Normal and, like a value without a case of its own, gets
        // 150.
        switch (enumOr(preferences, model::keys::preferences::printQuality, model::PrintQuality::Normal)) {
        case model::PrintQuality::Draft:
            dpi = 100;
            break;
        case model::PrintQuality::High:
            dpi = 200;
            break;
        default:
            dpi = 150;
            break;
        }
        break;
    default:
        dpi = numberOr<double>(output, o::pdfResolution, 72);
        break;
    }
    // Infinity passes the first test, so the second is needed too. The result is a factor in later
    // pixel sizes, which must not become zero, negative or infinite.
    return dpi > 0 && std::isfinite(dpi) ? dpi : 72.0;
}

double pictureCompressionFactorForOutput(OutputType type, const QVariantMap &output)
{
    // Printing answers before the stored export quality is read, so that setting has no effect on
    // a print.
    if (type == OutputType::Printing)
        return 0.9;
    switch (enumOr(output, model::keys::output::pdfExportImageQualityType, model::ImageQuality::Medium)) {
    case model::ImageQuality::Low:
        return 0.0;
    case model::ImageQuality::High:
        return 0.75;
    case model::ImageQuality::Best:
        return 1.0;
    default:
        return 0.5;
    }
}

FrameDrawingSettings FrameDrawingSettings::fromSettings(OutputType type, const QVariantMap &document,
                                                        const QVariantMap &captions, const QVariantMap &output,
                                                        const QVariantMap &preferences)
{
    FrameDrawingSettings s;
    s.frame = FrameSettings::fromDocument(document);
    s.decorations = FrameDecorationSettings::fromDocument(document);
    // The member's own default serves as the fallback, so an absent key leaves 100 percent.
    s.imageOpacity = numberOr<float>(document, model::keys::document::imageOpacity, s.imageOpacity);
    s.exportEmptyCells = preferences.value(model::keys::preferences::exportEmptyCells).toBool();
    // The gutter follows from the captions as well as the document. It is kept because the
    // polaroid strip of a frame spanning several rows is computed from it.
    s.verticalGutter = model::LayoutGeometry(document, captions).gutters().vertical;
    s.dpi = pictureResolutionForOutput(type, output, preferences);
    s.compressionFactor = pictureCompressionFactorForOutput(type, output);
    return s;
}

FramePlacement framePlacementFromPageItem(const QVariantMap &item)
{
    namespace k = model::keys::pageItem;
    FramePlacement p;
    // An item without these keys gives an automatic placement with no offset, 100 percent scale,
    // no turn and no mirroring.
    p.placementType = enumOr(item, k::placementType, model::PlacementType::Automatic);
    p.offsetX = numberOr<float>(item, k::imageCustomOffsetX, 0);
    p.offsetY = numberOr<float>(item, k::imageCustomOffsetY, 0);
    p.scalePercent = numberOr<float>(item, k::imageCustomScale, 100);
    p.angle = wholeDegrees(item, k::imageCustomAngle);
    p.previousAngle = wholeDegrees(item, k::imagePreviousAngle);
    p.flipHorizontal = item.value(k::imageCustomHasHorFlip).toBool();
    return p;
}

FrameCell FrameCell::fromPageItem(const QVariantMap &item)
{
    namespace k = model::keys::pageItem;
    FrameCell cell;
    // A missing path reads as an empty string, which makes isEmpty() true.
    cell.filePath = item.value(k::pictureFilePath).toString();
    cell.frame = platform::rectFromString(item.value(k::pictureBoxRect).toString());
    cell.angle = wholeDegrees(item, k::pictureBoxAngle);
    // No page has more rows than this; the bound keeps the strip arithmetic in range.
    cell.verticalSpan = std::clamp(numberOr<int>(item, k::verticalSpan, 0), 0, kMaxVerticalSpan);
    cell.placement = framePlacementFromPageItem(item);
    cell.liveDrag = item.value(k::isLiveImageDrag).toBool();
    return cell;
}

// prepareFramePicture() lays the picture out in this rectangle, and drawPictureBox() turns and
// clips by it. Both need the same frame, span and gutter, or the picture would no longer fit its
// clip.
QRectF pictureAreaForCell(const FrameCell &cell, const FrameDrawingSettings &settings)
{
    if (settings.frame.shape == PictureShapeType::Polaroid)
        return polaroidInnerRectFromPictureBoxRect(cell.frame, cell.verticalSpan, settings.verticalGutter);
    return cell.frame;
}

void drawFramePicture(const RenderContext &context, const FrameSettings &frame, const QRectF &area, int angle,
                      const PictureLayout &layout, const QSize &sourcePixels, const QRectF &coveredRect,
                      const platform::CairoSurface &surface, double opacity, bool confined)
{
    cairo_t *cr = context.cr();
    const QSize pixels = platform::surfacePixelSize(surface.get());
    const double alpha = std::clamp(opacity, 0.0, 1.0);
    // Returns before the state is saved, so nothing needs undoing. The pixel size is a divisor
    // below and must not be zero; writing the last test as !(alpha > 0) also stops a NaN opacity,
    // which std::clamp lets through.
    if (!cr || pixels.isEmpty() || coveredRect.isEmpty() || sourcePixels.isEmpty() || layout.isEmpty() || !(alpha > 0))
        return;
    cairo_save(cr);
    // The turn comes before the clip so that the outline turns with the frame. The picture's own
    // transform comes after it, or its scaling and mirroring would act on the outline as well.
    applyRotationAndTranslationForPictureBox(cr, area, angle);
    // Confined to the frame's shape, filled or not. A shape we do not know has no
    // outline to mask with: the picture keeps to the frame's rectangle.
    if (confined) {
        QPainterPath outline = bezierPathWithShape(frame.shape, area, frame.cornerRadius);
        if (outline.isEmpty())
            outline.addRect(area);
        appendPathToCairo(cr, outline);
        cairo_clip(cr);
    }
    // Maps surface pixels to the picture's source space; the left factor applies first. With a 500
    // by 375 surface covering 2000 by 1500 at (1000, 500), the scale is 4, so pixel (0, 0) lands
    // on (1000, 500) and (500, 375) on (3000, 2000).
    const QTransform part =
        QTransform::fromScale(coveredRect.width() / pixels.width(), coveredRect.height() / pixels.height())
        * QTransform::fromTranslate(coveredRect.x(), coveredRect.y());
    concatTransform(cr, part * layout.pictureTransform(QSizeF(sourcePixels)));
    // cairo fixes a source to the user space in force when it is set, so this must follow the
    // transform. The pattern fetched next belongs to the context and is not destroyed here.
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    cairo_pattern_t *pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (!context.target->isPdf()) {
        // Padding keeps rasterised picture edges sharp; a PDF keeps the plain picture
        // so that its JPEG bytes pass through.
        cairo_rectangle(cr, 0, 0, pixels.width(), pixels.height());
        // Padding repeats the edge pixels without end. This clip, in surface pixels, keeps them
        // from smearing over the rest of the frame.
        cairo_clip(cr);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    }
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    // A cairo clip can only shrink, so restoring the state is what lifts both clips, together with
    // the turn and the picture transform.
    cairo_restore(cr);
    // The PDF writer reads the surface (and its JPEG bytes) when the page ends.
    context.target->retain(surface);
}

qint64 FramePicture::byteCost() const
{
    // Counts four bytes a pixel and leaves out any JPEG bytes. The first factor is widened because
    // 30000 by 20000 pixels already make 2.4 billion bytes, more than an int holds.
    const QSize pixels = platform::surfacePixelSize(surface.get());
    return qint64(pixels.width()) * pixels.height() * 4;
}

FramePicture prepareFramePicture(const FrameDrawingSettings &settings, const FrameCell &cell,
                                 const std::function<bool()> &stop, const platform::PictureInfo *known)
{
    // The default result is Drawn with no surface, so an empty cell is no failure.
    if (cell.isEmpty())
        return {};
    // The header is copied, so `known` need only live as long as this call.
    const platform::PictureInfo info = known ? *known : platform::PictureLoader::readInfo(cell.filePath);
    switch (info.status) {
    case platform::PictureStatus::Ok:
        break;
    case platform::PictureStatus::ZeroSize:
        return failed(FrameDrawResult::ZeroSize, info.errorText);
    default:
        return failed(FrameDrawResult::PictureFailed, info.errorText);
    }
    const QSize shown = info.shownPixelSize();
    const double ppi = usablePpi(info);
    // The layout works in points: 3000 by 2000 pixels at 300 ppi become 720 by 480 points. A PDF
    // page brings its size in points already.
    const QSizeF points =
        info.isPdf ? info.pdfPageSize : QSizeF(shown.width() * 72.0 / ppi, shown.height() * 72.0 / ppi);
    if (shown.isEmpty() || !(points.width() > 0) || !(points.height() > 0))
        return failed(FrameDrawResult::ZeroSize, QStringLiteral("The picture has no size."));

    FramePicture picture;
    picture.layout = placePictureInFrame(pictureAreaForCell(cell, settings), points, settings.frame, cell.placement);
    if (picture.layout.isEmpty())
        return failed(FrameDrawResult::PictureFailed, QStringLiteral("The picture cannot be resampled."));
    // A PDF page has no pixels of its own: it is rasterised at the output resolution.
    picture.sourcePixels =
        info.isPdf ? boundedPixelSize(points.width() * settings.dpi / 72.0, points.height() * settings.dpi / 72.0)
                   : shown;
    // For a PDF page, sourcePixels follows from the output resolution: 720 by 360 points at 150
    // dpi ask for 1500 by 750 pixels, before bounding.
    const PictureDecodePlan plan = decodePlanForLayout(picture.layout, picture.sourcePixels, settings.dpi);
    // The result stays Drawn with a null surface, so the frame still gets its decorations.
    if (plan.isEmpty())
        return picture; // placed wholly outside its frame: nothing shows

    platform::RegionRequest request;
    // The source size, the requested rectangle and the covered rectangle that comes back share the
    // space the layout was made for. Changing one of them means changing the others.
    request.sourceSize = picture.sourcePixels;
    request.sourceRect = plan.sourceRect;
    request.pixels = plan.pixels;
    request.jpegQuality = platform::jpegQualityForFactor(settings.compressionFactor);
    request.stop = stop;
    platform::RegionPicture region = platform::PictureLoader::decodeRegion(cell.filePath, request, &info);
    // A good status alone is not enough: without a surface or a covered area it ends in the
    // default case as PictureFailed. Stopped keeps its own result because the page must then not
    // be finished.
    if (!region.picture.ok() || !region.picture.surface() || region.coveredRect.isEmpty()) {
        switch (region.picture.status()) {
        case platform::PictureStatus::ZeroSize:
            return failed(FrameDrawResult::ZeroSize, region.picture.errorText());
        case platform::PictureStatus::Stopped:
            return failed(FrameDrawResult::Stopped, region.picture.errorText());
        default:
            return failed(FrameDrawResult::PictureFailed, region.picture.errorText());
        }
    }
    if (region.picture.damaged()) {
        picture.result = FrameDrawResult::Damaged;
        picture.errorText = region.picture.errorText();
    }
    picture.colourWarning = region.picture.colourWarning();
    // Keeps the rectangle the loader reports, not the one requested. drawFramePicture() stretches
    // the surface over exactly this area, so any difference between the two would shift or distort
    // the picture.
    picture.coveredRect = region.coveredRect;
    picture.surface = region.picture.surface();
    return picture;
}

FrameDrawResult drawPictureBox(const RenderContext &context, const FrameDrawingSettings &settings,
                               const FrameCell &cell, const FramePicture *prepared)
{
    const float strip = polaroidStripHeight(cell.frame, cell.verticalSpan, settings.verticalGutter);
    const QRectF area = pictureAreaForCell(cell, settings);
    if (cell.isEmpty()) {
        // This comes before the FastPreview test, so for an empty cell it is the decoration
        // painters themselves that heed that flag.
        if (settings.exportEmptyCells)
            drawDecorationsWithoutPicture(context, settings, area, cell.frame, strip, cell.angle);
        return FrameDrawResult::Drawn;
    }
    if (context.flags.testFlag(RenderFlag::FastPreview))
        return FrameDrawResult::Drawn; // loads no picture and paints no decoration
    // Declared outside the branch because `prepared` may point to it until the function ends. The
    // call below passes no stop function, so the caller cannot end that decode early.
    FramePicture own;
    if (!prepared) {
        own = prepareFramePicture(settings, cell);
        prepared = &own;
    }
    // Drawn and Damaged are the only results that go on to the picture. Stopped also takes this
    // branch, and the returned value tells the caller to give up the page.
    if (prepared->result != FrameDrawResult::Drawn && prepared->result != FrameDrawResult::Damaged) {
        drawDecorationsWithoutPicture(context, settings, area, cell.frame, strip, cell.angle);
        return prepared->result;
    }
    drawPictureBoxShadow(context, settings.decorations, area, strip, cell.angle);
    drawPictureBoxBackground(context, settings.decorations, area, cell.angle);
    // The faint copy is unconfined and goes down first, so the confined picture lies over it
    // inside the frame. At 50 percent picture opacity the two together cover 70 percent there: 1 -
    // 0.6 × 0.5.
    if (prepared->hasPicture() && cell.liveDrag && !context.target->isPdf()) {
        // While the picture is dragged, its parts beyond the frame show faintly.
        drawFramePicture(context, settings.frame, area, cell.angle, prepared->layout, prepared->sourcePixels,
                         prepared->coveredRect, prepared->surface, kLiveDragFaintOpacity, false);
    }
    // Percent becomes a fraction here, and drawFramePicture() clamps it, so a stored 150 paints as
    // opaque.
    if (prepared->hasPicture())
        drawFramePicture(context, settings.frame, area, cell.angle, prepared->layout, prepared->sourcePixels,
                         prepared->coveredRect, prepared->surface, settings.imageOpacity / 100.0);
    drawPictureBoxStrokeAndPolaroid(context, settings.decorations, area, cell.frame, strip, cell.angle);
    return prepared->result;
}

FrameDrawResult drawPictureBox(const RenderContext &context, const FrameDrawingSettings &settings,
                               const QString &filePath, int angle, const QVariantMap &pageItem)
{
    // The path and angle passed in replace those of the page item; frame, span, placement and drag
    // state still come from it. An empty path makes the cell empty even if the item names a
    // picture.
    FrameCell cell = FrameCell::fromPageItem(pageItem);
    cell.filePath = filePath;
    cell.angle = angle;
    return drawPictureBox(context, settings, cell);
}

} // namespace vellora::render
