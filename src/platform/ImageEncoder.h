#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cairo.h>

class QImage;

namespace vellora::platform {

enum class ImageFileFormat { Jpeg, Tiff, Png };

// Colour model of the written file. AsDrawn keeps the drawing's own RGB and
// attaches no profile.
enum class ImageColorModel { Gray, Rgb, Cmyk, AsDrawn };

enum class TiffCompression { None, Lzw, PackBits };

// How one image file is encoded.
struct ImageEncoding
{
    ImageFileFormat format = ImageFileFormat::Png;
    ImageColorModel colorModel = ImageColorModel::Rgb;
    int jpegQuality = 80; // 1 (smallest) to 100 (best); other values are clamped
    TiffCompression tiffCompression = TiffCompression::None;
    double dotsPerInch = 72.0; // stored in the file; nothing is scaled by it
};

// A read-only view of premultiplied 32-bit ARGB pixels in native byte order: the
// layout of cairo's ARGB32 and RGB24 surfaces and of QImage's ARGB32_Premultiplied
// and RGB32. The viewed memory must outlive the call it is passed to.
struct ArgbPixels
{
    const uchar *data = nullptr;
    int width = 0;
    int height = 0;
    qsizetype stride = 0; // bytes from one row to the next
    bool opaque = false;  // the alpha byte carries nothing (RGB24, RGB32)

    bool isValid() const
    {
        return data && width > 0 && height > 0 && stride >= qsizetype(width) * 4;
    }
};

// The pixels of an image surface, flushed first. Invalid for other surfaces and
// formats.
ArgbPixels pixelsOfSurface(cairo_surface_t *surface);
// The pixels of a QImage in ARGB32_Premultiplied or RGB32; invalid for other formats.
ArgbPixels pixelsOfImage(const QImage &image);

// The bytes of the image file. Transparency is flattened onto white for JPEG and
// CMYK; PNG and TIFF in gray or RGB keep it, unless every pixel is opaque. CMYK comes
// from libvips' CMYK profile with the perceptual intent; PNG cannot hold CMYK and is
// written in RGB instead. Empty on failure, with the reason in errorText.
QByteArray encodeImage(const ArgbPixels &pixels, const ImageEncoding &encoding,
                       QString *errorText = nullptr);

// Encodes and writes the file whole: the bytes go to a temporary file beside `path`,
// which replaces `path` only when complete. On failure nothing changes at `path`.
bool writeImageFile(const QString &path, const ArgbPixels &pixels, const ImageEncoding &encoding,
                    QString *errorText = nullptr);

} // namespace vellora::platform
