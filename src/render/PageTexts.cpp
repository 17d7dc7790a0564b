/*
 * Puts headers, footers and the watermark on a page that is being drawn. Each placement passes the
 * same gates in turn: the switch in the document settings, the kind of output, and a source with
 * both its functions set. Only then is the source asked for the box and the text, which go to the
 * text box drawing with a style read from the same settings.
 */
#include "render/PageTexts.h"

#include "model/LayoutGeometry.h"
#include "model/keys/DocumentKeys.h"

namespace vellora::render {

namespace {

void placeHeaderOrFooter(const TextBoxTarget &target, const QVariantMap &documentArea, int page,
                         const PageTextSource &source, bool isHeader)
{
    namespace d = model::keys::document;
    // A missing switch reads as off.
    if (!documentArea.value(isHeader ? d::headersOn : d::footersOn).toBool())
        return;
    // Calling an empty std::function throws, so a source lacking either half draws nothing.
    if (!drawsHeadersAndFooters(target.outputType) || !source.bounds || !source.compose)
        return;
    const QRectF box = source.bounds(page);
    const QString text = source.compose(page);
    drawHAndFTextBox(target, box, text, headerFooterTextStyle(documentArea, isHeader),
                     documentArea.value(d::useFacingPages).toBool(), page);
}

} // namespace

PageTextSource headerSource(const model::LayoutGeometry &geometry, ComposeText compose)
{
    return {[&geometry](int page) { return geometry.headerBounds(page); }, std::move(compose)};
}

PageTextSource footerSource(const model::LayoutGeometry &geometry, ComposeText compose)
{
    return {[&geometry](int page) { return geometry.footerBounds(page); }, std::move(compose)};
}

PageTextSource watermarkSource(const model::LayoutGeometry &geometry, const QRectF &pictureBoxRect, ComposeText compose)
{
    // The frame is copied when the source is made, while the geometry is consulted at each call;
    // another frame needs a new source.
    return {[&geometry, pictureBoxRect](int page) { return geometry.watermarkBounds(page, pictureBoxRect); },
            std::move(compose)};
}

bool drawsHeadersAndFooters(OutputType outputType)
{
    // Lists the outputs that carry the texts, so an output type added later gets none until it is
    // named here.
    return outputType == OutputType::SinglePdf || outputType == OutputType::PdfPerPage
           || outputType == OutputType::ImagePerPage || outputType == OutputType::Preview;
}

bool drawsWatermark(OutputType outputType)
{
    return drawsHeadersAndFooters(outputType);
}

int watermarkPageNumber(OutputType outputType, int previewPage, int exportPageNumber)
{
    // With preview page 3 and export page 7 this gives 3 in the preview and 7 elsewhere.
    return outputType == OutputType::Preview ? previewPage : exportPageNumber;
}

void placeHeaders(const TextBoxTarget &target, const QVariantMap &documentArea, int page, const PageTextSource &source)
{
    placeHeaderOrFooter(target, documentArea, page, source, true);
}

void placeFooters(const TextBoxTarget &target, const QVariantMap &documentArea, int page, const PageTextSource &source)
{
    placeHeaderOrFooter(target, documentArea, page, source, false);
}

void placeWatermark(const TextBoxTarget &target, const QVariantMap &documentArea, int page,
                    const PageTextSource &source)
{
    namespace d = model::keys::document;
    if (!documentArea.value(d::watermarkOn).toBool())
        return;
    if (!drawsWatermark(target.outputType) || !source.bounds || !source.compose)
        return;
    const QRectF box = source.bounds(page);
    const QString text = source.compose(page);
    // A missing opacity reads as fully opaque, not as invisible.
    const QVariant opacity = documentArea.value(d::watermarkOpacity);
    // A missing angle reads as 0. Only an absent opacity becomes 100; a stored value that does not
    // convert gives 0.
    drawWatermarkTextBox(target, box, text, watermarkTextStyle(documentArea),
                         documentArea.value(d::watermarkAngle).toDouble(),
                         opacity.isValid() ? opacity.toDouble() : 100.0);
}

} // namespace vellora::render
