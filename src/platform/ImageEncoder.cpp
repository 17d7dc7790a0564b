#include "platform/ImageEncoder.h"

#include "platform/SaveFile.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <vips/vips8>

namespace vellora::platform {

namespace {

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

bool anyTransparency(const ArgbPixels &pixels)
{
    if (pixels.opaque)
        return false;
    for (int y = 0; y < pixels.height; ++y) {
        const uchar *row = pixels.data + y * pixels.stride;
        for (int x = 0; x < pixels.width; ++x) {
            quint32 p;
            std::memcpy(&p, row + x * 4, 4);
            if ((p >> 24) != 0xff)
                return true;
        }
    }
    return false;
}

// Interleaved 8-bit RGB or RGBA, as libvips takes it. Flattened pixels are the
// premultiplied colour over white: c + (255 - a). Kept alpha is unpremultiplied.
std::vector<uchar> toInterleaved(const ArgbPixels &pixels, bool keepAlpha)
{
    const int bands = keepAlpha ? 4 : 3;
    std::vector<uchar> out(size_t(pixels.width) * size_t(pixels.height) * size_t(bands));
    uchar *o = out.data();
    for (int y = 0; y < pixels.height; ++y) {
        const uchar *row = pixels.data + y * pixels.stride;
        for (int x = 0; x < pixels.width; ++x) {
            quint32 p;
            std::memcpy(&p, row + x * 4, 4);
            const int a = pixels.opaque ? 255 : int(p >> 24);
            const int c[3] = {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
            if (!keepAlpha) {
                for (int i = 0; i < 3; ++i)
                    *o++ = uchar(std::min(255, c[i] + 255 - a));
            } else {
                for (int i = 0; i < 3; ++i)
                    *o++ = a == 0 ? 0 : uchar(std::min(255, (c[i] * 255 + a / 2) / a));
                *o++ = uchar(a);
            }
        }
    }
    return out;
}

} // namespace

ArgbPixels pixelsOfSurface(cairo_surface_t *surface)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return {};
    cairo_surface_flush(surface);
    ArgbPixels pixels;
    pixels.data = cairo_image_surface_get_data(surface);
    pixels.width = cairo_image_surface_get_width(surface);
    pixels.height = cairo_image_surface_get_height(surface);
    pixels.stride = cairo_image_surface_get_stride(surface);
    pixels.opaque = format == CAIRO_FORMAT_RGB24;
    return pixels.isValid() ? pixels : ArgbPixels{};
}

ArgbPixels pixelsOfImage(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return {};
    ArgbPixels pixels;
    pixels.data = image.constBits();
    pixels.width = image.width();
    pixels.height = image.height();
    pixels.stride = image.bytesPerLine();
    pixels.opaque = image.format() == QImage::Format_RGB32;
    return pixels.isValid() ? pixels : ArgbPixels{};
}

QByteArray encodeImage(const ArgbPixels &pixels, const ImageEncoding &encoding, QString *errorText)
{
    if (!pixels.isValid()) {
        setError(errorText, QStringLiteral("No pixels to encode."));
        return {};
    }
    ImageColorModel model = encoding.colorModel;
    if (encoding.format == ImageFileFormat::Png && model == ImageColorModel::Cmyk)
        model = ImageColorModel::Rgb; // PNG has no CMYK
    const bool keepAlpha = encoding.format != ImageFileFormat::Jpeg && model != ImageColorModel::Cmyk
        && anyTransparency(pixels);

    try {
        std::vector<uchar> interleaved = toInterleaved(pixels, keepAlpha);
        const double pixelsPerMm = encoding.dotsPerInch > 0 && std::isfinite(encoding.dotsPerInch)
            ? encoding.dotsPerInch / 25.4
            : 72.0 / 25.4;
        vips::VImage image = vips::VImage::new_from_memory(
            interleaved.data(), interleaved.size(), pixels.width, pixels.height, keepAlpha ? 4 : 3,
            VIPS_FORMAT_UCHAR);
        image = image.copy(vips::VImage::option()
                               ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                               ->set("xres", pixelsPerMm)
                               ->set("yres", pixelsPerMm));

        switch (model) {
        case ImageColorModel::Gray:
            image = image.colourspace(VIPS_INTERPRETATION_B_W);
            break;
        case ImageColorModel::Cmyk:
            // libvips' own CMYK profile; the drawing is sRGB.
            image = image.icc_transform("cmyk", vips::VImage::option()
                                                    ->set("input_profile", "srgb")
                                                    ->set("intent", VIPS_INTENT_PERCEPTUAL));
            break;
        case ImageColorModel::Rgb:
        case ImageColorModel::AsDrawn:
            break;
        }

        void *buffer = nullptr;
        size_t size = 0;
        switch (encoding.format) {
        case ImageFileFormat::Jpeg:
            // Quality 0 would silently become 75 in libvips.
            image.write_to_buffer(".jpg", &buffer, &size,
                                  vips::VImage::option()->set("Q", std::clamp(encoding.jpegQuality, 1, 100)));
            break;
        case ImageFileFormat::Tiff: {
            VipsForeignTiffCompression compression = VIPS_FOREIGN_TIFF_COMPRESSION_NONE;
            if (encoding.tiffCompression == TiffCompression::Lzw)
                compression = VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
            else if (encoding.tiffCompression == TiffCompression::PackBits)
                compression = VIPS_FOREIGN_TIFF_COMPRESSION_PACKBITS;
            image.write_to_buffer(".tif", &buffer, &size,
                                  vips::VImage::option()
                                      ->set("compression", compression)
                                      ->set("resunit", VIPS_FOREIGN_TIFF_RESUNIT_INCH));
            break;
        }
        case ImageFileFormat::Png:
            image.write_to_buffer(".png", &buffer, &size);
            break;
        }
        QByteArray bytes(static_cast<const char *>(buffer), qsizetype(size));
        g_free(buffer);
        if (bytes.isEmpty())
            setError(errorText, QStringLiteral("The image encoder wrote nothing."));
        return bytes;
    } catch (const vips::VError &error) {
        setError(errorText, QString::fromUtf8(error.what()).trimmed());
        vips_error_clear();
    } catch (const std::bad_alloc &) {
        setError(errorText, QStringLiteral("Not enough memory to encode the image."));
    }
    return {};
}

bool writeImageFile(const QString &path, const ArgbPixels &pixels, const ImageEncoding &encoding,
                    QString *errorText)
{
    const QByteArray bytes = encodeImage(pixels, encoding, errorText);
    if (bytes.isEmpty())
        return false;
    return writeFileWhole(path, bytes, errorText);
}

} // namespace vellora::platform
