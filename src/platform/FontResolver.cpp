/*
 * Turns a font name from the settings into an installed family with weight, slant and width, by
 * querying fontconfig. A name is tried as a PostScript name, then as a family or alias, then in
 * other spellings or with its style part split off, and last replaced by the sans-serif family.
 * Because fontconfig answers unknown names with a default font, the file it gives for a made-up
 * name is fetched once and compared with later answers. The cache and that file are plain members
 * without a lock, so a resolver must not be shared between threads.
 */
#include "platform/FontResolver.h"

#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace vellora::platform {

namespace {

struct PatternDeleter
{
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter
{
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// The pointer leads into the array, so callers keep the UTF-8 bytes in a named variable for as
// long as it is used.
const FcChar8 *fc(const QByteArray &utf8)
{
    return reinterpret_cast<const FcChar8 *>(utf8.constData());
}

QString stringOf(FcPattern *p, const char *object, int index = 0)
{
    // The string belongs to the pattern and must not be freed; the returned copy may outlive it.
    FcChar8 *s = nullptr;
    if (FcPatternGetString(p, object, index, &s) != FcResultMatch || !s)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(s));
}

int intOf(FcPattern *p, const char *object, int fallback)
{
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// fontconfig's best match for a family name, after its substitutions (aliases).
Pattern matchFamily(const QString &family)
{
    Pattern pattern(FcPatternCreate());
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, fc(name));
    // FcFontMatch expects both substitutions to have been made: the first applies the configured
    // aliases, the second fills in properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

QString fileOf(const Pattern &p)
{
    return p ? stringOf(p.get(), FC_FILE) : QString();
}

// The file fontconfig answers with for a family nobody installs.
QString unknownFamilyFile()
{
    return fileOf(matchFamily(QStringLiteral("Vellora No Such Font 7f3a")));
}

// The installed family that answers for the name, or empty when fontconfig would only
// fall back to its default (the font in `fallbackFile`) for it.
QString installedFamilyFor(const QString &name, const QString &fallbackFile)
{
    if (name.trimmed().isEmpty())
        return {};
    Pattern match = matchFamily(name);
    if (!match)
        return {};
    const QString family = stringOf(match.get(), FC_FAMILY);
    // A font can carry several family names, and a request for one of them returns the first. This
    // test must precede the file comparison: otherwise asking by name for the very font that
    // serves as the default would be taken for a miss.
    for (int i = 0;; ++i) {
        const QString f = stringOf(match.get(), FC_FAMILY, i);
        if (f.isEmpty())
            break;
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    }
    // No family name matched, so this is an alias or the default. A different file means an alias,
    // such as "Helvetica" answered by Nimbus Sans; an alias that leads to the default's own file
    // counts as not installed.
    if (fileOf(match) == fallbackFile)
        return {};
    return family;
}

int cssWeight(int fcWeight)
{
    // Converts fontconfig's own scale, where bold is 200, to the OpenType one, where it is 700. A
    // result that is not positive becomes regular.
    const int w = FcWeightToOpenType(fcWeight);
    return w > 0 ? w : 400;
}

void readFaces(ResolvedFont &font)
{
    Pattern pattern(FcPatternCreate());
    const QByteArray name = font.family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, fc(name));
    FcObjectSet *objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr);
    // FcFontList applies no aliases, so the family must already be an installed one; an alias
    // would list no faces and leave both flags false.
    FontSet faces(FcFontList(nullptr, pattern.get(), objects));
    FcObjectSetDestroy(objects);
    if (!faces)
        return;
    for (int i = 0; i < faces->nfont; ++i) {
        // Semi-bold counts as a bold face, and a face without a weight counts as regular.
        if (intOf(faces->fonts[i], FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD)
            font.hasBoldFace = true;
        if (intOf(faces->fonts[i], FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN)
            font.hasItalicFace = true;
    }
}

// The installed face whose PostScript name is the name, if any.
bool fromPostScriptName(const QString &name, ResolvedFont &font)
{
    Pattern pattern(FcPatternCreate());
    const QByteArray ps = name.toUtf8();
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, fc(ps));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    // Listing returns just the faces that really have this name, where matching would offer a
    // substitute. The faces carry only the properties named in the object set, so a property read
    // below must be in it.
    FontSet faces(FcFontList(nullptr, pattern.get(), objects));
    FcObjectSetDestroy(objects);
    if (!faces || faces->nfont < 1)
        return false;
    FcPattern *face = faces->fonts[0];
    font.family = stringOf(face, FC_FAMILY);
    if (font.family.isEmpty())
        return false;
    font.weight = cssWeight(intOf(face, FC_WEIGHT, FC_WEIGHT_REGULAR));
    font.italic = intOf(face, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    font.condensed = intOf(face, FC_WIDTH, FC_WIDTH_NORMAL) < FC_WIDTH_NORMAL;
    return true;
}

// Weight, slant and width from the style part of a PostScript-style name
// ("Bold", "BoldItalic", "LightOblique", "BoldMT", "BdIta", "SemiboldCond").
void applyStyleSuffix(const QString &suffix, ResolvedFont &font)
{
    const QString s = suffix.toLower();
    struct WeightWord
    {
        const char *word;
        int weight;
    };
    // Longer words first, so "semibold" is not read as "bold".
    static constexpr WeightWord weights[] = {
        {"extralight", 200}, {"ultralight", 200}, {"thin", 100},      {"light", 300}, {"semibold", 600},
        {"demibold", 600},   {"extrabold", 800},  {"ultrabold", 800}, {"black", 900}, {"heavy", 900},
        {"bold", 700},       {"demi", 600},       {"medium", 500},    {"bd", 700},
    };
    // The first word found decides. "BdIta" passes the longer words, meets "bd" and gets 700, then
    // turns italic through its ending; a suffix with no weight word leaves the weight as it was.
    for (const WeightWord &w : weights) {
        if (s.contains(QLatin1String(w.word))) {
            font.weight = w.weight;
            break;
        }
    }
    // The short forms "it" and "ita" count only at the end, as they could turn up inside other
    // words.
    if (s.contains(QLatin1String("ital")) || s.contains(QLatin1String("obl")) || s.endsWith(QLatin1String("it"))
        || s.endsWith(QLatin1String("ita")))
        font.italic = true;
    if (s.contains(QLatin1String("cond")))
        font.condensed = true;
}

// "TimesNewRomanPSMT" → {"TimesNewRomanPSMT", "TimesNewRoman", "Times New Roman"}.
QStringList familyCandidates(const QString &name)
{
    QStringList out{name};
    QString bare = name;
    // "PSMT" has to come first: trying "MT" before it would leave "TimesNewRomanPS". One tail at
    // most is cut, and a name that is nothing but a tail stays whole.
    for (const char *tail : {"PSMT", "MT", "PS"}) {
        if (bare.endsWith(QLatin1String(tail)) && bare.size() > int(qstrlen(tail))) {
            bare.chop(int(qstrlen(tail)));
            break;
        }
    }
    if (bare != name)
        out << bare;
    QString spaced;
    for (int i = 0; i < bare.size(); ++i) {
        // A space goes only between a lower-case letter and a capital, so runs of capitals stay
        // together.
        if (i > 0 && bare[i].isUpper() && bare[i - 1].isLower())
            spaced += QLatin1Char(' ');
        spaced += bare[i];
    }
    if (!out.contains(spaced))
        out << spaced;
    return out;
}

QString firstInstalled(const QStringList &candidates, const QString &fallbackFile)
{
    for (const QString &c : candidates) {
        const QString family = installedFamilyFor(c, fallbackFile);
        if (!family.isEmpty())
            return family;
    }
    return {};
}

ResolvedFont resolveUncached(const QString &rawName, const QString &fallbackFile)
{
    ResolvedFont font;
    const QString name = rawName.trimmed();
    if (!name.isEmpty()) {
        // An installed face comes first because its weight, slant and width are read from the font
        // rather than guessed from the name.
        if (fromPostScriptName(name, font)) {
            readFaces(font);
            return font;
        }
        font.family = installedFamilyFor(name, fallbackFile);
        if (font.family.isEmpty()) {
            const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
            // "Helvetica-Bold" has its dash at 9 of 14 characters and splits into "Helvetica" and
            // "Bold". A dash at either end separates nothing, so such a name is tried whole. The
            // style is applied only once a family is found.
            if (dash > 0 && dash < name.size() - 1) {
                font.family = firstInstalled(familyCandidates(name.left(dash)), fallbackFile);
                if (!font.family.isEmpty())
                    applyStyleSuffix(name.mid(dash + 1), font);
            } else {
                font.family = firstInstalled(familyCandidates(name), fallbackFile);
            }
        }
    }
    if (font.family.isEmpty()) {
        font = ResolvedFont();
        font.family = FontResolver::fallbackFamily();
        font.fellBack = true;
    }
    readFaces(font);
    return font;
}

} // namespace

ResolvedFont FontResolver::resolve(const QString &settingsName)
{
    // The key is the name as given, before trimming. Fallback answers are cached as well, so an
    // unknown name is searched for once.
    auto it = m_cache.constFind(settingsName);
    if (it != m_cache.constEnd())
        return *it;
    // fontconfig's configuration does not change while we run: look this up once.
    if (!m_fallbackFileKnown) {
        m_fallbackFile = unknownFamilyFile();
        m_fallbackFileKnown = true;
    }
    ResolvedFont font = resolveUncached(settingsName, m_fallbackFile);
    m_cache.insert(settingsName, font);
    return font;
}

QString FontResolver::fallbackFamily()
{
    Pattern match = matchFamily(QStringLiteral("sans-serif"));
    const QString family = match ? stringOf(match.get(), FC_FAMILY) : QString();
    return family.isEmpty() ? QStringLiteral("Sans") : family;
}

} // namespace vellora::platform
