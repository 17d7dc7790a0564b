#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>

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

    bool isValid() const { return data && width > 0 && height > 0 && stride >= qsizetype(width) * 4; }
};

// The pixels of an image surface, flushed first. Invalid for other surfaces and
// formats.
ArgbPixels pixelsOfSurface(cairo_surface_t *surface);
// The pixels of a QImage in ARGB32_Premultiplied or RGB32; invalid for other formats.
ArgbPixels pixelsOfImage(const QImage &image);

// Rows of an image being written, for the painter to fill: premultiplied ARGB as in
// ArgbPixels, `height` rows from the image's row `top`.
struct ArgbRows
{
    uchar *data = nullptr;
    int width = 0;
    int height = 0;
    qsizetype stride = 0;
    int top = 0;
};

// Fills every pixel of `rows`; false when they cannot be drawn, which fails the writing.
// Called on the thread that called writeImageFile, mostly top to bottom; a band may be
// asked for again.
using RowPainter = std::function<bool(const ArgbRows &rows)>;

// Whether the writing is to be given up; asked on the thread that called writeImageFile,
// between bands and every few hundredths of a second while the file is being compressed.
using WriteStopQuery = std::function<bool()>;

// The largest side of an image file of the format, in pixels.
int maxImageFileSide(ImageFileFormat format);

// Writes the image of `size` as the file at `path`, whole or not at all: the encoder
// asks `paint` for bands of `bandRows` rows (0: a height of its own choosing) and writes
// them as they come, so only a few bands are held at a time, whatever the size. The
// file goes to a temporary name beside `path`, which replaces `path` only when complete;
// on failure nothing changes at `path`. When `stopRequested` answers true, the writing
// ends soon after, as a failure.
//
// Transparency is flattened onto white for JPEG and CMYK; PNG and TIFF in gray or RGB
// keep it, unless every pixel is opaque (found by painting the bands up to the first
// transparent pixel before writing). Gray is the drawing's luminance in sRGB's tone
// curve. CMYK comes from libvips' CMYK profile with the perceptual intent; PNG cannot
// hold CMYK and is written in RGB instead. Each file carries the ICC profile of its
// pixels: sRGB, a gray profile of sRGB's curve, or the CMYK profile (none AsDrawn).
//
// The memory a write takes depends on the image's width, not its height: the write uses
// fewer of libvips' threads for a wider image, and an image so wide that its rows in
// flight would take more memory than one image may even on one thread is refused before
// anything is painted, as is a size the format cannot hold; which images are refused
// does not depend on the machine. False with the reason in errorText.
bool writeImageFile(const QString &path, const QSize &size, const RowPainter &paint, const ImageEncoding &encoding,
                    QString *errorText = nullptr, int bandRows = 0, const WriteStopQuery &stopRequested = {});

// The same with pixels already in memory.
bool writeImageFile(const QString &path, const ArgbPixels &pixels, const ImageEncoding &encoding,
                    QString *errorText = nullptr);

} // namespace vellora::platform
