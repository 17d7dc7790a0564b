/*
 * Turns the page size and four margins of the document settings into guide positions and strokes
 * them over a preview page. The settings are read into a plain struct, marginGuideLines() resolves
 * them for one page number, and the drawing function strokes the result in a single path.
 * Positions share the unit of the stored page size, with the origin at the top left.
 */
#include "render/MarginGuides.h"

#include "model/keys/DocumentKeys.h"

#include <cairo.h>

namespace vellora::render {

MarginGuideSettings MarginGuideSettings::fromDocument(const QVariantMap &document)
{
    namespace d = model::keys::document;
    MarginGuideSettings settings;
    // A missing key or a value that does not convert reads as 0, so an empty map gives a 0 × 0
    // page with no margins.
    settings.pageSize = QSizeF(document.value(d::width).toDouble(), document.value(d::height).toDouble());
    settings.topMargin = document.value(d::topMargin).toDouble();
    settings.bottomMargin = document.value(d::bottomMargin).toDouble();
    settings.leftMargin = document.value(d::leftMargin).toDouble();
    settings.rightMargin = document.value(d::rightMargin).toDouble();
    settings.useFacingPages = document.value(d::useFacingPages).toBool();
    return settings;
}

MarginGuideLines marginGuideLines(const MarginGuideSettings &settings, int pageNumber)
{
    // Page 2 with facing pages, left margin 30 and right margin 50 gets its left guide at 50; page
    // 3 keeps it at 30.
    const bool mirrored = settings.useFacingPages && pageNumber % 2 == 0;
    const double left = mirrored ? settings.rightMargin : settings.leftMargin;
    const double right = mirrored ? settings.leftMargin : settings.rightMargin;
    MarginGuideLines lines;
    lines.top = settings.topMargin;
    // Bottom and right margins are measured inwards from the far edges: height 800 with a bottom
    // margin of 50 puts the guide at y 750.
    lines.bottom = settings.pageSize.height() - settings.bottomMargin;
    lines.left = left;
    lines.right = settings.pageSize.width() - right;
    return lines;
}

void drawPreviewMarginGuides(const RenderContext &context, const MarginGuideSettings &settings, int previewPageNumber)
{
    if (!context.canDraw() || !context.isPreview() || !context.flags.testFlag(RenderFlag::PreviewGuides))
        return;
    cairo_t *cr = context.cr();
    const MarginGuideLines lines = marginGuideLines(settings, previewPageNumber);
    const double w = settings.pageSize.width(), h = settings.pageSize.height();
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.2, 0.5, 0.2, 1.0);
    // Difference takes the absolute distance per channel, so this opaque colour turns white into
    // (0.8, 0.5, 0.8) and black into (0.2, 0.5, 0.2). The surrounding save and restore keep the
    // operator from reaching later drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_line_width(cr, context.guideLineWidth());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, 0, lines.top);
    cairo_line_to(cr, w, lines.top);
    cairo_move_to(cr, lines.left, 0);
    cairo_line_to(cr, lines.left, h);
    cairo_move_to(cr, lines.right, 0);
    cairo_line_to(cr, lines.right, h);
    cairo_move_to(cr, 0, lines.bottom);
    cairo_line_to(cr, w, lines.bottom);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace vellora::render
