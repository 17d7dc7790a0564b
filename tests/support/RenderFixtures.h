#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

typedef struct _cairo cairo_t;

namespace vellora::testing {

// A test picture: red in its top-left quarter, blue elsewhere, so a look at the
// corners tells how it was turned.
struct JpegSpec
{
    int width = 400;
    int height = 300;
    int orientation = 0;       // Exif orientation; 0 writes none
    double dpiX = 0, dpiY = 0; // 0 writes no density
    int quality = 90;
};
// Writes the picture as a JPEG; false on failure.
bool writeQuadrantJpeg(const QString &path, const JpegSpec &sample);
// A JPEG with fine detail everywhere (so every block holds coefficients), stored in
// several scans or one, with full or quartered colour, in 1, 3 or 4 (CMYK) bands.
struct ScanJpegShape
{
    int width = 1200;
    int height = 900;
    bool progressive = true;
    bool fullChroma = true;
    int bands = 3;
    int ripplePhase = 0; // another phase, other detail
};
bool writeScanJpeg(const QString &path, const ScanJpegShape &shape);
// Writes a picture made with libvips in any format the file name asks for
// (".png", ".tif", ...): `bands` 3 or 4, `cmyk` converts to CMYK first.
bool writeTestPicture(const QString &path, int width, int height, int bands, bool cmyk = false);

// A PDF drawn with cairo: one page per size, each drawn by `draw` (page coordinates).
bool writeTestPdf(const QString &path, const std::vector<QSizeF> &pages,
                  const std::function<void(cairo_t *, int page)> &draw = {});

// The page of a PDF rasterised with poppler at `dpi` on white paper; null on failure.
QImage rasterizePdfPage(const QString &path, int page, double dpi);
QImage rasterizePdfPage(const QByteArray &pdf, int page, double dpi);

// Colour tests with slack for JPEG and resampling.
bool isReddish(QRgb pixel);
bool isBluish(QRgb pixel);

} // namespace vellora::testing
