#pragma once

#include "render/RenderContext.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariantMap>

typedef struct _cairo cairo_t;

namespace vellora::platform {
class TextEngine;
}

namespace vellora::render {

struct RenderContext;

// How the text of one kind of box looks, as the settings describe it.
struct TextBoxStyle
{
    QString fontName = QStringLiteral("Helvetica"); // as stored: family or PostScript-style name
    double fontSize = 12.0;                         // points
    QColor color = Qt::black;
    // A stored value outside the enum: natural alignment; top.
    model::TextJustification justification = model::TextJustification::Left;
    model::VerticalJustification verticalJustification = model::VerticalJustification::Top;
};

// The settings of each kind of box, read from a settings area dictionary: the live one
// held by Globals on the main thread, or the export snapshot's copy on the worker.
// Colours are read as the controllers read them (black when unreadable).
TextBoxStyle captionTextStyle(const QVariantMap &captionsArea);
TextBoxStyle headerFooterTextStyle(const QVariantMap &documentArea, bool isHeader);
TextBoxStyle watermarkTextStyle(const QVariantMap &documentArea);

// Where a text box draws, and for which render.
struct TextBoxTarget
{
    // The page being drawn, set up in page points: origin at the top-left corner,
    // y growing downward. Nothing is drawn without it.
    cairo_t *cr = nullptr;
    OutputType outputType = OutputType::Preview;
    double zoom = 1.0;          // the preview's zoom factor, for guide widths
    bool previewGuides = false; // the previewGuides preference
    // The thread's own text engine when null; never one of another thread.
    platform::TextEngine *engine = nullptr;
};

// The target of a render: its page, output type, zoom and the guides flag.
TextBoxTarget textBoxTarget(const RenderContext &render);

// Text boxes: the text is laid out inside the box rectangle (page points) with the
// style's font, colour and justification; bold and italic runs come from the style
// markers in the text, which are not drawn. A tab sends what follows it to the right
// edge of the box. Lines wrap at words (a word wider than the box breaks between
// characters); lines that do not fit the box height are left out whole, from the first
// one that does not fit. Vertical justification applies when all lines fit and leave
// room; text that fills or overflows the box starts at its top.
//
// Each call leaves the cairo state and path as it found them. Thread contract: call on
// the thread that owns the cairo context and the text engine.

// A caption, turned by the frame's angle (degrees, counterclockwise on the page for a
// positive angle) about the centre of the box. Preview guide: dashed, one screen pixel
// wide, turning with the text.
void drawTextBox(const TextBoxTarget &target, const QRectF &box, const QString &caption, const TextBoxStyle &style,
                 double angleDegrees);

// A header or footer: never turned. On even pages of a facing-pages document left and
// right justification trade places. Preview guide: solid blue, half a point wide.
void drawHAndFTextBox(const TextBoxTarget &target, const QRectF &box, const QString &text, const TextBoxStyle &style,
                      bool useFacingPages, int currentPage);

// The watermark: turned by its angle about the centre of the box, its glyphs drawn at
// the opacity (percent, 0 to 100). Preview guide: solid blue, half a point wide, turning
// with the text.
void drawWatermarkTextBox(const TextBoxTarget &target, const QRectF &box, const QString &text,
                          const TextBoxStyle &style, double angleDegrees, double opacityPercent);

// The justification a header or footer uses on a page.
model::TextJustification facingPagesJustification(model::TextJustification justification, bool useFacingPages,
                                                  int currentPage);

} // namespace vellora::render
