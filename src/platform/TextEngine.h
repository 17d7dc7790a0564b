#pragma once

#include "platform/FontResolver.h"

#include <QByteArray>
#include <QString>
#include <QVector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace vellora::platform {

// Text in pango's terms: UTF-8 bytes, and for every UTF-16 index of the QString it came
// from (and its length) the byte offset where that index starts. A low surrogate maps
// to the start of its pair; lone surrogates and NUL become U+FFFD, so pango always
// gets valid text.
struct Utf8Text
{
    QByteArray bytes;
    QVector<int> offsets; // size = QString length + 1
};
Utf8Text toUtf8WithOffsets(const QString &text);

// Owns a pango font map and context for drawing on point surfaces: 72 dpi, no hinting
// of metrics or outlines and unrounded glyph positions, so that a line measures the
// same in the preview, in a PDF file and in an image of the page.
//
// Thread contract: pango objects are never shared between threads. A TextEngine
// belongs to the thread that made it; use forThisThread(), or own one per render.
// The layouts it makes belong to that thread too.
class TextEngine
{
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine &) = delete;
    TextEngine &operator=(const TextEngine &) = delete;

    // The engine of the calling thread, made on first use and dropped when the
    // thread ends.
    static TextEngine &forThisThread();

    // A new font description (free it with pango_font_description_free) for a font
    // name as the settings store it and a size in points. A size that is not above 0
    // (or not a number) reads as 12; very large sizes are capped.
    PangoFontDescription *newFontDescription(const QString &settingsFontName, double size);
    // The resolved font of a settings font name (cached).
    ResolvedFont resolveFont(const QString &settingsFontName) { return m_fonts.resolve(settingsFontName); }

    // A new layout (g_object_unref it) in user-space points; not tied to a surface,
    // so its measures do not depend on where it is drawn.
    PangoLayout *newLayout();

    PangoContext *context() const { return m_context; }

private:
    PangoFontMap *m_fontMap = nullptr;
    PangoContext *m_context = nullptr;
    FontResolver m_fonts;
};

} // namespace vellora::platform
