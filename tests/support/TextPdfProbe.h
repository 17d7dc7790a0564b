#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

typedef struct _cairo cairo_t;

// Drawing text into a PDF in memory and reading it back with poppler.
namespace vellora::testing::textpdf {

// A one-page PDF of the size, drawn by `draw` in page points (top-left origin, y down).
QByteArray drawPdf(double width, double height, const std::function<void(cairo_t *)> &draw);

// One character of the page's text with its box in page points, and the font it was
// drawn with (the PostScript name, without subset prefix).
struct Glyph
{
    QString character;
    QRectF box;
    QString font;
};

struct PageText
{
    QString text;
    QList<Glyph> glyphs; // one per character of `text`, in order
    // The glyphs of one word (first occurrence); empty when absent.
    QList<Glyph> word(const QString &w) const;
    // Union of the boxes of the glyphs of the word.
    QRectF wordBox(const QString &w) const;
};
PageText readPage(const QByteArray &pdf);

// Page sizes of a PDF file in points as poppler reads them; empty when it cannot be opened.
QList<QSizeF> pageSizes(const QString &path);

// PostScript names of the fonts the PDF embeds, subset prefixes removed.
QStringList embeddedFonts(const QByteArray &pdf);

// The first page rasterised at `pixelsPerPoint` on white paper.
QImage rasterize(const QByteArray &pdf, double pixelsPerPoint);

// Bounds of the pixels darker than `threshold` (0..255 grey), in page points; empty
// when there are none.
QRectF inkBounds(const QImage &image, double pixelsPerPoint, int threshold = 160);

} // namespace vellora::testing::textpdf
