// A photographer's folder for the export benchmarks: mostly 12-megapixel JPEGs with
// camera metadata, some PNGs and a few one-page PDFs, written into a given folder and
// reused when already there.
//
//   const QStringList paths = bench::ensureExportCorpus(folder, 1000);
//
// With `camera` set the folder is as a camera and a desk leave it: about 30 % portrait
// pictures stored turned with Exif orientation 6 or 8, 20 % without an Exif thumbnail
// (the others carry one of 160 × 120), a quarter progressive, 4:4:4 and 4:2:0 chroma,
// 1 % CMYK and 1 % greyscale JPEGs, 5 % PNGs (a fifth of them with alpha, a fifth
// 16-bit) and 2 % one-page PDFs.
//
// With `tagged` every RGB picture embeds a colour profile, Adobe RGB (even indexes) or
// Display P3 (odd ones), as cameras and phones tag them; the pixels are those of the
// untagged folder.
//
// Pictures are smooth colour ramps with a little grain, so they compress as photographs
// do (a few MB each) yet take well under a second each to make; they are made on every
// core. Each file is written under a temporary name and renamed, so an interrupted run
// leaves no half file to be reused. libvips must be started (platform::initLibraries).
#pragma once

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <thread>
#include <vector>
#include <vips/vips8>

namespace vellora::bench {

struct ExportCorpusOptions
{
    int width = 4000; // JPEG size: 12 megapixels
    int height = 3000;
    int pngEvery = 20;   // every 20th picture is a PNG, smaller, as screenshots and scans are
    int pdfEvery = 100;  // every 100th picture (from the 50th) is a one-page PDF
    bool camera = false; // the mix of a camera's folder (above); PNGs and PDFs by its own shares
    bool tagged = false; // RGB pictures embed Adobe RGB or Display P3 profiles
};

enum class CorpusKind { Jpeg, Png, Pdf };

inline CorpusKind exportCorpusKind(int index, const ExportCorpusOptions &options = {})
{
    if (options.camera)
        return index % 50 == 25 ? CorpusKind::Pdf : index % 20 == 19 ? CorpusKind::Png : CorpusKind::Jpeg;
    if (options.pdfEvery > 0 && index % options.pdfEvery == options.pdfEvery / 2)
        return CorpusKind::Pdf;
    if (options.pngEvery > 0 && index % options.pngEvery == options.pngEvery - 1)
        return CorpusKind::Png;
    return CorpusKind::Jpeg;
}

inline QString exportCorpusName(int index, const ExportCorpusOptions &options = {})
{
    static const char *const extensions[] = {"jpg", "png", "pdf"};
    return QStringLiteral("IMG_%1.%2")
        .arg(index + 1, 4, 10, QLatin1Char('0'))
        .arg(QLatin1String(extensions[int(exportCorpusKind(index, options))]));
}

// A JPEG of grey noise in three bands, the hardest kind of picture to decode for its
// size. False when it cannot be written.
inline bool writeNoiseJpeg(const QString &path, int width, int height)
{
    try {
        const auto band = [&] { return vips::VImage::gaussnoise(width, height).cast(VIPS_FORMAT_UCHAR); };
        // bandjoin is static in vips-cpp: an instance call would drop the first band.
        vips::VImage::bandjoin({band(), band(), band()})
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .jpegsave(QFile::encodeName(path).data(), vips::VImage::option()->set("Q", 85));
        return true;
    } catch (const vips::VError &) {
        return false;
    }
}

namespace detail {

// Colour ramps that differ per picture plus shared grain: the grain tile is made once
// and repeated, which keeps making a picture cheap.
inline vips::VImage corpusPicture(int width, int height, int variant, const vips::VImage &grainTile)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const vips::VImage x = xy[0], y = xy[1];
    const double phase = variant * 0.7;
    const vips::VImage r = x * (200.0 / width) + ((y * (0.002 + (variant % 13) * 0.0003) + phase).sin() * 25.0);
    const vips::VImage g = y * (180.0 / height) + ((x * (0.003 + (variant % 7) * 0.0002) + phase).sin() * 30.0) + 20;
    const vips::VImage b = (x + y) * (160.0 / (width + height)) + 40 + (variant % 5) * 8;
    const vips::VImage grain = grainTile.replicate(width / grainTile.width() + 2, height / grainTile.height() + 2)
                                   .crop(variant % 64, variant % 32, width, height);
    return vips::VImage::bandjoin({r + grain, g + grain, b + grain})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

inline void setCameraMetadata(vips::VImage &image, int index)
{
    // libvips writes these back into the JPEG's Exif block on save.
    const QByteArray date = QStringLiteral("2024:%1:%2 %3:%4:%5")
                                .arg(index % 12 + 1, 2, 10, QLatin1Char('0'))
                                .arg(index % 28 + 1, 2, 10, QLatin1Char('0'))
                                .arg(8 + index % 10, 2, 10, QLatin1Char('0'))
                                .arg(index % 60, 2, 10, QLatin1Char('0'))
                                .arg((index * 7) % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    image.set("exif-ifd0-Make", "Vellora Camera Co.");
    image.set("exif-ifd0-Model", "VC-12");
    image.set("exif-ifd0-DateTime", date.constData());
    image.set("exif-ifd2-DateTimeOriginal", date.constData());
}

// Tags an RGB picture of a tagged folder with its profile.
inline void tagPicture(vips::VImage &image, int index, const ExportCorpusOptions &options)
{
    if (!options.tagged || image.bands() < 3 || image.interpretation() == VIPS_INTERPRETATION_CMYK)
        return;
    static const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    static const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray &profile = index % 2 ? p3 : adobe;
    image = image.copy();
    image.set(VIPS_META_ICC_NAME, nullptr, const_cast<char *>(profile.constData()), size_t(profile.size()));
}

// How a camera picture of the folder is stored. The shares are spread over the indexes
// so that any run of a few dozen pictures holds each kind.
struct CameraJpeg
{
    int orientation = 1; // 6 or 8: a portrait picture stored landscape
    bool progressive = false;
    bool chroma444 = false;
    bool cmyk = false;
    bool grey = false;
    bool exifThumbnail = true;
};

inline CameraJpeg cameraJpeg(int index)
{
    CameraJpeg kind;
    if ((index * 37) % 10 < 3)
        kind.orientation = (index / 10) % 2 ? 6 : 8;
    kind.progressive = index % 4 == 1;
    kind.chroma444 = (index * 13) % 10 < 4;
    kind.cmyk = index % 100 == 37;
    kind.grey = index % 100 == 73;
    kind.exifThumbnail = (index * 7) % 5 != 0;
    return kind;
}

// Embeds a small JPEG of the picture as the Exif thumbnail, as cameras do.
inline bool addExifThumbnail(const QString &path, const vips::VImage &thumbnail)
{
    try {
        VipsBlob *blob = thumbnail.jpegsave_buffer(vips::VImage::option()->set("Q", 80)->set("strip", true));
        const auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        Exiv2::ExifThumb(exif).setJpegThumbnail(static_cast<const Exiv2::byte *>(blob->area.data),
                                                long(blob->area.length));
        vips_area_unref(VIPS_AREA(blob));
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError &) {
        return false;
    } catch (const vips::VError &) {
        vips_error_clear();
        return false;
    }
}

inline bool writeCameraJpeg(const QString &path, int index, const ExportCorpusOptions &options,
                            const vips::VImage &grainTile)
{
    const CameraJpeg kind = cameraJpeg(index);
    vips::VImage image = corpusPicture(options.width, options.height, index, grainTile);
    if (kind.grey)
        image = image.colourspace(VIPS_INTERPRETATION_B_W);
    else if (kind.cmyk)
        image = image.icc_transform("cmyk", vips::VImage::option()->set("input_profile", "srgb"));
    setCameraMetadata(image, index);
    image.set(VIPS_META_ORIENTATION, kind.orientation);
    tagPicture(image, index, options);
    image.jpegsave(
        QFile::encodeName(path).data(),
        vips::VImage::option()
            ->set("Q", 90)
            ->set("interlace", kind.progressive)
            ->set("subsample_mode", kind.chroma444 ? VIPS_FOREIGN_SUBSAMPLE_OFF : VIPS_FOREIGN_SUBSAMPLE_ON));
    if (!kind.exifThumbnail)
        return true;
    return addExifThumbnail(path, corpusPicture(160, 120, index, grainTile));
}

// A PNG as screenshots and scans come: smaller than the photographs; under `camera` a
// fifth of them with alpha and a fifth 16-bit.
inline void writeCorpusPng(const QString &path, int index, const ExportCorpusOptions &options,
                           const vips::VImage &grainTile)
{
    const int width = options.width * 3 / 5, height = options.height * 3 / 5;
    vips::VImage image = corpusPicture(width, height, index, grainTile);
    const int variant = options.camera ? (index / 20) % 5 : -1;
    if (variant == 0) {
        const vips::VImage x = vips::VImage::xyz(width, height)[0];
        image = image.bandjoin((x * (255.0 / width)).cast(VIPS_FORMAT_UCHAR));
    } else if (variant == 1) {
        image = (image.cast(VIPS_FORMAT_USHORT) * 257)
                    .cast(VIPS_FORMAT_USHORT)
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    }
    tagPicture(image, index, options);
    image.pngsave(QFile::encodeName(path).data(), vips::VImage::option()->set("compression", 3));
}

inline bool writeCorpusPdf(const QString &path, int index)
{
    const QByteArray name = QFile::encodeName(path);
    cairo_surface_t *surface = cairo_pdf_surface_create(name.constData(), 595, 842);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.2, 0.3 + (index % 5) * 0.1, 0.6);
    cairo_rectangle(cr, 60, 80, 475, 300);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 28);
    cairo_move_to(cr, 60, 450);
    cairo_show_text(cr, QStringLiteral("Contact sheet %1").arg(index + 1).toUtf8().constData());
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 8; ++i) {
        cairo_arc(cr, 297, 640, 20.0 + i * 15, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

inline bool writeCorpusFile(const QString &path, int index, const ExportCorpusOptions &options,
                            const vips::VImage &grainTile)
{
    try {
        switch (exportCorpusKind(index, options)) {
        case CorpusKind::Jpeg: {
            if (options.camera)
                return writeCameraJpeg(path, index, options, grainTile);
            vips::VImage image = corpusPicture(options.width, options.height, index, grainTile);
            setCameraMetadata(image, index);
            tagPicture(image, index, options);
            image.jpegsave(QFile::encodeName(path).data(), vips::VImage::option()->set("Q", 90));
            return true;
        }
        case CorpusKind::Png:
            writeCorpusPng(path, index, options, grainTile);
            return true;
        case CorpusKind::Pdf:
            return writeCorpusPdf(path, index);
        }
    } catch (const vips::VError &) {
        vips_error_clear();
    }
    return false;
}

} // namespace detail

// The paths of `count` pictures in `folder`, in name order, making those that are
// missing; empty when the folder or a picture cannot be written.
inline QStringList ensureExportCorpus(const QString &folder, int count, const ExportCorpusOptions &options = {})
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    QStringList paths;
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        paths << dir.filePath(exportCorpusName(i, options));
        const QFileInfo info(paths.last());
        if (!info.isFile() || info.size() == 0)
            missing.push_back(i);
    }
    if (missing.empty())
        return paths;

    vips::VImage grainTile;
    try {
        grainTile = vips::VImage::gaussnoise(509, 503, vips::VImage::option()->set("sigma", 6.0)).copy_memory();
    } catch (const vips::VError &) {
        vips_error_clear();
        return {};
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t k = next++; k < missing.size() && !failed; k = next++) {
            const int i = missing[k];
            const QString part = paths[i] + QStringLiteral(".part");
            QFile::remove(part);
            if (!detail::writeCorpusFile(part, i, options, grainTile) || !QFile::rename(part, paths[i])) {
                QFile::remove(part);
                failed = true;
            }
        }
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, int(missing.size()));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (auto &worker : workers)
        worker.join();
    return failed ? QStringList() : paths;
}

} // namespace vellora::bench
