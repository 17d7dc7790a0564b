#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::app {

// Which font-editing popovers are open: the header, footer and watermark popovers of the
// layout settings and the caption text-format popover.
struct OpenFontPopovers
{
    bool headers = false;
    bool footers = false;
    bool watermark = false;
    bool captionTextFormats = false;
};

// A typeface as the typeface panel offers it: a family and one of its styles ("Bold
// Italic"); an empty style keeps the weight and slant of the font it is applied to.
struct Typeface
{
    QString family;
    QString style;
};

// Routes a typeface chosen in the typeface panel to the fonts being edited. For each open
// popover, in the order headers, footers, watermark, caption text formats, the font of
// the stored name ("headersFont", "footersFont", "watermarkFont" of the document,
// "textFont" of the captions) is made at 12 points, takes the chosen typeface, and its
// name is stored under the same key; sizes have fields of their own and are not touched.
// With no popover open nothing changes. Widget-free; main thread only.
class FontRouting
{
public:
    explicit FontRouting(model::ModelRoot &model);

    // The keys whose font changed; the preview is refreshed when there is one.
    QStringList newFontSelected(const OpenFontPopovers &open, const Typeface &typeface);

    // The font a stored name stands for (a family, alias or PostScript name), at 12 points.
    static QFont fontForStoredName(const QString &name);
    // The font in the typeface's family and style, at the font's size.
    static QFont convertFont(const QFont &font, const Typeface &typeface);
    // The name a document stores for the font: the PostScript name of the face that
    // draws it (made of its family and style for a face without a name table), or
    // "Helvetica" when there is none.
    static QString storedNameOf(const QFont &font);

private:
    model::ModelRoot &m_model;
};

} // namespace vellora::app
