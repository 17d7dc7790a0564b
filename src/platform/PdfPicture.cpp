/*
 * Opens a PDF with poppler and draws its first page through cairo, either into a caller's context
 * or into a new QImage. Both ways of opening end in adopt(), which takes over the document and
 * checks its first page, so an object handed out has a page with a finite, positive size. paint()
 * relies on that size as a divisor, and rasterize() is paint() on an image surface.
 */
#include "platform/PdfPicture.h"

#include "platform/CairoHandles.h"
#include "platform/ImageProperties.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <poppler.h>

namespace vellora::platform {

namespace {

constexpr int kMaxRasterSide = 32767;

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

bool isPdfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The marker may stand anywhere in these bytes, not just at the start; a shorter file is
    // searched as far as it goes.
    return file.read(1024).contains("%PDF-");
}

std::unique_ptr<PdfPicture> PdfPicture::open(const QString &path, QString *errorText)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        setError(errorText, QStringLiteral("The file does not exist."));
        return nullptr;
    }
    // Poppler takes a URI, so the path is made absolute and encoded: "a b#1.pdf" ends as
    // "a%20b%231.pdf", and the "#" does not start a fragment.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    GError *error = nullptr;
    PopplerDocument *document = poppler_document_new_from_file(uri.constData(), nullptr, &error);
    return adopt(document, error, errorText);
}

std::unique_ptr<PdfPicture> PdfPicture::openData(const QByteArray &data, QString *errorText)
{
    if (data.isEmpty()) {
        setError(errorText, QStringLiteral("Not a PDF file."));
        return nullptr;
    }
    GBytes *bytes = g_bytes_new(data.constData(), gsize(data.size()));
    GError *error = nullptr;
    PopplerDocument *document = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes); // the document holds its own reference
    return adopt(document, error, errorText);
}

// Takes ownership of both document and error. The document goes into the picture first, so each
// early return below releases it through the destructor.
std::unique_ptr<PdfPicture> PdfPicture::adopt(PopplerDocument *document, GError *error, QString *errorText)
{
    std::unique_ptr<PdfPicture> picture(new PdfPicture);
    picture->m_document = document;
    if (!picture->m_document) {
        setError(errorText, error ? QString::fromUtf8(error->message) : QStringLiteral("Not a PDF file."));
        if (error)
            g_error_free(error);
        return nullptr;
    }
    picture->m_pageCount = poppler_document_get_n_pages(picture->m_document);
    // The page is asked for only when the count is positive; otherwise m_page stays null and is
    // reported below.
    if (picture->m_pageCount > 0)
        picture->m_page = poppler_document_get_page(picture->m_document, 0);
    if (!picture->m_page) {
        setError(errorText, QStringLiteral("The PDF file has no pages."));
        return nullptr;
    }
    double width = 0, height = 0;
    poppler_page_get_size(picture->m_page, &width, &height);
    // NaN would pass both comparisons with zero, so finiteness is tested separately.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) {
        setError(errorText, QStringLiteral("The PDF page has no size."));
        return nullptr;
    }
    if (width > kMaxPdfPageSide || height > kMaxPdfPageSide) {
        setError(errorText, QStringLiteral("The PDF page is too large."));
        return nullptr;
    }
    picture->m_pageSize = QSizeF(width, height);
    return picture;
}

PdfPicture::~PdfPicture()
{
    if (m_page)
        g_object_unref(m_page);
    if (m_document)
        g_object_unref(m_document);
}

void PdfPicture::paint(cairo_t *cr, const QRectF &dest, bool paintPaper) const
{
    // A QRectF is valid only with a width and height above zero, so an empty or flipped target
    // draws nothing.
    if (!cr || !m_page || !dest.isValid())
        return;
    cairo_save(cr);
    cairo_translate(cr, dest.x(), dest.y());
    // A page 600 points wide drawn into a width of 1200 is scaled by 2. From here on units are
    // page points, which is why the clip uses the page size.
    cairo_scale(cr, dest.width() / m_pageSize.width(), dest.height() / m_pageSize.height());
    cairo_rectangle(cr, 0, 0, m_pageSize.width(), m_pageSize.height());
    cairo_clip(cr);
    if (paintPaper) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    poppler_page_render(m_page, cr);
    cairo_restore(cr);
}

QImage PdfPicture::rasterize(const QSize &pixels, bool paintPaper) const
{
    if (!m_page || pixels.width() <= 0 || pixels.height() <= 0 || pixels.width() > kMaxRasterSide
        || pixels.height() > kMaxRasterSide)
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage has uninitialised pixels, and poppler leaves untouched what the page does not
    // draw.
    image.fill(Qt::transparent);
    // cairo and QImage share the premultiplied native-endian ARGB32 layout.
    CairoSurface surface = CairoSurface::adopt(cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine())));
    if (!surface)
        return {};
    {
        CairoContext cr(surface.get());
        if (!cr)
            return {};
        paint(cr.get(), QRectF(0, 0, pixels.width(), pixels.height()), paintPaper);
    }
    // The surface borrows the image's memory, so the context is closed by the block above and the
    // surface finished before the image is handed out.
    cairo_surface_finish(surface.get());
    return image;
}

} // namespace vellora::platform
