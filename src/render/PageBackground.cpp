/*
 * Paints the bottom layer of a page: a flat colour, a placed picture, or plain white in a preview.
 * Settings come from the document map, then loadBackgroundImage() or previewBackgroundImage()
 * supplies a picture with its natural size in points, and addPDFPageBackground() draws it. The
 * full-quality loader and the drawing step both place the picture through backgroundImageRect(),
 * so the decoded resolution follows the size that is drawn. An empty rectangle or a null image
 * means that no picture is drawn.
 */
#include "render/PageBackground.h"
#include "render/SettingsValues.h"

#include "model/keys/DocumentKeys.h"
#include "platform/ColorArchive.h"
#include "platform/PdfPicture.h"
#include "platform/PictureLoader.h"
#include "render/FrameGeometry.h"
#include "render/ImageCache.h"
#include "render/Thumbnails.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace vellora::render {

namespace {

QSizeF pointsFromPixels(double width, double height, double ppi)
{
    // A zero, negative or non-finite resolution falls back to 72, where one pixel is one point. At
    // 300 ppi, 3000 pixels become 720 points.
    const double resolution = ppi > 0 && std::isfinite(ppi) ? ppi : 72.0;
    return QSizeF(width * 72.0 / resolution, height * 72.0 / resolution);
}

void fillPage(cairo_t *cr, const QSizeF &page, double r, double g, double b)
{
    cairo_save(cr);
    // The operator is set explicitly so that the fill does not depend on what earlier drawing left
    // in the context.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, 0, 0, page.width(), page.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

bool validSize(const QSizeF &size)
{
    // The finiteness test is needed besides the sign test because infinity is greater than 0 and
    // would spoil the scale divisions.
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

} // namespace

PageBackgroundSettings PageBackgroundSettings::fromDocument(const QVariantMap &document)
{
    namespace d = model::keys::document;
    PageBackgroundSettings settings;
    settings.pageSize = QSizeF(document.value(d::width).toDouble(), document.value(d::height).toDouble());
    settings.on = document.value(d::backgroundOn).toBool();
    settings.type = enumOr(document, d::backgroundType, settings.type);
    settings.color = storedColorValue(document.value(d::backgroundColor));
    settings.imageSpecified = document.value(d::backgroundImageSpecified).toBool();
    settings.imagePath = document.value(d::backgroundImagePath).toString();
    settings.fittingType = enumOr(document, d::backgroundFittingType, settings.fittingType);
    return settings;
}

QRectF backgroundImageRect(BackgroundFittingType fittingType, const QSizeF &imageSize, const QSizeF &pageSize,
                           bool *tiled)
{
    // Cleared before any return, so the caller's flag is defined even when a size is rejected.
    if (tiled)
        *tiled = false;
    if (!validSize(imageSize) || !validSize(pageSize))
        return {};
    const double w = imageSize.width(), h = imageSize.height();
    const double pw = pageSize.width(), ph = pageSize.height();
    // Centres the scaled picture; a negative origin means it overhangs the page. A 400 × 200
    // picture on a 600 × 800 page fits at scale 1.5, giving 600 × 300 at (0, 250), and fills at
    // scale 4, giving 1600 × 800 at (-500, 0).
    auto centred = [&](double scale) {
        return QRectF(-(w * scale - pw) / 2.0, -(h * scale - ph) / 2.0, w * scale, h * scale);
    };
    switch (fittingType) {
    case BackgroundFittingType::OriginalSize:
        return QRectF(0, 0, w, h);
    case BackgroundFittingType::ScaleToFit:
        return centred(std::min(pw / w, ph / h));
    case BackgroundFittingType::ScaleToFill:
        return centred(std::max(pw / w, ph / h));
    case BackgroundFittingType::StretchToFill:
        return QRectF(0, 0, pw, ph);
    case BackgroundFittingType::Tile:
        if (tiled)
            *tiled = true;
        return QRectF(0, 0, w, h);
    case BackgroundFittingType::FixedScale:
        return centred(1.0);
    }
    // Reached only by a value that matches no case; the empty rectangle makes callers draw
    // nothing.
    return {};
}

BackgroundImage loadBackgroundImage(const PageBackgroundSettings &settings, double dpi, int jpegQuality)
{
    BackgroundImage result;
    if (settings.imagePath.isEmpty() || !validSize(settings.pageSize))
        return result;
    const ImageInfo info = readImageInfo(settings.imagePath);
    // Written as negated comparisons so that a NaN size is rejected as well.
    if (!(info.width > 0) || !(info.height > 0))
        return result;
    const QSizeF points = pointsFromPixels(info.width, info.height, info.ppi);
    bool tiled = false;
    const QRectF dest = backgroundImageRect(settings.fittingType, points, settings.pageSize, &tiled);
    if (dest.isEmpty())
        return result;

    const bool isPdf = platform::isPdfFile(settings.imagePath);
    // A tiled PDF goes on to be decoded into pixels, because the drawing step tiles only surfaces.
    // An untiled one returns from this block either way: a PDF that does not open gives a null
    // image, not a pixel version.
    if (isPdf && !tiled) {
        // Vectors stay vectors in the exported page.
        std::shared_ptr<platform::PdfPicture> pdf = platform::PdfPicture::open(settings.imagePath);
        if (pdf && validSize(pdf->pageSize())) {
            result.pdf = std::move(pdf);
            result.pointSize = points;
            return result;
        }
        return result;
    }

    // Decode only what is drawn: for fill just the part that covers the page, which
    // is then drawn onto the page itself.
    platform::DecodeRequest request;
    // Vectors have no pixel count that could cap the decoding size, so a PDF passes an empty
    // source size.
    const QSize source = isPdf ? QSize() : QSize(int(info.width), int(info.height));
    switch (settings.fittingType) {
    case BackgroundFittingType::ScaleToFill: {
        const double scale = dest.width() / points.width(); // page points per picture point
        const double pixelsPerPoint = info.width / points.width();
        // The part of the source that shows through the page, in source pixels. A 3000 × 2000
        // picture at 300 ppi measures 720 × 480 points; filling a 600 × 800 page scales it by
        // 1.667, so about 1500 × 2000 pixels remain visible.
        const QSize visible(int(settings.pageSize.width() / scale * pixelsPerPoint),
                            int(settings.pageSize.height() / scale * pixelsPerPoint));
        request.fit = platform::PictureFit::Cover;
        request.box = resamplingPixelSize(settings.pageSize, dpi, isPdf ? QSize() : visible);
        // The decoded pixels already lack the overhang. Without this mark the drawing step would
        // stretch them over the larger `dest` and distort the picture.
        result.coversPage = true;
        break;
    }
    case BackgroundFittingType::StretchToFill:
        request.fit = platform::PictureFit::Exact;
        request.box = resamplingPixelSize(dest.size(), dpi, source);
        break;
    default:
        request.fit = platform::PictureFit::Inside;
        request.box = resamplingPixelSize(dest.size(), dpi, source);
        break;
    }
    if (request.box.isEmpty())
        return {};
    request.maxSide = kMaxPictureSide;
    // Values outside the range are pulled to its ends, so 120 becomes 100.
    request.jpegQuality = std::clamp(jpegQuality, 0, 100);
    const platform::Picture picture = platform::PictureLoader::decode(settings.imagePath, request);
    if (!picture.ok() || !picture.surface())
        return {};
    result.surface = picture.surface();
    result.pointSize = points;
    return result;
}

BackgroundImage previewBackgroundImage(ImageCache &cache, const PageBackgroundSettings &settings)
{
    BackgroundImage result;
    if (settings.imagePath.isEmpty())
        return result;
    const QString &path = settings.imagePath;
    bool found = false;
    QImage image = cache.cachedImageForPath(path, &found);
    // A cached but null image counts as missing and is loaded again.
    if (!found || image.isNull()) {
        // The page width is rounded up and kept between 1 and the picture limit, so a zero-width
        // page still asks for a 1 × 1 thumbnail. The height plays no part.
        const int side = std::clamp(int(std::ceil(settings.pageSize.width())), 1, kMaxPictureSide);
        image = ImageCache::quickLookImageForPath(path, QSize(side, side), false);
        if (image.isNull())
            image = unknownImage();
        // The substitute image is stored under the path too, not just a successful thumbnail.
        cache.addImageToCache(image, path);
    }
    if (image.isNull())
        return result;
    // Cairo's ARGB32 surfaces hold premultiplied alpha in this same layout.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.surface = platform::surfaceForImage(image);
    const double width = cache.cachedImageWidthForPath(path);
    const double height = cache.cachedImageHeightForPath(path);
    // The recorded dimensions are preferred because a thumbnail's own pixels say nothing about the
    // natural size of the file. Without them each image pixel counts as one point.
    result.pointSize = width > 0 && height > 0 ? pointsFromPixels(width, height, cache.cachedImagePPIForPath(path))
                                               : QSizeF(image.size());
    return result;
}

void addPDFPageBackground(const RenderContext &context, const PageBackgroundSettings &settings,
                          const BackgroundImage &image)
{
    if (!context.canDraw())
        return;
    cairo_t *cr = context.cr();
    // Invalid settings fall back to the size of the open target, which is why canDraw() has to be
    // checked first.
    const QSizeF page = validSize(settings.pageSize) ? settings.pageSize : context.target->pageSize();
    const bool preview = context.isPreview();

    // Outside a preview the page is left unpainted here, not filled with white.
    if (!settings.on || (settings.type == BackgroundType::Picture && !settings.imageSpecified)) {
        if (preview)
            fillPage(cr, page, 1, 1, 1);
        return;
    }
    if (settings.type == BackgroundType::Colour) {
        // An unreadable colour becomes black. Converting to RGB first makes the three components
        // valid for colours stored in another model, and alpha is dropped.
        const QColor rgb = settings.color.isValid() ? settings.color.toRgb() : QColor(Qt::black);
        fillPage(cr, page, rgb.redF(), rgb.greenF(), rgb.blueF());
        return;
    }
    if (settings.type != BackgroundType::Picture)
        return;
    // Decided before the image is looked at, so a preview with pictures switched off needs no
    // loaded image.
    if (preview && !context.flags.testFlag(RenderFlag::PreviewImages)) {
        fillPage(cr, page, 1, 1, 1);
        return;
    }
    if (settings.imagePath.isEmpty() || image.isNull())
        return;

    bool tiled = false;
    // Computed again from the image's point size, since the fallback page size may differ from the
    // one in the settings.
    const QRectF dest = backgroundImageRect(settings.fittingType, image.pointSize, page, &tiled);
    if (dest.isEmpty())
        return;
    if (tiled) {
        if (image.surface) {
            platform::paintSurfaceTiled(cr, image.surface.get(), dest, QRectF(QPointF(0, 0), page));
            // The tiling call receives only a raw pointer, so the shared surface is handed to the
            // target separately.
            context.target->retain(image.surface);
        }
        return;
    }
    if (image.surface) {
        // Anything beyond the page edge is cut off by the page itself.
        context.target->drawSurface(image.surface, image.coversPage ? QRectF(QPointF(0, 0), page) : dest);
    } else if (image.pdf) {
        // Filling, original size and fixed scale can all reach past the page, so the vectors are
        // clipped to it. The restore removes the clip before the next layer is drawn.
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, page.width(), page.height());
        cairo_clip(cr);
        image.pdf->paint(cr, dest, false);
        cairo_restore(cr);
    }
}

} // namespace vellora::render
