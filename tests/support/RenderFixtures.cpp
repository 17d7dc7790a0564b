/*
 * Makes picture and PDF files for tests and turns PDF pages back into pixels whose colours can be
 * checked. The pictures are libvips expressions over pixel coordinates, converted and tagged
 * before they are saved. libvips reports errors here as exceptions, which the picture writers turn
 * into false. Both rasterizePdfPage() overloads open a document and hand it to rasterize(), which
 * releases it.
 */
#include "support/RenderFixtures.h"

#include <QFile>
#include <QUrl>
#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>
#include <vips/vips8>

namespace vellora::testing {

namespace {

// Band 0 of xyz() holds x and band 1 holds y. The halves are whole numbers: at width 5 the columns
// 0 and 1 are red. Values of `bands` other than 4 give three bands.
vips::VImage quadrantImage(int width, int height, int bands)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const vips::VImage inQuarter = (xy[0] < width / 2) & (xy[1] < height / 2);
    std::vector<double> red{255, 0, 0}, blue{0, 0, 255};
    if (bands == 4) {
        // The fourth band is alpha: red is opaque, blue about half transparent.
        red.push_back(255);
        blue.push_back(128);
    }
    return inQuarter.ifthenelse(red, blue)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Takes over the caller's reference to the document and drops it on each path. A null document or
// a page that does not exist gives a null image.
QImage rasterize(PopplerDocument *document, int page, double dpi)
{
    QImage result;
    if (!document)
        return result;
    PopplerPage *p = poppler_document_get_page(document, page);
    if (p) {
        double w = 0, h = 0;
        poppler_page_get_size(p, &w, &h);
        // PDF sizes are in points, 72 to the inch: a page of 595 by 842 at 144 dpi has scale 2 and
        // becomes 1190 by 1684 pixels. Adding 0.5 rounds to the nearest pixel.
        const double scale = dpi / 72.0;
        // This format has the memory layout of CAIRO_FORMAT_ARGB32, so cairo can draw straight
        // into the image's own bits.
        result = QImage(int(w * scale + 0.5), int(h * scale + 0.5), QImage::Format_ARGB32_Premultiplied);
        // Poppler paints no paper, so untouched areas would otherwise keep whatever the memory
        // held.
        result.fill(Qt::white);
        cairo_surface_t *surface = cairo_image_surface_create_for_data(
            result.bits(), CAIRO_FORMAT_ARGB32, result.width(), result.height(), int(result.bytesPerLine()));
        cairo_t *cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        poppler_page_render(p, cr);
        cairo_destroy(cr);
        // The surface borrows the bits of `result` and must be done with them before the image is
        // handed out.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        g_object_unref(p);
    }
    g_object_unref(document);
    return result;
}

} // namespace

bool writeQuadrantJpeg(const QString &path, const JpegSpec &sample)
{
    try {
        vips::VImage image = quadrantImage(sample.width, sample.height, 3);
        // libvips counts in pixels per millimetre, so 254 dpi becomes 10. A density is set only
        // when both values are positive. Either branch makes a copy, as set() below changes the
        // image in place.
        if (sample.dpiX > 0 && sample.dpiY > 0)
            image =
                image.copy(vips::VImage::option()->set("xres", sample.dpiX / 25.4)->set("yres", sample.dpiY / 25.4));
        else
            image = image.copy();
        if (sample.orientation > 0)
            image.set(VIPS_META_ORIENTATION, sample.orientation);
        image.jpegsave(QFile::encodeName(path).data(), vips::VImage::option()->set("Q", sample.quality));
        return true;
    } catch (const vips::VError &) {
        vips_error_clear();
        return false;
    }
}

bool writeScanJpeg(const QString &path, const ScanJpegShape &shape)
{
    try {
        const vips::VImage xy = vips::VImage::xyz(shape.width, shape.height);
        // Ramps crossed with a ripple whose phase moves with ripplePhase.
        const vips::VImage ripple = ((xy[0] * 0.9 + xy[1] * 1.3 + shape.ripplePhase * 7).sin() * 60);
        // The sine takes degrees, so one step of ripplePhase shifts it by 7 degrees, and the
        // ripple runs from -60 to 60. The first band thus spans about 0 to 270 and the second -20
        // to 250; the cast clips them to 0 to 255.
        vips::VImage image = (xy[0] * (150.0 / shape.width) + ripple + 60)
                                 .bandjoin(xy[1] * (150.0 / shape.height) + ripple + 40)
                                 .bandjoin((xy[0] + xy[1]) * (100.0 / (shape.width + shape.height)) - ripple + 90)
                                 .cast(VIPS_FORMAT_UCHAR)
                                 .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        if (shape.bands == 1)
            image = image.colourspace(VIPS_INTERPRETATION_B_W);
        else if (shape.bands == 4)
            image = image.colourspace(VIPS_INTERPRETATION_CMYK);
        // Subsampling is named outright because the automatic mode of libvips leaves it off at Q
        // 90.
        image.jpegsave(
            QFile::encodeName(path).data(),
            vips::VImage::option()
                ->set("Q", 90)
                ->set("interlace", shape.progressive)
                ->set("subsample_mode", shape.fullChroma ? VIPS_FOREIGN_SUBSAMPLE_OFF : VIPS_FOREIGN_SUBSAMPLE_ON));
        return true;
    } catch (const vips::VError &) {
        vips_error_clear();
        return false;
    }
}

bool writeTestPicture(const QString &path, int width, int height, int bands, bool cmyk)
{
    try {
        vips::VImage image = quadrantImage(width, height, bands);
        if (cmyk)
            image = image.colourspace(VIPS_INTERPRETATION_CMYK);
        image.write_to_file(QFile::encodeName(path).data());
        return true;
    } catch (const vips::VError &) {
        // The error text of libvips piles up in a buffer shared by the process; emptied here, it
        // does not turn up in the message of a later failure.
        vips_error_clear();
        return false;
    }
}

bool writeTestPdf(const QString &path, const std::vector<QSizeF> &pages,
                  const std::function<void(cairo_t *, int)> &draw)
{
    if (pages.empty())
        return false;
    cairo_surface_t *surface =
        cairo_pdf_surface_create(QFile::encodeName(path).constData(), pages[0].width(), pages[0].height());
    cairo_t *cr = cairo_create(surface);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The size must be set before anything is drawn on the page. For the first page it repeats
        // the size given at creation.
        cairo_pdf_surface_set_size(surface, pages[i].width(), pages[i].height());
        if (draw) {
            // Keeps a transform or colour set by `draw` from reaching the next page. Without
            // `draw` the pages stay blank.
            cairo_save(cr);
            draw(cr, int(i));
            cairo_restore(cr);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status is read after it, and before the
    // surface is released.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

QImage rasterizePdfPage(const QString &path, int page, double dpi)
{
    // Poppler wants a URI, not a path: a space in the name becomes %20.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    return rasterize(poppler_document_new_from_file(uri.constData(), nullptr, nullptr), page, dpi);
}

QImage rasterizePdfPage(const QByteArray &pdf, int page, double dpi)
{
    GBytes *bytes = g_bytes_new(pdf.constData(), gsize(pdf.size()));
    PopplerDocument *document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
    // The document holds its own reference to the bytes, which are a copy of `pdf`.
    g_bytes_unref(bytes);
    return rasterize(document, page, dpi);
}

// Needs red above 180 and the others below 90, so white and purple fail, and no pixel passes both
// this test and isBluish().
bool isReddish(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

bool isBluish(QRgb pixel)
{
    return qBlue(pixel) > 180 && qRed(pixel) < 90 && qGreen(pixel) < 90;
}

} // namespace vellora::testing
