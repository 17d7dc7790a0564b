/*
 * Collects size, resolution, colour and profile facts about one picture or PDF. A readable regular
 * file is first tested for a PDF signature; a PDF takes its size from poppler and goes no further.
 * Other files pass through libvips for the header values, then through the Exiv reader, which
 * works on the same ImageProperties and hands back fallbacks for what libvips could not give. One
 * of those two succeeding is enough. Failures return a default-constructed ImageProperties, so
 * callers don't get a half-filled one.
 */
#include "platform/ImageProperties.h"

#include "platform/ExivMetadata.h"
#include "platform/IccProfile.h"

#include <QFile>
#include <QFileInfo>

#include <poppler.h>
#include <vips/vips.h>

#include <cmath>

namespace vellora::platform {

namespace {

// PDF files may carry a little junk before their signature; readers look this far.
constexpr qint64 pdfSignatureWindow = 1024;

bool looksLikePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A shorter file just yields fewer bytes, and an empty one no match.
    return file.read(pdfSignatureWindow).contains("%PDF-");
}

// The first page's size in points, as it is shown (the page's rotation applied).
bool readPdf(const QString &path, ImageProperties &props)
{
    GError *error = nullptr;
    // Poppler opens URIs, and the conversion fails on a relative path, so the caller passes an
    // absolute one.
    gchar *uri = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    // No password is given, so a document that needs one to open ends up as unreadable.
    PopplerDocument *document = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!document) {
        g_clear_error(&error);
        return false;
    }
    bool ok = false;
    if (poppler_document_get_n_pages(document) > 0) {
        if (PopplerPage *page = poppler_document_get_page(document, 0)) {
            double width = 0, height = 0;
            poppler_page_get_size(page, &width, &height);
            // Checked before rounding, because converting NaN, infinity or a huge double to an
            // integer is undefined. A 595.28 x 841.89 page is stored as 595 x 842.
            if (std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && width <= kMaxPdfPageSide
                && height <= kMaxPdfPageSide) {
                props.pixelWidth = qRound64(width);
                props.pixelHeight = qRound64(height);
                ok = true;
            }
            g_object_unref(page);
        }
    }
    g_object_unref(document);
    return ok;
}

// Opens the file for its header only; the pixels are decoded by no one here.
VipsImage *openHeader(const QByteArray &fileName)
{
    VipsImage *image = nullptr;
    // A source never reads options out of the name, so "photo[1].jpg" stays a name.
    if (VipsSource *source = vips_source_new_from_file(fileName.constData())) {
        image = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
        // The image keeps its own reference to the source, so ours can go even though pixels would
        // be read later.
        g_object_unref(source);
    }
    // A few formats load from names only.
    if (!image && !fileName.contains('['))
        image = vips_image_new_from_file(fileName.constData(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!image)
        vips_error_clear();
    return image;
}

QString colorModelOf(VipsImage *image)
{
    switch (vips_image_get_interpretation(image)) {
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        return QStringLiteral("Gray");
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
    case VIPS_INTERPRETATION_scRGB:
        return QStringLiteral("RGB");
    case VIPS_INTERPRETATION_CMYK:
        return QStringLiteral("CMYK");
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
        return QStringLiteral("Lab");
    default:
        return {};
    }
}

std::optional<int> depthOf(VipsImage *image)
{
    // Bits per channel, not per pixel: an 8-bit RGB picture gives 8, not 24. Complex formats give
    // no depth.
    switch (vips_image_get_format(image)) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR:
        return 8;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT:
        return 16;
    case VIPS_FORMAT_UINT:
    case VIPS_FORMAT_INT:
    case VIPS_FORMAT_FLOAT:
        return 32;
    case VIPS_FORMAT_DOUBLE:
        return 64;
    default:
        return std::nullopt;
    }
}

// The pixel reader keeps resolution in pixels per millimetre and reports 1.0 when
// the file states none: that value means "unknown".
std::optional<double> dpiOf(double pixelsPerMillimetre)
{
    if (!std::isfinite(pixelsPerMillimetre) || pixelsPerMillimetre <= 0 || std::fabs(pixelsPerMillimetre - 1.0) < 1e-9)
        return std::nullopt;
    // Rounding to four decimals hides conversion noise: 11.81102362 pixels per millimetre gives
    // 299.99999995, stored as 300.
    return std::round(pixelsPerMillimetre * 25.4 * 1e4) / 1e4;
}

QByteArray iccProfileOf(VipsImage *image)
{
    if (vips_image_get_typeof(image, VIPS_META_ICC_NAME) == 0)
        return {};
    const void *data = nullptr;
    size_t length = 0;
    if (vips_image_get_blob(image, VIPS_META_ICC_NAME, &data, &length) != 0 || !data) {
        vips_error_clear();
        return {};
    }
    // A deep copy, since the blob belongs to the image, which readHeader releases right after this
    // call.
    return QByteArray(static_cast<const char *>(data), qsizetype(length));
}

bool readHeader(const QString &path, ImageProperties &props, QByteArray &iccProfile)
{
    VipsImage *image = openHeader(QFile::encodeName(path));
    if (!image)
        return false;
    props.pixelWidth = vips_image_get_width(image);
    props.pixelHeight = vips_image_get_height(image);
    props.dpiWidth = dpiOf(vips_image_get_xres(image));
    props.dpiHeight = dpiOf(vips_image_get_yres(image));
    props.colorModel = colorModelOf(image);
    props.depth = depthOf(image);
    // Only the EXIF values 1 to 8 are taken; with a missing or odd tag the orientation stays
    // unset.
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) != 0) {
        int orientation = 0;
        if (vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) == 0 && orientation >= 1 && orientation <= 8)
            props.orientation = orientation;
        vips_error_clear();
    }
    iccProfile = iccProfileOf(image);
    g_object_unref(image);
    return true;
}

} // namespace

bool exceedsPixelBudget(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return false;
    // Dividing avoids the overflow that width * height could hit, and the floor loses nothing:
    // with a limit of 100 and height 30 the quotient is 3, so width 4 (120 pixels) exceeds it and
    // width 3 (90) does not.
    return width > kMaxPicturePixels / height;
}

ImageProperties readImageProperties(const QString &path)
{
    ImageProperties props;
    if (path.isEmpty())
        return props;
    const QFileInfo info(path);
    // Regular files only: a folder or a pipe is no picture, and a pipe would block.
    if (!info.isFile() || !info.isReadable())
        return props;
    const QString file = info.absoluteFilePath();

    if (looksLikePdf(file)) {
        props.isPdf = true;
        props.readable = readPdf(file, props);
        // The reset also drops isPdf, so a damaged PDF looks like any other unreadable file.
        if (!props.readable)
            props = ImageProperties();
        return props;
    }

    QByteArray iccProfile;
    const bool header = readHeader(file, props, iccProfile);
    // A picture no one will decode has no facts to show either.
    if (header && exceedsPixelBudget(props.pixelWidth.value_or(0), props.pixelHeight.value_or(0)))
        return ImageProperties();
    // Kept aside because the metadata reader is handed props and may change it; the header's value
    // returns only if no orientation is set afterwards.
    const std::optional<int> headerOrientation = props.orientation;
    ExivFallbacks fallbacks;
    const bool metadata = readExivMetadata(file, props, fallbacks);
    if (!header && !metadata)
        return ImageProperties();

    if (!props.orientation)
        props.orientation = headerOrientation;
    // Fallback size and resolution count only when libvips could not open the file.
    if (!header) {
        props.pixelWidth = fallbacks.pixelWidth;
        props.pixelHeight = fallbacks.pixelHeight;
        props.dpiWidth = fallbacks.dpiWidth;
        props.dpiHeight = fallbacks.dpiHeight;
    }
    // The earlier budget check needed a header, so a size known only from metadata is tested here.
    if (!header && exceedsPixelBudget(props.pixelWidth.value_or(0), props.pixelHeight.value_or(0)))
        return ImageProperties();
    // The profile libvips found in the file wins over the metadata reader's.
    if (iccProfile.isEmpty())
        iccProfile = fallbacks.iccProfile;
    props.profileName = iccProfileDescription(iccProfile);
    props.readable = true;
    return props;
}

} // namespace vellora::platform
