#include "platform/PictureLoader.h"

#include "platform/DecodeThreads.h"
#include "platform/ImageProperties.h"
#include "platform/PdfPicture.h"
#include "platform/StoppedReads.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vips/vips8>

#if defined(__SANITIZE_THREAD__)
#define VELLORA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELLORA_THREAD_SANITIZER 1
#endif
#endif
#ifdef VELLORA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace vellora::platform {

namespace {

const cairo_user_data_key_t kImageDataKey = {};
// Longest side of a decoded region.
constexpr int kMaxRegionSide = 32767;

// libvips keeps its messages in one process-wide buffer: take ours and empty it.
QString takeVipsError(const vips::VError &error)
{
    QString text = QString::fromUtf8(error.what()).trimmed();
    vips_error_clear();
    if (text.isEmpty())
        text = QStringLiteral("The picture cannot be read.");
    return text;
}

bool stopRequested(const DecodeStop &stop)
{
    return stop && stop();
}

Picture stoppedPicture()
{
    return Picture::failure(PictureStatus::Stopped, QStringLiteral("The picture was not decoded: stopped."));
}

// A failure of libvips, or the stop that made it fail.
Picture failureOf(const vips::VError &error, const DecodeStop &stop, const DecodeReadsScope &reads)
{
    const QString text = takeVipsError(error);
    return reads.refused() || stopRequested(stop) ? stoppedPicture() : Picture::failure(PictureStatus::Failed, text);
}

// A decode that kept what it read: once a read was refused, the rest of the picture is
// grey in place of data never read, so the picture is not kept. libvips' texts of the
// refused read are dropped with it.
bool readWasRefused(const DecodeReadsScope &reads)
{
    if (!reads.refused())
        return false;
    vips_error_clear();
    return true;
}

// Options for the loader under a thumbnail (libvips 8.14 passes its own fail_on option
// to no loader, only the option string).
const char *loaderOptions(bool refuseTruncated)
{
    return refuseTruncated ? "fail_on=truncated" : "";
}

// libvips hands a pipeline's reads of its file to its worker threads, and waits for them
// before the computation returns, with glib's own futex locks, which ThreadSanitizer does
// not see: what the decoding thread and the reads share (the reader, its stop and what
// that reads) would show as races. These scopes tell it of libvips' hand-overs, keyed by
// the decode's reads; in other builds they do nothing.
#ifdef VELLORA_THREAD_SANITIZER
void handOver(void *key)
{
    __tsan_release(key);
}
void takeOver(void *key)
{
    __tsan_acquire(key);
}
#else
void handOver(void *) {}
void takeOver(void *) {}
#endif

// Around a computation, whose reads may run on libvips' threads until it returns.
struct ReadsHandedOver
{
    DecodeReads *reads;
    explicit ReadsHandedOver(DecodeReads *r) : reads(r) { handOver(r); }
    ~ReadsHandedOver() { takeOver(reads); }
};

// Around each read or seek libvips asks for, on whichever thread; errno stays the call's.
struct ReadTurn
{
    DecodeReads *reads;
    explicit ReadTurn(DecodeReads *r) : reads(r) { takeOver(r); }
    ~ReadTurn()
    {
        const int error = errno;
        handOver(reads);
        errno = error;
    }
};

void killWhenStopped(VipsImage *image, VipsProgress *, void *stop)
{
    if ((*static_cast<const DecodeStop *>(stop))())
        vips_image_set_kill(image, TRUE);
}

// Computes the pipeline into memory. libvips reports progress on the computing thread
// as tiles finish; a stop request seen there kills the image, whose next tile then
// fails, so the decode ends without running to its end. `oneThread`: libvips 8.14 can
// lose a loader's error (such as data ending early) when several of its threads read
// ahead of one another; one thread sees every error. `reads`: those of the file source.
vips::VImage computeInMemory(vips::VImage image, const DecodeStop &stop, bool oneThread, DecodeReads &reads)
{
    image = withPictureDecodeThreads(image, oneThread);
    const ReadsHandedOver handedOver(&reads);
    if (!stop)
        return image.copy_memory();
    VipsImage *pipeline = image.get_image();
    vips_image_set_progress(pipeline, TRUE);
    const gulong handler =
        g_signal_connect(pipeline, "eval", G_CALLBACK(killWhenStopped), const_cast<DecodeStop *>(&stop));
    struct Disconnect
    {
        VipsImage *image;
        gulong handler;
        ~Disconnect() { g_signal_handler_disconnect(image, handler); }
    } disconnect{pipeline, handler};
    return image.copy_memory();
}

// The picture file as libvips reads it. With a stop, every read of the file first asks
// it, and fails once it is asked: the loader then ends between two reads of the file.
// Seeing the stop only as strips of the result are done is not enough, as a large
// picture decodes much of its file for each strip of a small result.
// A refused read notes it in `reads` (the decode is then Stopped, however libvips ends
// it) and fails as a cancelled one, not with whatever errno held before.
vips::VSource fileSource(const QString &path, const DecodeStop &stop, const std::shared_ptr<DecodeReads> &reads)
{
    const QByteArray name = QFile::encodeName(path);
    if (!stop)
        return vips::VSource::new_from_file(name.constData());
    struct Reader
    {
        int fd;
        DecodeStop stop;
        std::shared_ptr<DecodeReads> reads;
        ~Reader() { ::close(fd); }
    };
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return vips::VSource::new_from_file(name.constData()); // fails with libvips' own message
    VipsSourceCustom *custom = vips_source_custom_new();
    auto *reader = new Reader{fd, stop, reads};
    // The reader lives as long as the source: libvips frees the handler with it.
    g_signal_connect_data(
        custom, "read", G_CALLBACK(+[](VipsSourceCustom *, void *buffer, gint64 length, Reader *r) -> gint64 {
            const ReadTurn turn(r->reads.get());
            // What libvips says on this thread from here on is about these reads.
            noteDecodeReadsOnThisThread(r->reads);
            if (r->reads->refused || r->stop()) {
                r->reads->refused = true;
                errno = ECANCELED;
                return -1;
            }
            ssize_t got;
            do
                got = ::read(r->fd, buffer, size_t(length));
            while (got < 0 && errno == EINTR);
            return got;
        }),
        reader, [](gpointer data, GClosure *) { delete static_cast<Reader *>(data); }, GConnectFlags(0));
    g_signal_connect(custom, "seek",
                     G_CALLBACK(+[](VipsSourceCustom *, gint64 offset, int whence, Reader *r) -> gint64 {
                         const ReadTurn turn(r->reads.get());
                         return gint64(::lseek(r->fd, off_t(offset), whence));
                     }),
                     reader);
    return vips::VSource(VIPS_SOURCE(custom), vips::STEAL);
}

double ppiFromPixelsPerMm(double perMm)
{
    // libvips reports 1 pixel per mm when the file says nothing: unknown, not 25.4.
    if (!std::isfinite(perMm) || perMm <= 0 || std::abs(perMm - 1.0) < 1e-9)
        return 0;
    return perMm * 25.4;
}

// The chroma share of a JPEG's "J:a:b" subsampling: each chroma plane has (a + b) / 2J
// of the luma plane's samples ("4:2:0" a quarter, "4:4:4" all).
double chromaShare(const std::string &subsampling)
{
    int j = 0, a = 0, b = 0;
    if (std::sscanf(subsampling.c_str(), "%d:%d:%d", &j, &a, &b) != 3 || j <= 0 || a < 0 || b < 0)
        return 1.0;
    return std::clamp((a + b) / (2.0 * j), 0.0, 1.0);
}

qint64 decodeWorkingBytes(const vips::VImage &image)
{
    const double pixels = double(image.width()) * image.height();
    const int bands = std::max(1, image.bands());
    const char *loader = nullptr;
    if (image.get_typeof("vips-loader") != 0)
        loader = image.get_string("vips-loader");
    if (loader && std::string(loader).rfind("jpeg", 0) == 0) {
        if (image.get_typeof("jpeg-multiscan") == 0 || image.get_int("jpeg-multiscan") == 0)
            return 0;
        // 64 coefficients of 2 bytes for each 8 × 8 block of every plane.
        double planes = bands;
        if (bands >= 3 && image.get_typeof("jpeg-chroma-subsample") != 0)
            planes = 1 + (bands - 1) * chromaShare(image.get_string("jpeg-chroma-subsample"));
        return qint64(pixels * 2 * planes);
    }
    // Read whole; transparency is premultiplied in floats.
    const double sampleBytes = image.has_alpha() ? 4.0 : double(vips_format_sizeof(image.format()));
    return qint64(pixels * bands * sampleBytes);
}

PictureColours coloursOf(const vips::VImage &image)
{
    switch (image.interpretation()) {
    case VIPS_INTERPRETATION_CMYK:
        return PictureColours::Cmyk;
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        return PictureColours::Grey;
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
        return PictureColours::Rgb;
    case VIPS_INTERPRETATION_MULTIBAND:
        return image.bands() <= 2   ? PictureColours::Grey
               : image.bands() <= 4 ? PictureColours::Rgb
                                    : PictureColours::Other;
    default:
        return PictureColours::Other;
    }
}

// The whole scaled picture and the part of it that is kept.
struct Geometry
{
    QSize scaled;
    QRect kept;
};

Geometry geometryFor(const QSizeF &source, const DecodeRequest &request)
{
    const QSize box = request.box.isEmpty() ? source.toSize() : request.box;
    double sx = box.width() / source.width();
    double sy = box.height() / source.height();
    Geometry g;
    switch (request.fit) {
    case PictureFit::Inside: {
        double s = std::min(sx, sy);
        if (!request.allowUpscale || request.box.isEmpty())
            s = std::min(s, 1.0);
        sx = sy = s;
        break;
    }
    case PictureFit::Exact:
        break;
    case PictureFit::Cover:
        sx = sy = std::max(sx, sy);
        break;
    }
    // Never more than maxSide on the kept part's longer side.
    const QSizeF keptF =
        request.fit == PictureFit::Inside ? QSizeF(source.width() * sx, source.height() * sy) : QSizeF(box);
    const double longest = std::max(keptF.width(), keptF.height());
    const double cap = std::max(1, request.maxSide);
    const double limit = longest > cap ? cap / longest : 1.0;
    sx *= limit;
    sy *= limit;

    g.scaled =
        QSize(std::max(1, int(std::lround(source.width() * sx))), std::max(1, int(std::lround(source.height() * sy))));
    if (request.fit != PictureFit::Cover) {
        g.kept = QRect(QPoint(0, 0), g.scaled);
        return g;
    }
    const QSize keptSize(std::clamp(int(std::lround(box.width() * limit)), 1, g.scaled.width()),
                         std::clamp(int(std::lround(box.height() * limit)), 1, g.scaled.height()));
    const int spareX = g.scaled.width() - keptSize.width();
    const int spareY = g.scaled.height() - keptSize.height();
    const int x = request.anchor & Qt::AlignLeft ? 0 : request.anchor & Qt::AlignRight ? spareX : spareX / 2;
    const int y = request.anchor & Qt::AlignTop ? 0 : request.anchor & Qt::AlignBottom ? spareY : spareY / 2;
    g.kept = QRect(QPoint(x, y), keptSize);
    return g;
}

VipsInteresting cropFor(const DecodeRequest &request, const QSize &scaled, const QSize &kept)
{
    // Cover crops one side only; the anchor on that side picks the part kept.
    Qt::Alignment low = Qt::AlignLeft, high = Qt::AlignRight;
    if (scaled.height() - kept.height() > scaled.width() - kept.width()) {
        low = Qt::AlignTop;
        high = Qt::AlignBottom;
    }
    if (request.anchor & low)
        return VIPS_INTERESTING_LOW;
    if (request.anchor & high)
        return VIPS_INTERESTING_HIGH;
    return VIPS_INTERESTING_CENTRE;
}

// Any decoded picture as 8-bit sRGB, with or without alpha.
vips::VImage toSrgb8(vips::VImage image)
{
    const VipsInterpretation interpretation = image.interpretation();
    if (interpretation != VIPS_INTERPRETATION_sRGB) {
        if (vips_colourspace_issupported(image.get_image()))
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        else if (image.bands() <= 2)
            image = image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
                        .colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() == 1 || image.bands() == 2)
        image = image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
                    .colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    return image;
}

vips::VImage convertThroughProfile(const vips::VImage &image, const ProfileVerdict &profile)
{
    return image.icc_transform("srgb",
                               vips::VImage::option()
                                   ->set("embedded", true)
                                   ->set("intent", profile.perceptual ? VIPS_INTENT_PERCEPTUAL : VIPS_INTENT_RELATIVE)
                                   ->set("black_point_compensation", true)
                                   ->set("depth", 8));
}

void markProfileRefused(PictureInfo &info)
{
    vips_error_clear();
    info.profile.use = ProfileUse::Ignored;
    info.profile.problem = QStringLiteral("the profile cannot be used");
}

// An RGB or grey picture with a profile of its own, converted through it to sRGB, the
// colours everything is drawn in. It runs on the shrunk (and cut) picture, so it costs
// what the drawn pixels cost. A profile the conversion refuses leaves the picture as
// if untagged, and `info` says so.
vips::VImage throughProfile(const vips::VImage &image, PictureInfo &info)
{
    if (info.profile.use != ProfileUse::Convert || info.colours == PictureColours::Cmyk
        || image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return image;
    try {
        return convertThroughProfile(image, info.profile);
    } catch (const vips::VError &) {
        markProfileRefused(info);
        return image;
    }
}

bool usesOwnCmykProfile(const PictureInfo &info)
{
    return info.colours == PictureColours::Cmyk && info.profile.use == ProfileUse::Convert;
}

// libvips' thumbnail reads a CMYK picture through its default CMYK profile whatever the
// file embeds. One with a usable profile of its own is loaded here instead, shrunk on
// load as the thumbnail would (to no less than `scaled`, the whole picture's size
// shown), converted through its profile, then sized by `sizing` as the thumbnail does.
vips::VImage cmykThumbnail(vips::VSource &source, int width, std::unique_ptr<vips::VOption> sizing, const QSize &scaled,
                           const char *loaderOptionString, PictureInfo &info)
{
    const QSize shown = info.shownPixelSize();
    int shrink = 1;
    const char *loader = vips_foreign_find_load_source(source.get_source());
    if (loader && std::string(loader).rfind("jpegload", 0) == 0) {
        while (shrink < 8 && shown.width() / (2 * shrink) >= scaled.width()
               && shown.height() / (2 * shrink) >= scaled.height())
            shrink *= 2;
    }
    vips::VOption *load = vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
    if (shrink > 1)
        load->set("shrink", shrink);
    vips::VImage image = vips::VImage::new_from_source(source, loaderOptionString, load);
    try {
        image = convertThroughProfile(image, info.profile);
    } catch (const vips::VError &) {
        markProfileRefused(info);
        image = image.copy();
        image.remove(VIPS_META_ICC_NAME);
        image = image.colourspace(VIPS_INTERPRETATION_sRGB); // through the default CMYK profile
    }
    return image.thumbnail_image(width, sizing.release());
}

QByteArray encodeJpeg(const vips::VImage &rgb, int quality)
{
    VipsBlob *blob = withPictureDecodeThreads(rgb).jpegsave_buffer(
        vips::VImage::option()->set("Q", std::clamp(quality, 1, 100))->set("strip", true)->set("interlace", false));
    QByteArray bytes(static_cast<const char *>(blob->area.data), qsizetype(blob->area.length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

// Premultiplied ARGB32 from 8-bit sRGB pixels held in memory.
QImage imageFromSrgb(const vips::VImage &image)
{
    const int width = image.width(), height = image.height(), bands = image.bands();
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const auto *pixels = static_cast<const uchar *>(image.data());
    for (int y = 0; y < height; ++y) {
        const uchar *in = pixels + size_t(y) * size_t(width) * size_t(bands);
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (bands == 4) {
            for (int x = 0; x < width; ++x, in += 4)
                line[x] = qPremultiply(qRgba(in[0], in[1], in[2], in[3]));
        } else {
            for (int x = 0; x < width; ++x, in += 3)
                line[x] = qRgb(in[0], in[1], in[2]);
        }
    }
    return out;
}

Picture decodePdf(const QString &path, const DecodeRequest &request)
{
    QString error;
    const auto pdf = PdfPicture::open(path, &error);
    if (!pdf)
        return Picture::failure(PictureStatus::Unreadable, error);
    const Geometry g = geometryFor(pdf->pageSize(), request);
    QImage image(g.kept.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return Picture::failure(PictureStatus::Failed, QStringLiteral("Not enough memory for the picture."));
    const bool opaque = request.pdfPaper || request.flattenOnWhite;
    image.fill(opaque ? Qt::white : Qt::transparent);
    {
        CairoSurface surface = CairoSurface::adopt(cairo_image_surface_create_for_data(
            image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine())));
        CairoContext cr(surface.get());
        if (!cr)
            return Picture::failure(PictureStatus::Failed, QStringLiteral("Cannot draw the PDF page."));
        pdf->paint(cr.get(), QRectF(-g.kept.x(), -g.kept.y(), g.scaled.width(), g.scaled.height()), false);
        cr.reset();
        cairo_surface_finish(surface.get());
    }
    QByteArray jpeg;
    if (opaque && request.jpegQuality > 0) {
        try {
            QImage rgb = image.convertToFormat(QImage::Format_RGB888);
            // libvips reads the rows packed: copy them out of QImage's padded lines.
            QByteArray packed;
            packed.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
            for (int y = 0; y < rgb.height(); ++y)
                packed.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
            const vips::VImage memory = vips::VImage::new_from_memory(packed.data(), size_t(packed.size()), rgb.width(),
                                                                      rgb.height(), 3, VIPS_FORMAT_UCHAR);
            jpeg = encodeJpeg(memory.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
                              request.jpegQuality);
        } catch (const vips::VError &e) {
            return Picture::failure(PictureStatus::Failed, takeVipsError(e));
        }
    }
    return Picture::fromImage(image, jpeg);
}

// The part of a bitmap picture, for decodeRegion(). `whole`: data ending early fails.
RegionPicture decodeBitmapRegion(const QString &path, const RegionRequest &request, PictureInfo &info,
                                 const QRect &part, double sx, double sy, bool whole)
{
    const QSize shown = info.shownPixelSize();
    RegionPicture result;
    const DecodeReadsScope reads;
    try {
        // The whole picture at the part's scale: libvips shrinks on load (JPEG DCT
        // scaling) and computes only the rows and columns the cut below asks for.
        const int wholeWidth = std::max(1, int(std::lround(shown.width() * sx)));
        const int wholeHeight = std::max(1, int(std::lround(shown.height() * sy)));
        vips::VSource source = fileSource(path, request.stop, reads.reads());
        std::unique_ptr<vips::VOption> sizing(
            vips::VImage::option()->set("height", wholeHeight)->set("size", VIPS_SIZE_FORCE));
        vips::VImage image;
        if (usesOwnCmykProfile(info)) {
            image = cmykThumbnail(source, wholeWidth, std::move(sizing), QSize(wholeWidth, wholeHeight),
                                  loaderOptions(whole), info);
        } else {
            sizing->set("option_string", loaderOptions(whole));
            image = vips::VImage::thumbnail_source(source, wholeWidth, sizing.release());
        }
        const double ax = double(image.width()) / shown.width();
        const double ay = double(image.height()) / shown.height();
        const int left = std::clamp(int(std::floor(part.x() * ax + 1e-6)), 0, image.width() - 1);
        const int top = std::clamp(int(std::floor(part.y() * ay + 1e-6)), 0, image.height() - 1);
        const int right = std::clamp(int(std::ceil((part.x() + part.width()) * ax - 1e-6)), left + 1, image.width());
        const int bottom = std::clamp(int(std::ceil((part.y() + part.height()) * ay - 1e-6)), top + 1, image.height());
        if (left > 0 || top > 0 || right < image.width() || bottom < image.height())
            image = image.extract_area(left, top, right - left, bottom - top);
        image = toSrgb8(throughProfile(image, info));
        // Decode once; the pixels and the JPEG bytes both come from this copy.
        image = computeInMemory(image, request.stop, whole, *reads.reads());
        if (readWasRefused(reads)) {
            result.picture = stoppedPicture();
            return result;
        }
        QByteArray jpeg;
        if (request.jpegQuality > 0 && image.bands() == 3)
            jpeg = encodeJpeg(image, request.jpegQuality);
        const QImage pixels = imageFromSrgb(image);
        if (pixels.isNull()) {
            result.picture =
                Picture::failure(PictureStatus::Failed, QStringLiteral("Not enough memory for the picture."));
            return result;
        }
        result.picture = Picture::fromImage(pixels, jpeg);
        result.coveredRect = QRectF(left / ax, top / ay, (right - left) / ax, (bottom - top) / ay);
    } catch (const vips::VError &e) {
        result.picture = failureOf(e, request.stop, reads);
    }
    return result;
}

} // namespace

QSize PictureInfo::shownPixelSize() const
{
    if (isPdf)
        return QSize(int(std::ceil(pdfPageSize.width())), int(std::ceil(pdfPageSize.height())));
    return swapsSides() ? QSize(pixelHeight, pixelWidth) : QSize(pixelWidth, pixelHeight);
}

Picture Picture::failure(PictureStatus status, const QString &text)
{
    Picture picture;
    picture.m_status = status == PictureStatus::Ok ? PictureStatus::Failed : status;
    picture.m_errorText = text;
    return picture;
}

Picture Picture::fromImage(const QImage &image, const QByteArray &jpeg)
{
    if (image.isNull())
        return failure(PictureStatus::ZeroSize, QStringLiteral("The picture has no size."));
    Picture picture;
    picture.m_image = image.format() == QImage::Format_ARGB32_Premultiplied
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.m_jpeg = jpeg;
    picture.m_surface = surfaceForImage(picture.m_image, jpeg);
    if (!picture.m_surface)
        return failure(PictureStatus::Failed, QStringLiteral("Cannot make the picture surface."));
    picture.m_status = PictureStatus::Ok;
    picture.m_info.status = PictureStatus::Ok;
    picture.m_info.pixelWidth = image.width();
    picture.m_info.pixelHeight = image.height();
    return picture;
}

CairoSurface surfaceForImage(const QImage &image, const QByteArray &jpeg)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    // The surface owns a shallow copy: the pixels live as long as the surface does.
    auto *keep = new QImage(image);
    CairoSurface surface = CairoSurface::adopt(
        cairo_image_surface_create_for_data(const_cast<uchar *>(keep->constBits()), CAIRO_FORMAT_ARGB32, keep->width(),
                                            keep->height(), int(keep->bytesPerLine())));
    if (!surface || cairo_surface_set_user_data(surface.get(), &kImageDataKey, keep, [](void *data) {
                        delete static_cast<QImage *>(data);
                    }) != CAIRO_STATUS_SUCCESS) {
        delete keep;
        return {};
    }
    if (!jpeg.isEmpty()) {
        auto *bytes = new QByteArray(jpeg);
        if (cairo_surface_set_mime_data(
                surface.get(), CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char *>(bytes->constData()),
                (unsigned long)bytes->size(), [](void *data) { delete static_cast<QByteArray *>(data); }, bytes)
            != CAIRO_STATUS_SUCCESS)
            delete bytes;
    }
    return surface;
}

int jpegQualityForFactor(double factor)
{
    if (!std::isfinite(factor))
        return 1;
    return std::clamp(int(std::lround(factor * 100.0)), 1, 100);
}

PictureInfo PictureLoader::readInfo(const QString &path)
{
    PictureInfo info;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        info.status = PictureStatus::Missing;
        info.errorText = QStringLiteral("The file does not exist.");
        return info;
    }
    if (isPdfFile(path)) {
        info.isPdf = true;
        const auto pdf = PdfPicture::open(path, &info.errorText);
        if (!pdf)
            return info;
        info.pdfPageSize = pdf->pageSize();
        info.pixelWidth = int(std::ceil(info.pdfPageSize.width()));
        info.pixelHeight = int(std::ceil(info.pdfPageSize.height()));
        info.ppiX = info.ppiY = 72.0;
        info.hasAlpha = true;
        info.status = PictureStatus::Ok;
        return info;
    }
    try {
        // Through a source, so brackets in a file name are not read as load options.
        vips::VSource source = vips::VSource::new_from_file(QFile::encodeName(path).constData());
        const vips::VImage image =
            vips::VImage::new_from_source(source, "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        info.pixelWidth = image.width();
        info.pixelHeight = image.height();
        if (image.get_typeof(VIPS_META_ORIENTATION) != 0) {
            const int orientation = image.get_int(VIPS_META_ORIENTATION);
            info.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
        }
        info.ppiX = ppiFromPixelsPerMm(image.xres());
        info.ppiY = ppiFromPixelsPerMm(image.yres());
        info.hasAlpha = image.has_alpha();
        info.decodeWorkingBytes = decodeWorkingBytes(image);
        info.colours = coloursOf(image);
        if (image.get_typeof(VIPS_META_ICC_NAME) != 0) {
            size_t size = 0;
            const void *profile = image.get_blob(VIPS_META_ICC_NAME, &size);
            info.profile = profileVerdict(profile, size, info.colours);
        }
        info.status = info.pixelWidth > 0 && info.pixelHeight > 0 ? PictureStatus::Ok : PictureStatus::ZeroSize;
        if (exceedsPixelBudget(info.pixelWidth, info.pixelHeight)) {
            info.status = PictureStatus::TooLarge;
            info.errorText =
                QStringLiteral("The picture is too large: %1 × %2 pixels.").arg(info.pixelWidth).arg(info.pixelHeight);
        }
    } catch (const vips::VError &e) {
        info.status = PictureStatus::Unreadable;
        info.errorText = takeVipsError(e);
    }
    return info;
}

Picture PictureLoader::decode(const QString &path, const DecodeRequest &request)
{
    const DecodeReadsScope reads;
    PictureInfo info = readInfo(path);
    if (!info.ok())
        return Picture::failure(info.status, info.errorText);
    if (stopRequested(request.stop))
        return stoppedPicture();
    Picture picture;
    if (info.isPdf) {
        picture = decodePdf(path, request);
    } else {
        try {
            const QSize shown = info.shownPixelSize();
            const Geometry g = geometryFor(QSizeF(shown), request);
            vips::VSource source = fileSource(path, request.stop, reads.reads());
            // The call takes the options and frees them, whatever happens there; until
            // then (a file gone since its size was read fails above) they are ours.
            std::unique_ptr<vips::VOption> options(vips::VImage::option()->set("height", g.kept.height()));
            if (request.fit == PictureFit::Cover && g.kept.size() != g.scaled)
                options->set("crop", cropFor(request, g.scaled, g.kept.size()));
            else
                options->set("size", VIPS_SIZE_FORCE);
            vips::VImage image;
            if (usesOwnCmykProfile(info)) {
                image = cmykThumbnail(source, g.kept.width(), std::move(options), g.scaled,
                                      loaderOptions(request.refuseTruncated), info);
            } else {
                options->set("option_string", loaderOptions(request.refuseTruncated));
                image = vips::VImage::thumbnail_source(source, g.kept.width(), options.release());
            }
            image = toSrgb8(throughProfile(image, info));
            if (request.flattenOnWhite && image.has_alpha())
                image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
            // Decode once; the pixels and the JPEG bytes both come from this copy.
            image = computeInMemory(image, request.stop, request.refuseTruncated || request.oneThread, *reads.reads());
            if (readWasRefused(reads))
                return stoppedPicture();
            QByteArray jpeg;
            if (request.jpegQuality > 0 && image.bands() == 3)
                jpeg = encodeJpeg(image, request.jpegQuality);
            const QImage pixels = imageFromSrgb(image);
            if (pixels.isNull())
                return Picture::failure(PictureStatus::Failed, QStringLiteral("Not enough memory for the picture."));
            picture = Picture::fromImage(pixels, jpeg);
        } catch (const vips::VError &e) {
            return failureOf(e, request.stop, reads);
        }
    }
    if (picture.ok())
        picture.m_info = info;
    return picture;
}

RegionPicture PictureLoader::decodeRegion(const QString &path, const RegionRequest &request, const PictureInfo *known)
{
    RegionPicture result;
    PictureInfo info = known ? *known : readInfo(path);
    if (!info.ok()) {
        result.picture = Picture::failure(info.status, info.errorText);
        return result;
    }
    const QSize shown = info.shownPixelSize();
    const QSize space = info.isPdf && !request.sourceSize.isEmpty() ? request.sourceSize : shown;
    const QRect part = request.sourceRect.intersected(QRect(QPoint(0, 0), space));
    const QSize out = request.pixels;
    if (part.isEmpty() || out.isEmpty() || space.isEmpty() || std::max(out.width(), out.height()) > kMaxRegionSide) {
        result.picture = Picture::failure(PictureStatus::Failed, QStringLiteral("Invalid picture size."));
        return result;
    }
    const double sx = double(out.width()) / part.width();
    const double sy = double(out.height()) / part.height();
    if (stopRequested(request.stop)) {
        result.picture = stoppedPicture();
        return result;
    }

    if (info.isPdf) {
        QString error;
        const auto pdf = PdfPicture::open(path, &error);
        if (!pdf) {
            result.picture = Picture::failure(PictureStatus::Unreadable, error);
            return result;
        }
        QImage image(out, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            result.picture =
                Picture::failure(PictureStatus::Failed, QStringLiteral("Not enough memory for the picture."));
            return result;
        }
        image.fill(Qt::transparent);
        {
            CairoSurface surface = CairoSurface::adopt(cairo_image_surface_create_for_data(
                image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine())));
            CairoContext cr(surface.get());
            if (!cr) {
                result.picture = Picture::failure(PictureStatus::Failed, QStringLiteral("Cannot draw the PDF page."));
                return result;
            }
            pdf->paint(cr.get(), QRectF(-part.x() * sx, -part.y() * sy, space.width() * sx, space.height() * sy),
                       false);
            cr.reset();
            cairo_surface_finish(surface.get());
        }
        // A PDF page paints no paper: it keeps its transparency and travels losslessly.
        result.picture = Picture::fromImage(image);
        if (result.picture.ok())
            result.picture.m_info = info;
        result.coveredRect = QRectF(part);
        return result;
    }

    // A picture that fails whole is tried again keeping what can be read, as the
    // thumbnails show it: drawn so, it is marked damaged. Only a failure is decoded twice.
    result = decodeBitmapRegion(path, request, info, part, sx, sy, true);
    if (result.picture.status() == PictureStatus::Failed && !request.refuseDamaged) {
        RegionPicture readable = decodeBitmapRegion(path, request, info, part, sx, sy, false);
        if (readable.picture.ok()) {
            readable.picture.m_damaged = true;
            readable.picture.m_errorText = result.picture.errorText();
            result = std::move(readable);
            vips_error_clear(); // what libvips kept of the damage is told above
        }
    }
    if (result.picture.ok())
        result.picture.m_info = info;
    return result;
}

} // namespace vellora::platform
