/*
 * Manages the life of a render's target: creating it, beginning and ending pages, finishing it and
 * reading back its bytes. The context's target is the only state, and a null one means nothing is
 * open, which the paging and closing functions check before acting.
 */
#include "render/PageContext.h"

namespace vellora::render {

PdfOpenResult createPDFInMemoryForPreview(RenderContext &context, const QSizeF &pageSize)
{
    // The old target is released first, so a failed open cannot leave the context drawing into an
    // earlier render.
    context.target.reset();
    context.outputType = OutputType::Preview;
    context.target = platform::RenderTarget::createPdfInMemory(pageSize);
    if (!context.target || !context.target->beginPage(pageSize)) {
        context.target.reset();
        return PdfOpenResult::CannotCreate;
    }
    return PdfOpenResult::Opened;
}

PdfOpenResult createPDFForFilePath(RenderContext &context, const QString &path, const QSizeF &pageSize,
                                   const PdfDocumentInfo &info)
{
    context.target.reset();
    if (path.isEmpty())
        return PdfOpenResult::CannotCreate;

    platform::PdfMetadata metadata = platform::PdfMetadata::forPath(path);
    // Depends on the output type already in the context, which this function does not set, unlike
    // the preview one.
    if (writesAuthorAndKeywords(context.outputType)) {
        metadata.author = info.author;
        metadata.keywords = info.keywords;
    }
    context.target = platform::RenderTarget::createPdfFile(path, pageSize, metadata);
    if (!context.target || !context.target->beginPage(pageSize)) {
        context.target.reset(); // leaves no file behind
        return PdfOpenResult::CannotCreate;
    }
    return PdfOpenResult::Opened;
}

bool startPDFPage(RenderContext &context)
{
    // A finished target is still held by the context, so a null check alone would not stop further
    // pages.
    if (!context.target || context.target->isFinished())
        return false;
    return context.target->beginPage();
}

void endPDFPage(RenderContext &context)
{
    if (context.target)
        context.target->endPage();
}

void discardPDFPage(RenderContext &context)
{
    if (context.target)
        context.target->discardPage();
}

bool endPDFDocument(RenderContext &context, QString *errorText)
{
    if (!context.target)
        return false;
    return context.target->finish(errorText);
}

QByteArray previewPDFData(const RenderContext &context)
{
    // Bytes exist only for an in-memory target that has been finished; a file render gives an
    // empty array.
    if (!context.target || context.target->kind() != platform::RenderTarget::Kind::PdfMemory
        || !context.target->isFinished())
        return {};
    return context.target->pdfData();
}

} // namespace vellora::render
