/*
 * Prepares text, fonts and layouts for pango. The conversion to UTF-8 records a byte offset for
 * each UTF-16 index, so that positions in a QString can be matched with pango's byte positions.
 * The engine sets up one font map and one context in its constructor, and its layouts are created
 * from that context and so share its resolution and font options. Font descriptions are built from
 * names that the engine's resolver has resolved, with the size first brought into a usable range.
 */
#include "platform/TextEngine.h"

#include <cmath>
#include <pango/pangocairo.h>

namespace vellora::platform {

namespace {

constexpr double defaultFontSize = 12.0;
// Keeps size × PANGO_SCALE and the layout arithmetic well inside int.
constexpr double maxFontSize = 4000.0;

// Picks the shortest UTF-8 form for the code point: U+20AC falls in the three-byte branch and
// becomes E2 82 AC.
void appendCodePoint(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

// For "a", an emoji outside the BMP and "b" (four UTF-16 units) there are 6 bytes, and the offsets
// are 0, 1, 1, 5, 6.
Utf8Text toUtf8WithOffsets(const QString &text)
{
    Utf8Text out;
    const int n = int(text.size());
    out.offsets.resize(n + 1);
    // Three bytes per unit are enough: a unit outside a pair takes at most 3, and a pair takes 4
    // for its two units.
    out.bytes.reserve(qsizetype(n) * 3);
    for (int i = 0; i < n; ++i) {
        out.offsets[i] = int(out.bytes.size());
        const char16_t u = text.at(i).unicode();
        char32_t cp = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            cp = QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
            appendCodePoint(out.bytes, cp);
            ++i;
            out.offsets[i] = out.offsets[i - 1];
            continue;
        }
        if (QChar::isSurrogate(u) || u == 0)
            cp = 0xFFFD;
        appendCodePoint(out.bytes, cp);
    }
    out.offsets[n] = int(out.bytes.size());
    return out;
}

TextEngine::TextEngine()
{
    m_fontMap = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m_fontMap), 72.0);
    m_context = pango_font_map_create_context(m_fontMap);
    pango_cairo_context_set_resolution(m_context, 72.0);
    pango_context_set_round_glyph_positions(m_context, FALSE);

    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_context, options);
    // The context keeps its own copy of the options, so this one can go.
    cairo_font_options_destroy(options);
}

TextEngine::~TextEngine()
{
    g_object_unref(m_context);
    g_object_unref(m_fontMap);
}

TextEngine &TextEngine::forThisThread()
{
    thread_local TextEngine engine;
    return engine;
}

PangoFontDescription *TextEngine::newFontDescription(const QString &settingsFontName, double size)
{
    const ResolvedFont font = m_fonts.resolve(settingsFontName);
    // Infinity fails the first test and becomes 12, not the cap of 4000.
    if (!std::isfinite(size) || size <= 0)
        size = defaultFontSize;
    size = std::min(size, maxFontSize);

    PangoFontDescription *desc = pango_font_description_new();
    const QByteArray family = font.family.toUtf8();
    // Pango copies the name, so the local byte array need not outlive this method.
    pango_font_description_set_family(desc, family.constData());
    pango_font_description_set_weight(desc, PangoWeight(font.weight));
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(desc, font.condensed ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);
    // Points at the context's 72 dpi: one point is one unit of user space.
    pango_font_description_set_size(desc, int(std::lround(size * PANGO_SCALE)));
    return desc;
}

PangoLayout *TextEngine::newLayout()
{
    return pango_layout_new(m_context);
}

} // namespace vellora::platform
