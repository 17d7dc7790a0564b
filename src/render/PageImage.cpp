/*
 * Turns a page measured in points into a JPEG, TIFF or PNG file, either band by band as the
 * encoder asks for rows, or from a target already drawn whole. Both routes take pixel size and
 * scale from the same two calculations, so the page is mapped alike either way. Stored options are
 * first read into enums and become encoder options only at the write, once the format has been
 * checked. No state is kept between calls: a failure comes back as the result, with text for
 * callers that pass a string.
 */
#include "render/PageImage.h"

#include "model/keys/OutputKeys.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace vellora::render {

namespace keys = model::keys::output;

namespace {

// cairo's largest image surface side: the widest part of a band drawn at once.
constexpr int kMaxSurfaceSide = 32767;

// Answers 0 for a length that gives no usable side. NaN and infinity must stop here, since casting
// them to int is undefined. 595.276 points at 300 dpi make 2480.32 and round up to 2481, while
// 816.0004 loses its thousandth and stays 816.
int pixelCount(double points, float dotsPerInch)
{
    const double exact = points * double(dotsPerInch) / 72.0;
    if (!std::isfinite(exact) || exact <= 0 || exact > kMaxPageImageSide)
        return 0;
    return int(std::ceil(exact - 1e-3));
}

// One point in pixels: the larger of the two axis scales, so the page covers every pixel.
double pixelsPerPoint(const QSizeF &pagePoints, const QSize &pixelSize)
{
    // Callers come here only with a non-empty pixel size, so neither divisor is zero. A page of
    // 595.276 by 841.89 points on 596 by 842 pixels has axis scales of about 1.0012 and 1.0001;
    // the first then serves both axes, which keeps the drawing's proportions.
    return std::max(pixelSize.width() / pagePoints.width(), pixelSize.height() / pagePoints.height());
}

QString noPixelsText(const QSizeF &pagePoints, float dotsPerInch)
{
    // Worked out again without rounding, because pixelCount() answers 0 both for a side that is
    // too long and for one that is too short. A length that is not finite gets the general text
    // below.
    const double longest = std::max(pagePoints.width(), pagePoints.height()) * double(dotsPerInch) / 72.0;
    if (std::isfinite(longest) && longest > kMaxPageImageSide)
        return QStringLiteral("At %1 dpi the page would be more than %2 pixels a side.")
            .arg(double(dotsPerInch))
            .arg(kMaxPageImageSide);
    return QStringLiteral("The page has no pixels at this resolution.");
}

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

PageImageSettings PageImageSettings::fromOutputSettings(const QVariantMap &output)
{
    PageImageSettings settings;
    // Read as stored: a value of another kind counts as 0.
    const auto coded = [&output](const QString &key, auto fallback) {
        // The fallback applies only when the key is absent. The cast checks nothing, so a stored
        // number without an enumerator passes through and is left to hasKnownFormat() and the
        // default branches.
        return static_cast<decltype(fallback)>(output.value(key, model::toInt(fallback)).toInt());
    };
    settings.format = coded(keys::imagesFormat, settings.format);
    // A stored value that does not convert becomes 0, not 72; the page then has no pixels and
    // making its image fails.
    settings.resolution = output.value(keys::imagesResolution, settings.resolution).toFloat();
    settings.colorModelType = coded(keys::imagesColorModelType, settings.colorModelType);
    settings.qualityType = coded(keys::imagesQualityType, settings.qualityType);
    settings.compressionType = coded(keys::imagesCompressionType, settings.compressionType);
    return settings;
}

platform::ImageEncoding PageImageSettings::encoding() const
{
    platform::ImageEncoding encoding;
    // An unknown format would turn into PNG here, which is why the writing functions refuse it
    // before they ask for the encoding.
    switch (format) {
    case model::ImagesFormat::Jpeg:
        encoding.format = platform::ImageFileFormat::Jpeg;
        break;
    case model::ImagesFormat::Tiff:
        encoding.format = platform::ImageFileFormat::Tiff;
        break;
    default:
        encoding.format = platform::ImageFileFormat::Png;
        break;
    }
    switch (colorModelType) {
    case model::ImagesColorModel::Gray:
        encoding.colorModel = platform::ImageColorModel::Gray;
        break;
    case model::ImagesColorModel::Rgb:
        encoding.colorModel = platform::ImageColorModel::Rgb;
        break;
    case model::ImagesColorModel::Cmyk:
        encoding.colorModel = platform::ImageColorModel::Cmyk;
        break;
    default:
        encoding.colorModel = platform::ImageColorModel::AsDrawn;
        break;
    }
    // Gives 0, 50, 80 or 100. Rounding keeps a product just below a whole number from being cut to
    // the one beneath it.
    encoding.jpegQuality = int(std::lround(jpegCompressionFactor(qualityType) * 100.0));
    switch (compressionType) {
    case model::ImagesCompression::Lzw:
        encoding.tiffCompression = platform::TiffCompression::Lzw;
        break;
    case model::ImagesCompression::PackBits:
        encoding.tiffCompression = platform::TiffCompression::PackBits;
        break;
    default:
        encoding.tiffCompression = platform::TiffCompression::None;
        break;
    }
    encoding.dotsPerInch = resolution;
    return encoding;
}

QString imageFileExtension(model::ImagesFormat imagesFormat)
{
    switch (imagesFormat) {
    case model::ImagesFormat::Jpeg:
        return QStringLiteral(".jpg");
    case model::ImagesFormat::Tiff:
        return QStringLiteral(".tiff");
    case model::ImagesFormat::Png:
        return QStringLiteral(".png");
    default:
        return {};
    }
}

double jpegCompressionFactor(model::ImageQuality qualityType)
{
    switch (qualityType) {
    case model::ImageQuality::Low:
        return 0.0;
    case model::ImageQuality::Medium:
        return 0.5;
    case model::ImageQuality::High:
        return 0.8;
    default:
        return 1.0;
    }
}

QSize pageImagePixelSize(const QSizeF &pagePoints, float dotsPerInch)
{
    const int width = pixelCount(pagePoints.width(), dotsPerInch);
    const int height = pixelCount(pagePoints.height(), dotsPerInch);
    // One unusable side voids the whole size: the default QSize is -1 by -1, which isEmpty()
    // reports as empty.
    if (width <= 0 || height <= 0)
        return {};
    return QSize(width, height);
}

std::unique_ptr<platform::RenderTarget> createPageImageTarget(const QSizeF &pagePoints,
                                                              const PageImageSettings &settings, QString *errorText)
{
    const QSize pixelSize = pageImagePixelSize(pagePoints, settings.resolution);
    if (pixelSize.isEmpty()) {
        setError(errorText, noPixelsText(pagePoints, settings.resolution));
        return nullptr;
    }
    // Reached only with a non-empty size, because the scale divides by the page's sides.
    return platform::RenderTarget::createImage(pixelSize, pixelsPerPoint(pagePoints, pixelSize), errorText);
}

PageImageResult writePageImage(const QString &path, const platform::ArgbPixels &page, const PageImageSettings &settings,
                               QString *errorText)
{
    if (!settings.hasKnownFormat()) {
        setError(errorText, QStringLiteral("Unknown image format %1.").arg(model::toInt(settings.format)));
        return PageImageResult::Failed;
    }
    return platform::writeImageFile(path, page, settings.encoding(), errorText) ? PageImageResult::Written
                                                                                : PageImageResult::Failed;
}

PageImageResult writePageImage(const QString &path, const platform::RenderTarget &target,
                               const PageImageSettings &settings, QString *errorText)
{
    // Held in a local so the image outlives the write, whether or not the pixel description refers
    // to its memory.
    const QImage pixels = target.image();
    return writePageImage(path, platform::pixelsOfImage(pixels), settings, errorText);
}

PageImageResult renderPageImage(const QString &path, const QSizeF &pagePoints, const PageImageSettings &settings,
                                const PageDrawer &drawPage, QString *errorText, const PageBands &bands,
                                const platform::WriteStopQuery &stopRequested)
{
    // Refused before any drawing, so an unknown format costs no rendering.
    if (!settings.hasKnownFormat()) {
        setError(errorText, QStringLiteral("Unknown image format %1.").arg(model::toInt(settings.format)));
        return PageImageResult::Failed;
    }
    const QSize pixelSize = pageImagePixelSize(pagePoints, settings.resolution);
    if (pixelSize.isEmpty()) {
        setError(errorText, noPixelsText(pagePoints, settings.resolution));
        return PageImageResult::Failed;
    }
    const double scale = pixelsPerPoint(pagePoints, pixelSize);
    // A request above the surface limit is lowered to it; zero or a negative number means the
    // limit itself.
    const int columns = bands.columns > 0 ? std::min(bands.columns, kMaxSurfaceSide) : kMaxSurfaceSide;

    // Each part of a band is a target over the band's own rows, offset to its place on
    // the page: the drawing outside it is cut off by the surface's edges.
    const platform::RowPainter paintRows = [&](const platform::ArgbRows &rows) {
        // At the default width a band 70000 pixels wide is drawn in three parts, starting at 0,
        // 32767 and 65534, the last 4466 wide. Each part calls the drawer again with a fresh
        // context.
        for (int left = 0; left < rows.width; left += columns) {
            RenderContext context;
            context.outputType = OutputType::ImagePerPage;
            // The part draws straight into the encoder's rows: its first pixel lies four bytes per
            // column further on, and the stride stays that of the full row so that successive
            // lines remain aligned.
            context.target = platform::RenderTarget::createImagePart(
                rows.data + qsizetype(left) * 4, QSize(std::min(columns, rows.width - left), rows.height), rows.stride,
                QPoint(left, rows.top), scale);
            if (!context.target || !context.target->beginPage())
                return false;
            // A cairo context keeps its first error, so one look after drawing catches a failure
            // anywhere in it. A missing drawer counts as a failed drawing.
            const bool drawn = drawPage && drawPage(context) && cairo_status(context.cr()) == CAIRO_STATUS_SUCCESS;
            // Comes before the result is tested, so a page that was begun is also ended when
            // drawing failed.
            context.target->endPage();
            if (!drawn)
                return false;
        }
        return true;
    };
    return platform::writeImageFile(path, pixelSize, paintRows, settings.encoding(), errorText, bands.rows,
                                    stopRequested)
               ? PageImageResult::Written
               : PageImageResult::Failed;
}

} // namespace vellora::render
