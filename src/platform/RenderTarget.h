#pragma once

#include "platform/CairoHandles.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

namespace vellora::platform {

class BlockWriter;
class ReplacingFile;

// Document information of a PDF file. Empty fields are left out of the file.
struct PdfMetadata
{
    QString title;
    QString author;
    QString keywords;
    QString creator = defaultCreator();

    static QString defaultCreator() { return QStringLiteral("Quennel Vellora Pro 8"); }
    // Title from the file name without its extension; creator as above.
    static PdfMetadata forPath(const QString &path);
};

// What a page is drawn into: a PDF on a file, a PDF in memory or an image.
//
// Callers draw in page coordinates: points, origin at the page's top-left corner,
// y growing downward (an image target scales points to its pixels).
//
// Thread contract: a target belongs to the thread that made it; nothing of it is
// shared. Each render makes its own target, so two renders never meet.
class RenderTarget
{
public:
    enum class Kind { PdfFile, PdfMemory, Image };

    // A PDF written to a temporary file beside `path`, renamed to `path` by finish().
    // Until then nothing exists under `path`; an existing file there is replaced only
    // when the new one is complete, and a link there is replaced itself, never written
    // through. Null when the file or the surface cannot be made.
    static std::unique_ptr<RenderTarget> createPdfFile(const QString &path, const QSizeF &pageSize,
                                                       const PdfMetadata &metadata, QString *errorText = nullptr);
    // A PDF collected in memory (pdfData() after finish()).
    static std::unique_ptr<RenderTarget> createPdfInMemory(const QSizeF &pageSize, QString *errorText = nullptr);
    // A premultiplied ARGB32 image of `pixelSize`; one point is `scale` pixels.
    static std::unique_ptr<RenderTarget> createImage(const QSize &pixelSize, double scale,
                                                     QString *errorText = nullptr);
    // An image target on pixels the caller owns (premultiplied ARGB32 of `pixelSize`,
    // rows `stride` bytes apart, outliving the target) that shows the part of a page
    // image of `scale` pixels per point whose top-left pixel is `origin`: what is drawn
    // lands where it would on the whole image, and the rest is cut off. A page too large
    // to hold at once is drawn so, a band at a time.
    static std::unique_ptr<RenderTarget> createImagePart(uchar *pixels, const QSize &pixelSize, qsizetype stride,
                                                         const QPoint &origin, double scale,
                                                         QString *errorText = nullptr);

    // Abandons an unfinished target: a file target leaves no file behind.
    ~RenderTarget();
    RenderTarget(const RenderTarget &) = delete;
    RenderTarget &operator=(const RenderTarget &) = delete;

    Kind kind() const { return m_kind; }
    bool isPdf() const { return m_kind != Kind::Image; }
    bool isFinished() const { return m_finished; }

    // Begins a page of `pageSize` points (PDF targets; an image target clears its
    // pixels and keeps its size). A page still open is ended first.
    bool beginPage(const QSizeF &pageSize);
    bool beginPage() { return beginPage(m_pageSize); }
    void endPage();
    // Closes the open page leaving it out of the output (a stopped render that cannot
    // finish it). Only for a page nothing was drawn on yet: a PDF cannot take back what
    // was drawn (cairo writes a page at finish() that is not blank).
    void discardPage();
    bool hasOpenPage() const { return m_cr.get() != nullptr; }
    int pageCount() const { return m_pageCount; }
    QSizeF pageSize() const { return m_pageSize; }

    // The drawing context of the open page, set to page coordinates; null without one.
    // It lives until endPage(): callers keep their save/restore balanced within a page.
    cairo_t *cr() const { return m_cr.get(); }

    // Keeps a picture's surface alive until the page is written, so the PDF writer
    // embeds its attached JPEG bytes instead of a copy of its pixels.
    void retain(const CairoSurface &surface);

    // Draws the whole of an image surface scaled into `dest` (page coordinates) and
    // retains it for the page.
    void drawSurface(const CairoSurface &surface, const QRectF &dest, double alpha = 1.0,
                     cairo_operator_t op = CAIRO_OPERATOR_OVER);

    // Ends the open page and completes the output. For a file: the file appears under
    // its final name only when everything was written. False on any failure, after
    // which nothing is left behind. Finishing twice returns the first result.
    bool finish(QString *errorText = nullptr);

    // The PDF bytes of a finished memory target.
    QByteArray pdfData() const { return m_data; }
    // A copy of the pixels of an image target (after endPage() or finish()).
    QImage image() const;
    // The final path of a file target.
    QString filePath() const { return m_path; }

private:
    explicit RenderTarget(Kind kind);
    static cairo_status_t writeChunk(void *closure, const unsigned char *data, unsigned int length);
    void abandon();

    Kind m_kind;
    CairoSurface m_surface;
    CairoContext m_cr;
    std::unique_ptr<ReplacingFile> m_file;
    std::unique_ptr<BlockWriter> m_writer; // cairo's small writes into m_file
    QByteArray m_data;
    QString m_path;
    QSizeF m_pageSize;
    double m_scale = 1.0;
    int m_pageCount = 0;
    bool m_writeFailed = false;
    bool m_discard = false;
    bool m_finished = false;
    bool m_finishResult = false;
    std::vector<CairoSurface> m_retained;
};

// Drawing helpers, usable on any cairo context in page coordinates.

// Draws the whole image surface stretched into `dest`.
void paintSurface(cairo_t *cr, cairo_surface_t *surface, const QRectF &dest, double alpha = 1.0,
                  cairo_operator_t op = CAIRO_OPERATOR_OVER);
// Tiles `area` with copies of the surface, each `tile` sized, the first one at `tile`'s origin.
void paintSurfaceTiled(cairo_t *cr, cairo_surface_t *surface, const QRectF &tile, const QRectF &area);
// Pixel size of an image surface; empty for anything else.
QSize surfacePixelSize(cairo_surface_t *surface);

} // namespace vellora::platform
