#pragma once

#include "platform/CairoHandles.h"
#include "platform/PictureProfile.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <functional>

namespace vellora::platform {

// How a picture load ended. Failures are results, never exceptions.
enum class PictureStatus {
    Ok,
    Missing,    // no file at the path
    Unreadable, // not a picture, damaged, or in a kind we cannot read
    ZeroSize,   // read, but without width or height
    TooLarge,   // the header declares more pixels than kMaxPicturePixels: never decoded
    Failed,     // decoding, converting or encoding failed part way (data ending early too)
    Stopped,    // the caller asked the decode to stop
};

// Asked now and then while a picture decodes, on the decoding thread: true stops the
// decode, which ends as PictureStatus::Stopped. It must be cheap and safe to call while
// another thread asks for the stop (an atomic flag). Empty: the decode runs to its end.
using DecodeStop = std::function<bool()>;

// What the file's header says, read without decoding the pixels.
struct PictureInfo
{
    PictureStatus status = PictureStatus::Unreadable;
    QString errorText;
    int pixelWidth = 0; // as stored, before orientation
    int pixelHeight = 0;
    int orientation = 1; // Exif orientation 1-8
    double ppiX = 0;     // pixels per inch; 0 when the file gives none
    double ppiY = 0;
    bool hasAlpha = false;
    bool isPdf = false;
    QSizeF pdfPageSize; // first page in points, for PDF files
    // The memory a decode of the picture holds beyond the strips every decode streams
    // through (a few MB), estimated from the header: a JPEG stored in several scans keeps
    // all its coefficients at full size however small the result, and a kind that cannot
    // shrink on load is read whole. 0 for the others (and for PDF pages).
    qint64 decodeWorkingBytes = 0;
    // The colours the file stores, and what drawing does with its embedded profile.
    PictureColours colours = PictureColours::Other;
    ProfileVerdict profile;

    bool ok() const { return status == PictureStatus::Ok; }
    // Orientations 5 to 8 turn the picture a quarter, so width and height change places.
    bool swapsSides() const { return orientation >= 5 && orientation <= 8; }
    // Pixel size as the picture is shown (a PDF counts its page size in points).
    QSize shownPixelSize() const;
};

enum class PictureFit {
    Inside, // as large as fits in the box, proportions kept
    Exact,  // exactly the box, proportions changed if they differ
    Cover,  // covers the box, proportions kept, the overflow cropped (see anchor)
};

struct DecodeRequest
{
    // Box in pixels, in shown orientation; an empty box asks for the natural size.
    QSize box;
    PictureFit fit = PictureFit::Inside;
    // Which part Cover keeps along the cropped side.
    Qt::Alignment anchor = Qt::AlignCenter;
    // Inside may enlarge a smaller picture to the box; thumbnails say no.
    bool allowUpscale = true;
    // Longest side of any decoded picture; a larger box is scaled down to it.
    int maxSide = 12000;
    // Transparency painted onto white (an opaque result can travel as JPEG).
    bool flattenOnWhite = false;
    // PDF pictures: fill the page white before drawing it (PDFs paint no paper).
    bool pdfPaper = false;
    // 1-100: also make JPEG bytes at this quality for an opaque result, attached to
    // the surface so the PDF writer embeds them as they are. 0: none.
    int jpegQuality = 0;
    // A picture whose data ends early fails instead of showing grey where its data is
    // missing. Off, what was decoded is kept (a thumbnail still tells the picture).
    bool refuseTruncated = false;
    // libvips computes the picture on one thread: for callers that decode several
    // pictures side by side on threads of their own.
    bool oneThread = false;
    DecodeStop stop;
};

// A decoded picture: premultiplied ARGB32 pixels in sRGB (a picture with an embedded
// colour profile is converted through it, after the shrink), as a QImage and as a cairo surface
// sharing them, and the JPEG bytes when they were asked for.
//
// Thread contract: made on any thread, then handed over whole; the thread that
// draws it owns the surface from then on.
class Picture
{
public:
    PictureStatus status() const { return m_status; }
    bool ok() const { return m_status == PictureStatus::Ok; }
    // Decoded from a file whose data is damaged or ends early: what could be read is
    // kept, the rest grey as the thumbnails show it; errorText() says what was wrong.
    bool damaged() const { return m_damaged; }
    QString errorText() const { return m_errorText; }
    // Drawn without the colour profile the file embeds, as if it had none: why. Empty
    // for a picture drawn in its own colours.
    QString colourWarning() const
    {
        return m_info.profile.use == ProfileUse::Ignored ? profileWarning(m_info.profile.problem) : QString();
    }
    QSize pixelSize() const { return m_image.size(); }
    const QImage &image() const { return m_image; }
    const QByteArray &jpegData() const { return m_jpeg; }
    const CairoSurface &surface() const { return m_surface; }
    // What the header said (orientation, resolution, size before the decode).
    const PictureInfo &info() const { return m_info; }

    static Picture failure(PictureStatus status, const QString &text);
    // Wraps already decoded pixels (converted to premultiplied ARGB32 if needed).
    static Picture fromImage(const QImage &image, const QByteArray &jpeg = {});

private:
    friend class PictureLoader;
    PictureStatus m_status = PictureStatus::Unreadable;
    bool m_damaged = false;
    QString m_errorText;
    QImage m_image;
    QByteArray m_jpeg;
    CairoSurface m_surface;
    PictureInfo m_info;
};

// One part of a picture, resampled to a size of its own (a frame drawing decodes only
// the part of a picture that shows in the frame).
struct RegionRequest
{
    // The space `sourceRect` is given in: the picture's shown pixel size for a bitmap
    // (empty: that size); for a PDF file any size, onto which its first page is mapped.
    QSize sourceSize;
    QRect sourceRect; // the part kept; cut to the picture
    QSize pixels;     // the size that part is resampled to
    // 1-100: also make JPEG bytes at this quality when the result is opaque. 0: none.
    int jpegQuality = 0;
    // A picture whose data is damaged or ends early fails. Off, the part that can be
    // read is kept, as a thumbnail shows it, and the picture is damaged().
    bool refuseDamaged = false;
    DecodeStop stop;
};

// The decoded part of a region request, and the part of the source space that its
// pixels cover exactly (shrink-on-load works in whole pixels, so this can differ from
// the request by a fraction of a pixel).
struct RegionPicture
{
    Picture picture;
    QRectF coveredRect;
};

// Reads and decodes picture files through libvips (PDF files through poppler).
// Every function is reentrant: call it from any thread. A picture whose header declares
// more than kMaxPicturePixels is TooLarge from readInfo() on and is never decoded.
// A stop request ends a bitmap decode at the next read of its file, or once the strips
// of the result under way are done (a fraction of the whole decode:
// bench_untrusted_pictures measures it); a PDF page, once it draws, draws to its end. A
// stopped decode answers Stopped, never what it decoded so far, and what libvips says
// of the reads it refused is not printed (StoppedReads.h).
class PictureLoader
{
public:
    static PictureInfo readInfo(const QString &path);
    static Picture decode(const QString &path, const DecodeRequest &request);
    // Shrink-on-load of the whole picture to the request's scale, of which only the
    // requested part is computed. `info`, when given, is the file's header already read.
    static RegionPicture decodeRegion(const QString &path, const RegionRequest &request,
                                      const PictureInfo *info = nullptr);
};

// The JPEG quality for a compression factor between 0 (smallest) and 1 (best).
// Never 0, which the encoder would silently turn into 75.
int jpegQualityForFactor(double factor);

// A cairo surface sharing the pixels of a premultiplied ARGB32 image; the surface
// keeps its own reference to them. Optional JPEG bytes ride along as its JPEG form.
CairoSurface surfaceForImage(const QImage &image, const QByteArray &jpeg = {});

} // namespace vellora::platform
