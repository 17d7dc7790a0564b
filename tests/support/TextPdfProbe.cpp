/*
 * Draws a one-page PDF into memory with cairo and reads PDFs back with poppler, so that text,
 * glyph boxes, fonts, page sizes and pixels can be checked against what was drawn. The functions
 * share no state: readers that take PDF bytes open their own Doc, which holds the document and its
 * first page until the call returns. When poppler cannot open the input, they return an empty
 * result. inkBounds takes an image such as rasterize makes and must be given the same scale, since
 * it divides by it to get back to page points.
 */
#include "TextPdfProbe.h"

#include <QUrl>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <poppler.h>

namespace vellora::testing::textpdf {

namespace {

// Cairo calls this for each chunk of output, in order; the closure is the QByteArray of drawPdf,
// which has to live until the surface is finished.
cairo_status_t appendToBuffer(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct Doc
{
    explicit Doc(const QByteArray &pdf)
    {
        // g_bytes_new copies the data and the document keeps its own reference, so neither `pdf`
        // nor the local `bytes` has to outlive this constructor.
        GBytes *bytes = g_bytes_new(pdf.constData(), gsize(pdf.size()));
        doc = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
        g_bytes_unref(bytes);
        if (doc)
            page = poppler_document_get_page(doc, 0);
    }
    ~Doc()
    {
        if (page)
            g_object_unref(page);
        if (doc)
            g_object_unref(doc);
    }
    PopplerDocument *doc = nullptr;
    PopplerPage *page = nullptr;
};

QString withoutSubsetPrefix(const QString &name)
{
    // "ABCDEF+Sans" has its plus at index 6 and becomes "Sans"; a name with no plus (-1) or with
    // one elsewhere stays whole.
    const int plus = int(name.indexOf(QLatin1Char('+')));
    return plus == 6 ? name.mid(7) : name;
}

} // namespace

QByteArray drawPdf(double width, double height, const std::function<void(cairo_t *)> &draw)
{
    QByteArray out;
    cairo_surface_t *surface = cairo_pdf_surface_create_for_stream(appendToBuffer, &out, width, height);
    cairo_t *cr = cairo_create(surface);
    if (draw)
        draw(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF through appendToBuffer, so `out` is complete only after
    // this call.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out;
}

QList<Glyph> PageText::word(const QString &w) const
{
    const int at = int(text.indexOf(w));
    if (at < 0 || w.isEmpty())
        return {};
    return glyphs.mid(at, w.size());
}

QRectF PageText::wordBox(const QString &w) const
{
    QRectF r;
    // A null rectangle means nothing gathered yet, so the first box replaces it instead of being
    // united with the origin.
    for (const Glyph &g : word(w))
        r = r.isNull() ? g.box : r.united(g.box);
    return r;
}

PageText readPage(const QByteArray &pdf)
{
    PageText out;
    Doc d(pdf);
    if (!d.page)
        return out;
    gchar *text = poppler_page_get_text(d.page);
    // Poppler counts characters as code points; keep one QString entry per code point.
    const QString all = QString::fromUtf8(text);
    g_free(text);
    QStringList chars;
    for (int i = 0; i < all.size(); ++i) {
        // A surrogate pair becomes one entry, so that chars[i] belongs to rects[i]. For "A",
        // U+1F600, "B" the string has four units but three entries, and "B" correctly reads
        // rects[2].
        if (all[i].isHighSurrogate() && i + 1 < all.size()) {
            chars << all.mid(i, 2);
            ++i;
        } else {
            chars << QString(all[i]);
        }
    }
    PopplerRectangle *rects = nullptr;
    guint count = 0;
    poppler_page_get_text_layout(d.page, &rects, &count);
    GList *attributes = poppler_page_get_text_attributes(d.page);
    for (int i = 0; i < chars.size(); ++i) {
        Glyph g;
        g.character = chars[i];
        // Characters beyond the rectangles poppler returned keep a null box.
        if (guint(i) < count)
            g.box = QRectF(QPointF(rects[i].x1, rects[i].y1), QPointF(rects[i].x2, rects[i].y2)).normalized();
        for (GList *l = attributes; l; l = l->next) {
            auto *a = static_cast<PopplerTextAttributes *>(l->data);
            // The end index is inclusive: a run from 0 to 4 covers five characters. A character in
            // no run keeps an empty font name.
            if (i >= a->start_index && i <= a->end_index) {
                g.font = withoutSubsetPrefix(QString::fromUtf8(a->font_name));
                break;
            }
        }
        out.text += g.character;
        out.glyphs << g;
    }
    poppler_page_free_text_attributes(attributes);
    g_free(rects);
    // Text and glyphs stay index-aligned only for BMP text; tests with other
    // characters use `text` alone.
    return out;
}

QStringList embeddedFonts(const QByteArray &pdf)
{
    QStringList out;
    Doc d(pdf);
    if (!d.doc)
        return out;
    PopplerFontInfo *info = poppler_font_info_new(d.doc);
    PopplerFontsIter *iter = nullptr;
    // Scans at most one more page per call; the iterator handed over belongs to this loop, which
    // frees it before the next call.
    while (poppler_font_info_scan(info, 1, &iter)) {
        if (!iter)
            continue;
        do {
            const char *name = poppler_fonts_iter_get_name(iter);
            if (name)
                out << withoutSubsetPrefix(QString::fromUtf8(name));
        } while (poppler_fonts_iter_next(iter));
        poppler_fonts_iter_free(iter);
        iter = nullptr;
    }
    g_object_unref(info);
    return out;
}

QImage rasterize(const QByteArray &pdf, double pixelsPerPoint)
{
    Doc d(pdf);
    if (!d.page)
        return {};
    double w = 0, h = 0;
    poppler_page_get_size(d.page, &w, &h);
    // Rounded up so that a partly covered last column or row is kept: 100.25 points at 2 pixels
    // per point give 201 pixels.
    const int pw = int(std::ceil(w * pixelsPerPoint));
    const int ph = int(std::ceil(h * pixelsPerPoint));
    QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Cairo draws straight into the image's own memory, whose premultiplied 32-bit format matches
    // CAIRO_FORMAT_ARGB32; the image must therefore outlive the surface.
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, pw, ph, int(image.bytesPerLine()));
    cairo_t *cr = cairo_create(surface);
    cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
    poppler_page_render(d.page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return image;
}

QRectF inkBounds(const QImage &image, double pixelsPerPoint, int threshold)
{
    // Starting values lie outside the image on the opposite sides, so the first dark pixel sets
    // all four, and a `right` still at -1 means none was found.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reads pixels as QRgb, so the image must have a 32-bit format.
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(row[x]) < threshold) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    // `right` and `bottom` are the last dark pixels themselves, hence the + 1: columns 10 to 19 at
    // 2 pixels per point give x 5 and width 5.
    return QRectF(left / pixelsPerPoint, top / pixelsPerPoint, (right + 1 - left) / pixelsPerPoint,
                  (bottom + 1 - top) / pixelsPerPoint);
}

QList<QSizeF> pageSizes(const QString &path)
{
    QList<QSizeF> sizes;
    // Poppler opens a URI, not a path, so special characters have to be encoded: a space becomes
    // %20.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    PopplerDocument *document = poppler_document_new_from_file(uri.constData(), nullptr, nullptr);
    if (!document)
        return sizes;
    for (int i = 0; i < poppler_document_get_n_pages(document); ++i) {
        PopplerPage *page = poppler_document_get_page(document, i);
        double width = 0, height = 0;
        poppler_page_get_size(page, &width, &height);
        sizes << QSizeF(width, height);
        g_object_unref(page);
    }
    g_object_unref(document);
    return sizes;
}

} // namespace vellora::testing::textpdf
