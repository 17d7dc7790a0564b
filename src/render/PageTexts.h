#pragma once

#include "render/TextBox.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace vellora::model {
class LayoutGeometry;
}

namespace vellora::render {

// Headers, footers and the watermark on the page being drawn. Exports (output types
// 0, 1, 2) and the preview (100) carry them; printing (3) carries none of them.
bool drawsHeadersAndFooters(OutputType outputType);
bool drawsWatermark(OutputType outputType);

// The page a watermark is composed and placed for: the preview's own page in the
// preview, the page being exported in every other render.
int watermarkPageNumber(OutputType outputType, int previewPage, int exportPageNumber);

// Where one page text comes from, for a 1-based page number: its box in page points
// (from the layout geometry) and its composed text with style markers. Neither is
// asked for when nothing is drawn.
struct PageTextSource
{
    std::function<QRectF(int page)> bounds;
    std::function<QString(int page)> compose;
};

// Sources whose boxes come from the layout geometry (kept by reference: it must
// outlive the source). The watermark box of placement 1 is the frame given.
using ComposeText = std::function<QString(int page)>;
PageTextSource headerSource(const model::LayoutGeometry &geometry, ComposeText compose);
PageTextSource footerSource(const model::LayoutGeometry &geometry, ComposeText compose);
PageTextSource watermarkSource(const model::LayoutGeometry &geometry, const QRectF &pictureBoxRect,
                               ComposeText compose);

// Each reads the on/off switch and the text settings from the "Document" area (the
// live one or a snapshot's copy) and draws through the text boxes.
void placeHeaders(const TextBoxTarget &target, const QVariantMap &documentArea, int page, const PageTextSource &source);
void placeFooters(const TextBoxTarget &target, const QVariantMap &documentArea, int page, const PageTextSource &source);
// `page` as watermarkPageNumber() gives it.
void placeWatermark(const TextBoxTarget &target, const QVariantMap &documentArea, int page,
                    const PageTextSource &source);

} // namespace vellora::render
