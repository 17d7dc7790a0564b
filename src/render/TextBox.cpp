/*
 * Lays out marked text inside a rectangle with Pango and paints it on a cairo page, with an
 * outline around it in previews. The style readers turn settings into a TextBoxStyle, and the
 * public draw calls add what differs per kind of box in a BoxDrawing. All three meet in drawBox,
 * which checks the target, turns the page about the box centre, then paints the text and after it
 * the guide. No state is kept between calls: the cairo context is saved and restored around each
 * box, and the layout lives only inside drawText.
 */
#include "render/TextBox.h"

#include "model/SettingsAccess.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "platform/TextEngine.h"
#include "render/RenderContext.h"
#include "render/StyledText.h"

#include <cmath>
#include <numbers>
#include <pango/pangocairo.h>
#include <vector>

namespace vellora::render {

namespace {

// The five keys of one kind of box, held by reference for the length of the readStyle call. They
// share one type, so a brace list in the wrong order still compiles and reads the wrong settings.
struct StyleKeys
{
    const QString &font;
    const QString &fontSize;
    const QString &color;
    const QString &justification;
    const QString &verticalJustification;
};

// Every field is overwritten, so the defaults of TextBoxStyle do not survive a missing key: an
// absent font name becomes empty and an absent size becomes 0.
TextBoxStyle readStyle(const QVariantMap &area, const StyleKeys &keys)
{
    TextBoxStyle style;
    style.fontName = area.value(keys.font).toString();
    style.fontSize = area.value(keys.fontSize).toDouble();
    style.color = model::access::colorValue(area, keys.color);
    // The cast lets unknown numbers through; setAlignment and the vertical placement in drawText
    // each have a path for them.
    style.justification = static_cast<model::TextJustification>(area.value(keys.justification).toInt());
    style.verticalJustification =
        static_cast<model::VerticalJustification>(area.value(keys.verticalJustification).toInt());
    return style;
}

enum class Guide {
    Dashed,    // captions: one screen pixel, difference blend, turns with the text
    SolidBlue, // header, footer, watermark
};

// What varies per call rather than per style. drawText takes the horizontal justification from
// here, not from the style, because facing pages may have swapped it; the vertical one still comes
// from the style.
struct BoxDrawing
{
    double angleDegrees = 0;
    double alpha = 1.0;
    model::TextJustification justification = model::TextJustification::Left;
    Guide guide = Guide::Dashed;
};

// A NaN or infinite edge must be stopped before it reaches the translation and path calls in
// drawBox.
bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

void setAlignment(PangoLayout *layout, model::TextJustification justification)
{
    using J = model::TextJustification;
    // Stated alignments hold for right-to-left text too; only "natural" (a stored value
    // outside the enum) follows the text's direction.
    const bool stated = justification == J::Left || justification == J::Centre || justification == J::Right
                        || justification == J::Justified;
    pango_layout_set_auto_dir(layout, !stated);
    switch (justification) {
    case J::Centre:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case J::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case J::Justified:
        // Left alignment places the lines that are not stretched, such as the last one of a
        // paragraph.
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    // Left and unknown values share this branch; what separates them is the automatic direction
    // set above, which lets Pango mirror the alignment for right-to-left text.
    default:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }
}

// Puts bold and italic on the layout as attributes, which Pango places by UTF-8 byte, while runs
// count UTF-16 units.
void applyRuns(PangoLayout *layout, const StyledText &styled, const platform::Utf8Text &utf8,
               const platform::ResolvedFont &font)
{
    // A family without a bold (italic) face keeps marked characters regular rather
    // than having them smeared or slanted by the font system.
    PangoAttrList *attrs = pango_attr_list_new();
    for (const StyleRun &run : styled.runs) {
        // In "éa" with "a" marked, the run {1, 1} becomes bytes 2 to 3, since é takes two bytes. A
        // run that reaches the end of the text looks up the offset at the text's full length.
        const guint start = guint(utf8.offsets[run.start]);
        const guint end = guint(utf8.offsets[run.start + run.length]);
        if (end <= start)
            continue;
        // A font that is already bold or heavier is left alone: forcing bold on a weight of 900
        // would make the marked text lighter.
        if (run.bold && font.hasBoldFace && font.weight < PANGO_WEIGHT_BOLD) {
            PangoAttribute *a = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
        }
        if (run.italic && font.hasItalicFace && !font.italic) {
            PangoAttribute *a = pango_attr_style_new(PANGO_STYLE_ITALIC);
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
        }
    }
    // The layout takes its own reference to the list, so only this function's reference is
    // dropped. The list in turn owns the attributes inserted into it.
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

// Works in two passes: the first collects the lines that fit, the second draws them. The starting
// height depends on the total height used, so nothing can be drawn before the first pass ends.
void drawText(cairo_t *cr, platform::TextEngine &engine, const QRectF &box, const QString &marked,
              const TextBoxStyle &style, const BoxDrawing &how)
{
    const double w = box.width();
    const double h = box.height();
    if (marked.isEmpty() || !(w > 0) || !(h > 0))
        return;
    const StyledText styled = parseStyleMarkers(marked);
    // Text made only of style markers ends up empty here.
    if (styled.text.isEmpty())
        return;
    const platform::Utf8Text utf8 = platform::toUtf8WithOffsets(styled.text);

    PangoLayout *layout = engine.newLayout();
    pango_layout_set_text(layout, utf8.bytes.constData(), int(utf8.bytes.size()));
    PangoFontDescription *desc = engine.newFontDescription(style.fontName, style.fontSize);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    applyRuns(layout, styled, utf8, engine.resolveFont(style.fontName));

    // Box widths beyond this are not pages; the cap keeps pango units inside int.
    const double width = std::min(w, 1.0e6);
    // Pango counts 1024 units to a point: a 200 point box is 204800 units, and the cap of a
    // million points gives 1.024e9, below the int limit.
    const int widthUnits = int(std::lround(width * PANGO_SCALE));
    pango_layout_set_width(layout, widthUnits);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    setAlignment(layout, how.justification);
    // One right-aligned tab stop at the right edge, no default stops.
    PangoTabArray *tabs = pango_tab_array_new(1, FALSE);
    pango_tab_array_set_tab(tabs, 0, PANGO_TAB_RIGHT, widthUnits);
    pango_layout_set_tabs(layout, tabs);
    pango_tab_array_free(tabs);

    // Whole lines, from the top, up to the first that does not fit the height.
    struct Line
    {
        PangoLayoutLine *line;
        int x;
        int baseline;
    };
    std::vector<Line> lines;
    // The extra hundredth of a point keeps a line that exactly fills the box from being lost to
    // rounding. With a 30 point box the limit is 30730.24 units: two lines of 15360 units end at
    // 30720 and fit, a third would end at 46080 and does not.
    const double limit = std::min(h, 1.0e6) * PANGO_SCALE + PANGO_SCALE / 100.0;
    int bottom = 0;
    bool overflow = false;
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        if (logical.y + logical.height > limit) {
            overflow = true;
            break;
        }
        // The line pointers belong to the layout and are not referenced here, so the layout must
        // stay alive and unchanged until the drawing loop is done.
        lines.push_back({pango_layout_iter_get_line_readonly(iter), logical.x, pango_layout_iter_get_baseline(iter)});
        bottom = logical.y + logical.height;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    const double used = double(bottom) / PANGO_SCALE;
    double top = box.y();
    // With h = 100 and used = 40, middle moves the text down by 30 and bottom by 60. After an
    // overflow the text stays at the top even if the lines kept leave a gap below.
    if (!overflow && used < h) {
        if (style.verticalJustification == model::VerticalJustification::Middle)
            top += (h - used) / 2;
        else if (style.verticalJustification == model::VerticalJustification::Bottom)
            top += h - used;
    }

    const QColor c = style.color.isValid() ? style.color.toRgb() : QColor(Qt::black);
    // The colour's own alpha and the box's opacity multiply: 0.5 with 0.5 draws at 0.25.
    cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF() * how.alpha);
    for (const Line &l : lines) {
        // Pango draws a single line from its baseline, not its top, so the stored baseline is
        // added to the top of the block.
        cairo_move_to(cr, box.x() + double(l.x) / PANGO_SCALE, top + double(l.baseline) / PANGO_SCALE);
        pango_cairo_show_layout_line(cr, l.line);
    }
    // Drawing leaves a current point behind, and cairo_restore does not bring back an earlier
    // path, so the path is cleared explicitly.
    cairo_new_path(cr);
    g_object_unref(layout);
}

// Relies on the caller's rotation still being in force, so the outline turns with the text. Its
// own save and restore keep the operator, dash and width from leaking out.
void strokeGuide(cairo_t *cr, const QRectF &box, Guide guide, double zoom)
{
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
    if (guide == Guide::Dashed) {
        // One screen pixel at any zoom; difference keeps it visible on any picture.
        const double lw = zoom > 0 ? 1.0 / zoom : 1.0;
        // At zoom 4 the line is 0.25 points wide with dashes and gaps of 0.5, which come out as
        // one and two screen pixels.
        const double dashes[] = {2 * lw, 2 * lw};
        // Difference with white inverts what lies beneath; the alpha of 0.7 softens that.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_set_line_width(cr, lw);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 1, 0.8);
        cairo_set_line_width(cr, 0.5);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawBox(const TextBoxTarget &target, const QRectF &box, const QString &text, const TextBoxStyle &style,
             const BoxDrawing &how)
{
    cairo_t *cr = target.cr;
    // A cairo error is sticky: once a context has failed, later drawing on it has no effect, so
    // the layout work is skipped.
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || !finiteRect(box))
        return;
    platform::TextEngine &engine = target.engine ? *target.engine : platform::TextEngine::forThisThread();

    cairo_save(cr);
    cairo_new_path(cr);
    // Whole turns reduce to 0 and skip the rotation, 450 becomes 90, and a non-finite angle counts
    // as no turn.
    const double angle = std::isfinite(how.angleDegrees) ? std::fmod(how.angleDegrees, 360.0) : 0.0;
    if (angle != 0) {
        // Counterclockwise on the page for a positive angle: in y-down page space
        // that is a negative turn.
        const QPointF centre = box.center();
        // Cairo applies the last transform to the points first: the centre moves to the origin,
        // the page turns, then the centre moves back.
        cairo_translate(cr, centre.x(), centre.y());
        cairo_rotate(cr, -angle * std::numbers::pi / 180.0);
        cairo_translate(cr, -centre.x(), -centre.y());
    }
    drawText(cr, engine, box, text, style, how);
    if (target.outputType == OutputType::Preview && target.previewGuides)
        strokeGuide(cr, box, how.guide, target.zoom);
    cairo_restore(cr);
}

} // namespace

// The engine stays null, so drawBox picks the one of the thread that draws.
TextBoxTarget textBoxTarget(const RenderContext &render)
{
    TextBoxTarget target;
    // A null context is how a missing page is passed on; drawBox returns at once on it.
    target.cr = render.canDraw() ? render.cr() : nullptr;
    target.outputType = render.outputType;
    target.zoom = render.zoom;
    target.previewGuides = render.flags.testFlag(RenderFlag::PreviewGuides);
    return target;
}

TextBoxStyle captionTextStyle(const QVariantMap &captionsArea)
{
    namespace c = model::keys::captions;
    return readStyle(captionsArea,
                     {c::textFont, c::textFontSize, c::textColor, c::textJustification, c::textVertJustification});
}

TextBoxStyle headerFooterTextStyle(const QVariantMap &documentArea, bool isHeader)
{
    namespace d = model::keys::document;
    if (isHeader)
        return readStyle(documentArea, {d::headersFont, d::headersFontSize, d::headersColor, d::headersJustification,
                                        d::headersVertJustification});
    return readStyle(documentArea, {d::footersFont, d::footersFontSize, d::footersColor, d::footersJustification,
                                    d::footersVertJustification});
}

TextBoxStyle watermarkTextStyle(const QVariantMap &documentArea)
{
    namespace d = model::keys::document;
    return readStyle(documentArea, {d::watermarkFont, d::watermarkFontSize, d::watermarkColor,
                                    d::watermarkJustification, d::watermarkVertJustification});
}

// Odd pages keep the setting. On page 4, left becomes right and right becomes left, while centred,
// justified and unknown values stay as they are.
model::TextJustification facingPagesJustification(model::TextJustification justification, bool useFacingPages,
                                                  int currentPage)
{
    using J = model::TextJustification;
    if (!useFacingPages || currentPage % 2 != 0)
        return justification;
    if (justification == J::Left)
        return J::Right;
    if (justification == J::Right)
        return J::Left;
    return justification;
}

void drawTextBox(const TextBoxTarget &target, const QRectF &box, const QString &caption, const TextBoxStyle &style,
                 double angleDegrees)
{
    BoxDrawing how;
    how.angleDegrees = angleDegrees;
    how.justification = style.justification;
    how.guide = Guide::Dashed;
    drawBox(target, box, caption, style, how);
}

void drawHAndFTextBox(const TextBoxTarget &target, const QRectF &box, const QString &text, const TextBoxStyle &style,
                      bool useFacingPages, int currentPage)
{
    BoxDrawing how;
    how.justification = facingPagesJustification(style.justification, useFacingPages, currentPage);
    how.guide = Guide::SolidBlue;
    drawBox(target, box, text, style, how);
}

void drawWatermarkTextBox(const TextBoxTarget &target, const QRectF &box, const QString &text,
                          const TextBoxStyle &style, double angleDegrees, double opacityPercent)
{
    BoxDrawing how;
    how.angleDegrees = angleDegrees;
    how.justification = style.justification;
    // 25 gives 0.25, 150 gives 1 and -5 gives 0. Non-finite values are caught first because clamp
    // would pass a NaN through; they draw fully opaque.
    how.alpha = std::isfinite(opacityPercent) ? std::clamp(opacityPercent / 100.0, 0.0, 1.0) : 1.0;
    how.guide = Guide::SolidBlue;
    drawBox(target, box, text, style, how);
}

} // namespace vellora::render
