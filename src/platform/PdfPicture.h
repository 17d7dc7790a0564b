#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cairo.h>
#include <memory>

typedef struct _PopplerDocument PopplerDocument;
typedef struct _PopplerPage PopplerPage;
typedef struct _GError GError;

namespace vellora::platform {

// The first page of a PDF file used as a picture (or a page background).
//
// Thread contract: the object belongs to the thread that opened it; every load
// opens its own document, so no poppler object is ever shared.
class PdfPicture
{
public:
    // Null when the file is missing, not a PDF, damaged, locked by a password or
    // has no page with a size (or one beyond kMaxPdfPageSide).
    static std::unique_ptr<PdfPicture> open(const QString &path, QString *errorText = nullptr);
    // The same for PDF bytes in memory (such as a preview page); the bytes are copied.
    static std::unique_ptr<PdfPicture> openData(const QByteArray &data, QString *errorText = nullptr);
    ~PdfPicture();
    PdfPicture(const PdfPicture &) = delete;
    PdfPicture &operator=(const PdfPicture &) = delete;

    int pageCount() const { return m_pageCount; }
    // Size of the first page in points.
    QSizeF pageSize() const { return m_pageSize; }

    // Draws the first page as vectors into `dest` (page coordinates of `cr`). The PDF
    // paints no paper of its own: with `paintPaper` the page is filled white first.
    void paint(cairo_t *cr, const QRectF &dest, bool paintPaper) const;
    // The first page rasterised onto exactly `pixels` (the whole page mapped onto it);
    // transparent where nothing is drawn unless `paintPaper`. Null on failure.
    QImage rasterize(const QSize &pixels, bool paintPaper) const;

private:
    PdfPicture() = default;
    static std::unique_ptr<PdfPicture> adopt(PopplerDocument *document, GError *error, QString *errorText);
    PopplerDocument *m_document = nullptr;
    PopplerPage *m_page = nullptr;
    int m_pageCount = 0;
    QSizeF m_pageSize;
};

// True when the file starts like a PDF (within its first kilobyte, as readers allow).
bool isPdfFile(const QString &path);

} // namespace vellora::platform
