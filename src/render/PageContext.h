#pragma once

#include "render/RenderContext.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

// Opening, paging and closing one render: a one-page PDF in memory for the preview,
// or a PDF file for an export or a print run. Each render has its own RenderContext,
// so a preview and an export never draw into each other.
//
// Calling order: open (which begins the first page) → background → everything else on
// the page → endPDFPage() + startPDFPage() for each further page of the same file →
// endPDFDocument() once at the end. A render that failed to open has no target, and
// every drawing call on it does nothing.

namespace vellora::render {

// What a render includes, by its purpose.
// Exports (single PDF, PDF per page, image per page) carry Author and Keywords; printing
// does not and draws no header, footer or watermark; only the preview draws guides,
// badges and links.
inline bool writesAuthorAndKeywords(OutputType type)
{
    return type == OutputType::SinglePdf || type == OutputType::PdfPerPage || type == OutputType::ImagePerPage;
}
inline bool drawsHeaderFooterAndWatermark(OutputType type)
{
    return type != OutputType::Printing;
}
inline bool drawsPreviewMarks(OutputType type)
{
    return type == OutputType::Preview;
}

// Results of opening a render; the numbers are the ones the export run records. Stopped
// and Skipped come from the export run's own existing-file question.
enum class PdfOpenResult : int {
    Opened = 0,
    CannotCreate = 9, // the buffer, the file or the PDF surface could not be made
    Stopped = 13,     // the run was stopped while the user was asked about an existing file
    Skipped = 14,     // the user chose to skip the existing file
};

// Document information of an exported file (OutputSettings `pdfAuthor`, `pdfKeywords`;
// left out of printed files).
struct PdfDocumentInfo
{
    QString author;
    QString keywords;
};

// Opens `context` for the preview: a PDF in memory of `pageSize` points with its first
// page begun. Sets the output type to Preview; zoom and flags stay the caller's.
PdfOpenResult createPDFInMemoryForPreview(RenderContext &context, const QSizeF &pageSize);

// Opens `context` on a PDF file at `path` with its first page begun, for the render's
// output type (set by the caller). Title = the file name without its extension; Creator
// fixed; Author and Keywords except for printing. Whether an existing file may be
// replaced is the caller's decision, made before this. The file appears only when the
// document is complete (endPDFDocument); a file it replaces stays until then.
PdfOpenResult createPDFForFilePath(RenderContext &context, const QString &path, const QSizeF &pageSize,
                                   const PdfDocumentInfo &info);

// Begins a further page of the render's page size; false without an open render.
bool startPDFPage(RenderContext &context);
// Ends the open page; nothing without one.
void endPDFPage(RenderContext &context);
// Leaves the open page out of the document; only for a page nothing was drawn on yet.
void discardPDFPage(RenderContext &context);
// Ends the page and completes the document: a file is written whole or not at all; a
// preview's PDF bytes are then in previewPDFData(). False when writing failed (or when
// nothing was open). The target is kept for reading its result.
bool endPDFDocument(RenderContext &context, QString *errorText = nullptr);
// The finished PDF of a preview render (empty before endPDFDocument or after a failure).
QByteArray previewPDFData(const RenderContext &context);

} // namespace vellora::render
