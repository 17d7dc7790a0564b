/*
 * Draws pages with cairo into a PDF file, a PDF held in memory, or an image. A create function
 * checks the sizes and sets up the surface; a page then runs from beginPage() to endPage() with a
 * drawing context of its own, and finish() closes the output. cairo hands the PDF bytes back
 * through writeChunk(), which passes them to the file's writer or appends them to memory. A file
 * is committed only by a finish() that met no error; a target destroyed unfinished is abandoned.
 */
#include "platform/RenderTarget.h"

#include "platform/ReplacingFile.h"
#include "platform/SaveFile.h"

#include <QFileInfo>
#include <cairo-pdf.h>
#include <climits>
#include <cmath>

namespace vellora::platform {

namespace {

// Largest page cairo writes into a PDF without complaint, and a sane image limit.
constexpr double kMaxPagePoints = 14400.0;
constexpr int kMaxImageSide = 32767;

bool validPageSize(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0
           && size.width() <= kMaxPagePoints && size.height() <= kMaxPagePoints;
}

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

void setMetadata(cairo_surface_t *surface, cairo_pdf_metadata_t key, const QString &value)
{
    if (!value.isEmpty())
        cairo_pdf_surface_set_metadata(surface, key, value.toUtf8().constData());
}

} // namespace

PdfMetadata PdfMetadata::forPath(const QString &path)
{
    PdfMetadata metadata;
    // Only the last extension goes: "Trip.2024.pdf" is titled "Trip.2024".
    metadata.title = QFileInfo(path).completeBaseName();
    return metadata;
}

RenderTarget::RenderTarget(Kind kind) : m_kind(kind) {}

RenderTarget::~RenderTarget()
{
    if (!m_finished)
        abandon();
}

// On success the target has no page begun yet. cairo keeps its raw pointer for writeChunk(), so
// the object must stay where it is; moving the unique_ptr does not move it.
std::unique_ptr<RenderTarget> RenderTarget::createPdfFile(const QString &path, const QSizeF &pageSize,
                                                          const PdfMetadata &metadata, QString *errorText)
{
    if (!validPageSize(pageSize)) {
        setError(errorText, QStringLiteral("Invalid page size."));
        return nullptr;
    }
    std::unique_ptr<RenderTarget> target(new RenderTarget(Kind::PdfFile));
    target->m_path = path;
    target->m_pageSize = pageSize;
    target->m_file = std::make_unique<ReplacingFile>(path);
    // Unbuffered, gathered by the writer: a full disk then tells its reason.
    if (!target->m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(errorText, target->m_file->errorString());
        target->m_file.reset();
        target->m_finished = true; // nothing to abandon
        return nullptr;
    }
    // The writer has to exist before the surface, because writeChunk() fails without one and cairo
    // may call it as soon as there is a surface.
    target->m_writer = std::make_unique<BlockWriter>(*target->m_file);
    target->m_surface = CairoSurface::adopt(cairo_pdf_surface_create_for_stream(&RenderTarget::writeChunk, target.get(),
                                                                                pageSize.width(), pageSize.height()));
    if (!target->m_surface) {
        setError(errorText, QStringLiteral("Cannot create the PDF surface."));
        return nullptr; // the destructor removes the temporary file
    }
    setMetadata(target->m_surface.get(), CAIRO_PDF_METADATA_TITLE, metadata.title);
    setMetadata(target->m_surface.get(), CAIRO_PDF_METADATA_AUTHOR, metadata.author);
    setMetadata(target->m_surface.get(), CAIRO_PDF_METADATA_KEYWORDS, metadata.keywords);
    setMetadata(target->m_surface.get(), CAIRO_PDF_METADATA_CREATOR, metadata.creator);
    return target;
}

std::unique_ptr<RenderTarget> RenderTarget::createPdfInMemory(const QSizeF &pageSize, QString *errorText)
{
    if (!validPageSize(pageSize)) {
        setError(errorText, QStringLiteral("Invalid page size."));
        return nullptr;
    }
    std::unique_ptr<RenderTarget> target(new RenderTarget(Kind::PdfMemory));
    target->m_pageSize = pageSize;
    target->m_surface = CairoSurface::adopt(cairo_pdf_surface_create_for_stream(&RenderTarget::writeChunk, target.get(),
                                                                                pageSize.width(), pageSize.height()));
    if (!target->m_surface) {
        setError(errorText, QStringLiteral("Cannot create the PDF surface."));
        return nullptr;
    }
    return target;
}

std::unique_ptr<RenderTarget> RenderTarget::createImage(const QSize &pixelSize, double scale, QString *errorText)
{
    if (pixelSize.width() <= 0 || pixelSize.height() <= 0 || pixelSize.width() > kMaxImageSide
        || pixelSize.height() > kMaxImageSide || !std::isfinite(scale) || scale <= 0) {
        setError(errorText, QStringLiteral("Invalid image size."));
        return nullptr;
    }
    std::unique_ptr<RenderTarget> target(new RenderTarget(Kind::Image));
    target->m_scale = scale;
    // The page size is in drawing units: 1200 x 800 pixels at scale 2 make a page of 600 x 400.
    target->m_pageSize = QSizeF(pixelSize.width() / scale, pixelSize.height() / scale);
    target->m_surface =
        CairoSurface::adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelSize.width(), pixelSize.height()));
    if (!target->m_surface) {
        setError(errorText, QStringLiteral("Cannot create the image surface."));
        return nullptr;
    }
    return target;
}

// Draws into the caller's memory, which must stay valid as long as the surface uses it. The stride
// may be longer than a row needs, for pixels that lie inside a wider image. The origin is in
// pixels of the whole image: with (0, 256), what would fall on row 256 there lands on row 0 here.
std::unique_ptr<RenderTarget> RenderTarget::createImagePart(uchar *pixels, const QSize &pixelSize, qsizetype stride,
                                                            const QPoint &origin, double scale, QString *errorText)
{
    if (!pixels || pixelSize.width() <= 0 || pixelSize.height() <= 0 || pixelSize.width() > kMaxImageSide
        || pixelSize.height() > kMaxImageSide || stride % 4 != 0
        || stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixelSize.width()) || stride > INT_MAX
        || !std::isfinite(scale) || scale <= 0) {
        setError(errorText, QStringLiteral("Invalid image size."));
        return nullptr;
    }
    std::unique_ptr<RenderTarget> target(new RenderTarget(Kind::Image));
    target->m_scale = scale;
    target->m_pageSize = QSizeF(pixelSize.width() / scale, pixelSize.height() / scale);
    target->m_surface = CairoSurface::adopt(cairo_image_surface_create_for_data(
        pixels, CAIRO_FORMAT_ARGB32, pixelSize.width(), pixelSize.height(), int(stride)));
    if (!target->m_surface) {
        setError(errorText, QStringLiteral("Cannot create the image surface."));
        return nullptr;
    }
    // The surface's pixels stand where they would on the whole image.
    cairo_surface_set_device_offset(target->m_surface.get(), -origin.x(), -origin.y());
    return target;
}

cairo_status_t RenderTarget::writeChunk(void *closure, const unsigned char *data, unsigned int length)
{
    auto *self = static_cast<RenderTarget *>(closure);
    // Closing an abandoned PDF can still make cairo write; those bytes are accepted and dropped.
    if (self->m_discard)
        return CAIRO_STATUS_SUCCESS;
    if (self->m_kind == Kind::PdfFile) {
        if (!self->m_writer || !self->m_writer->write(reinterpret_cast<const char *>(data), length)) {
            // Remembered apart from cairo's status so that finish() can report the file's own
            // error text.
            self->m_writeFailed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }
    self->m_data.append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// The previous page is ended before the new size is checked, so a refused size still closes it.
// The size counts for PDFs only; an image keeps the one it was created with.
bool RenderTarget::beginPage(const QSizeF &pageSize)
{
    if (m_finished || !m_surface)
        return false;
    // cairo takes a new page size only before anything is drawn on the page, so the old page has
    // to be shown first.
    endPage();
    if (isPdf()) {
        if (!validPageSize(pageSize))
            return false;
        cairo_pdf_surface_set_size(m_surface.get(), pageSize.width(), pageSize.height());
        m_pageSize = pageSize;
    }
    // A fresh context per page: nothing a caller left in the state reaches the next page.
    m_cr = CairoContext(m_surface.get());
    if (!m_cr) {
        // A failed context is dropped, because endPage() and drawSurface() take a non-null handle
        // as an open page.
        m_cr.reset();
        return false;
    }
    if (m_kind == Kind::Image) {
        cairo_set_operator(m_cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(m_cr.get());
        cairo_set_operator(m_cr.get(), CAIRO_OPERATOR_OVER);
        cairo_scale(m_cr.get(), m_scale, m_scale);
    }
    // cairo's PDF user space already is points with the origin top-left and y down.
    ++m_pageCount;
    return true;
}

void RenderTarget::endPage()
{
    if (!m_cr.get())
        return;
    if (isPdf())
        cairo_show_page(m_cr.get());
    else
        cairo_surface_flush(m_surface.get());
    m_cr.reset();
    m_retained.clear();
}

// For a page on which nothing was drawn: dropping the context erases nothing, so marks already
// made stay on the surface. The count goes back by one because beginPage() had counted the page.
void RenderTarget::discardPage()
{
    if (!m_cr.get())
        return;
    // Without cairo_show_page() a blank page is not written (but for a document's first).
    m_cr.reset();
    m_retained.clear();
    --m_pageCount;
}

void RenderTarget::retain(const CairoSurface &surface)
{
    if (surface.get() && m_cr.get())
        m_retained.push_back(surface);
}

void RenderTarget::drawSurface(const CairoSurface &surface, const QRectF &dest, double alpha, cairo_operator_t op)
{
    if (!m_cr.get() || !surface)
        return;
    paintSurface(m_cr.get(), surface.get(), dest, alpha, op);
    retain(surface);
}

// Does its work once; later calls return the stored result and leave errorText untouched.
bool RenderTarget::finish(QString *errorText)
{
    if (m_finished)
        return m_finishResult;
    endPage();
    m_finished = true;

    // The surface of an image is kept, so that image() still works after finishing.
    if (m_kind == Kind::Image) {
        m_finishResult = bool(m_surface);
        return m_finishResult;
    }

    // Finishing makes cairo write the rest of the PDF through writeChunk(), so it comes before the
    // writer is flushed; the status is read while the surface is still held.
    cairo_surface_finish(m_surface.get());
    const cairo_status_t status = cairo_surface_status(m_surface.get());
    m_surface = CairoSurface();
    if (m_writer && status == CAIRO_STATUS_SUCCESS && !m_writer->flush())
        m_writeFailed = true;
    bool ok = status == CAIRO_STATUS_SUCCESS && !m_writeFailed;
    if (!ok)
        setError(errorText,
                 m_writeFailed && m_file ? m_file->errorString() : QString::fromUtf8(cairo_status_to_string(status)));
    if (m_kind == Kind::PdfFile) {
        if (ok && !m_file->commit()) {
            ok = false;
            setError(errorText, m_file->errorString());
        }
        if (!ok)
            m_file->cancelWriting();
        m_writer.reset();
        m_file.reset(); // an uncommitted temporary file is removed here
    }
    if (!ok)
        m_data.clear();
    m_finishResult = ok;
    return ok;
}

// The discard flag is set first because finishing the surface can still call writeChunk(). The
// surface is finished explicitly, not just released: another reference to it could otherwise
// outlive this object and write through a dangling pointer.
void RenderTarget::abandon()
{
    m_discard = true;
    m_cr.reset();
    m_retained.clear();
    if (m_surface.get())
        cairo_surface_finish(m_surface.get());
    m_surface = CairoSurface();
    m_writer.reset();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_data.clear();
    m_finished = true;
}

QImage RenderTarget::image() const
{
    if (m_kind != Kind::Image || !m_surface)
        return {};
    cairo_surface_t *surface = m_surface.get();
    cairo_surface_flush(surface);
    const QImage view(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                      cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
                      QImage::Format_ARGB32_Premultiplied);
    // The view borrows cairo's pixels, so a deep copy is returned that does not depend on the
    // surface or on later drawing.
    return view.copy();
}

// Surfaces that are null, in error or not images give an empty size, which makes both paint
// functions skip them.
QSize surfacePixelSize(cairo_surface_t *surface)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    return QSize(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
}

// Stretches the picture to fill dest, changing its proportions if they differ: 400 x 200 pixels in
// a dest of 100 x 50 are drawn at 0.25. An empty picture or rectangle, or an alpha of 0 or less,
// draws nothing.
void paintSurface(cairo_t *cr, cairo_surface_t *surface, const QRectF &dest, double alpha, cairo_operator_t op)
{
    const QSize pixels = surfacePixelSize(surface);
    if (!cr || pixels.isEmpty() || !dest.isValid() || alpha <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, dest.x(), dest.y());
    cairo_scale(cr, dest.width() / pixels.width(), dest.height() / pixels.height());
    cairo_rectangle(cr, 0, 0, pixels.width(), pixels.height());
    // The clip holds the painting to dest; without it a padded picture would spread its edge
    // colours over the rest of the target.
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t *pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Padding keeps rasterised edges sharp; the PDF writer would re-encode a padded
    // picture, so PDF output keeps the plain picture (its JPEG bytes pass through).
    cairo_surface_t *group = cairo_get_group_target(cr);
    if (group && cairo_surface_get_type(group) == CAIRO_SURFACE_TYPE_IMAGE)
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, op);
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void paintSurfaceTiled(cairo_t *cr, cairo_surface_t *surface, const QRectF &tile, const QRectF &area)
{
    const QSize pixels = surfacePixelSize(surface);
    if (!cr || pixels.isEmpty() || !tile.isValid() || !area.isValid())
        return;
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t matrix;
    // A pattern matrix maps drawing space to picture pixels, the reverse of a drawing scale. For a
    // 100 x 100 picture and a 50 x 50 tile at (10, 20) it shifts by (-10, -20) and then doubles:
    // (35, 20) reads pixel (50, 0), and (60, 20) reaches 100, where the picture repeats.
    cairo_matrix_init_scale(&matrix, pixels.width() / tile.width(), pixels.height() / tile.height());
    cairo_matrix_translate(&matrix, -tile.x(), -tile.y());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

} // namespace vellora::platform
