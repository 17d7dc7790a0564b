#pragma once

#include "render/RenderContext.h"

#include <QSizeF>
#include <QVariantMap>

namespace vellora::render {

// The margin settings of the "Document" area the guides read.
struct MarginGuideSettings
{
    QSizeF pageSize; // `width` × `height`
    double topMargin = 0;
    double bottomMargin = 0;
    double leftMargin = 0;
    double rightMargin = 0;
    bool useFacingPages = false;

    static MarginGuideSettings fromDocument(const QVariantMap &document);
};

// Where the four guides run, in page coordinates.
struct MarginGuideLines
{
    double top = 0;    // y of the top guide
    double bottom = 0; // y of the bottom guide
    double left = 0;   // x of the left guide
    double right = 0;  // x of the right guide
};

// The guides of page `pageNumber` (1-based): with facing pages an even page takes its
// left guide from the right margin and its right guide from the left margin.
MarginGuideLines marginGuideLines(const MarginGuideSettings &settings, int pageNumber);

// Draws the margin guides of a preview render across the whole page, one screen pixel
// wide at the render's zoom, in a difference blend so they show on any background.
// Nothing outside the preview, without the guides flag or without an open page.
void drawPreviewMarginGuides(const RenderContext &context, const MarginGuideSettings &settings, int previewPageNumber);

} // namespace vellora::render
