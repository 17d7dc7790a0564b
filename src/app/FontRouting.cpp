#include "app/FontRouting.h"

#include "model/ModelRoot.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "platform/FontResolver.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QtEndian>
#include <algorithm>

namespace vellora::app {

namespace {

constexpr qreal kFontPanelSize = 12;

quint16 bigEndian16(const QByteArray &table, qsizetype at)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(table.constData()) + at);
}

// Name 6 (the PostScript name) of an OpenType 'name' table, preferring the Windows
// Unicode record to the Macintosh Roman one; empty when the table has neither.
QString postScriptName(const QByteArray &table)
{
    if (table.size() < 6)
        return {};
    const quint16 count = bigEndian16(table, 2);
    const quint16 storage = bigEndian16(table, 4);
    QString macName;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > table.size())
            break;
        const quint16 platform = bigEndian16(table, record);
        const quint16 encoding = bigEndian16(table, record + 2);
        const quint16 nameId = bigEndian16(table, record + 6);
        const quint16 length = bigEndian16(table, record + 8);
        const qsizetype offset = qsizetype(storage) + bigEndian16(table, record + 10);
        if (nameId != 6 || offset + length > table.size())
            continue;
        const char *bytes = table.constData() + offset;
        if (platform == 3 && (encoding == 1 || encoding == 0)) {
            QString name;
            for (quint16 k = 0; k + 1 < length; k += 2)
                name += QChar(bigEndian16(table, offset + k));
            if (!name.isEmpty())
                return name;
        } else if (platform == 1 && encoding == 0 && macName.isEmpty()) {
            macName = QString::fromLatin1(bytes, length);
        }
    }
    return macName;
}

// A PostScript-style name made of the family (without the foundry some families are
// listed with) and the style, for faces without a name table, such as Type 1 fonts;
// the text drawing resolves it as it resolves "Helvetica-Bold".
QString composedPostScriptName(const QFont &font)
{
    const QFontInfo info(font);
    QString family = info.family();
    if (const qsizetype foundry = family.indexOf(QLatin1String(" [")); foundry > 0)
        family.truncate(foundry);
    family.remove(QLatin1Char(' '));
    if (family.isEmpty())
        return {};
    QString style = QFontDatabase::styleString(info);
    style.remove(QLatin1Char(' '));
    return style.isEmpty() ? family : family + QLatin1Char('-') + style;
}

} // namespace

FontRouting::FontRouting(model::ModelRoot &model) : m_model(model) {}

QStringList FontRouting::newFontSelected(const OpenFontPopovers &open, const Typeface &typeface)
{
    namespace d = model::keys::document;
    namespace c = model::keys::captions;
    model::Document &document = m_model.document();
    model::Captions &captions = m_model.captions();
    struct Route
    {
        bool open;
        const QString &key;
        bool captions;
    };
    // Each route applies on its own: several popovers may be open at once.
    const Route routes[] = {
        {open.headers, d::headersFont, false},
        {open.footers, d::footersFont, false},
        {open.watermark, d::watermarkFont, false},
        {open.captionTextFormats, c::textFont, true},
    };
    QStringList changed;
    for (const Route &route : routes) {
        if (!route.open)
            continue;
        const QString stored =
            (route.captions ? captions.getGlobal(route.key) : document.getGlobal(route.key)).toString();
        const QString name = storedNameOf(convertFont(fontForStoredName(stored), typeface));
        const model::SetResult result =
            route.captions ? captions.setGlobal(name, route.key) : document.setGlobal(name, route.key);
        if (result.changed())
            changed << route.key;
    }
    if (!changed.isEmpty())
        m_model.output().updatePreviewNow();
    return changed;
}

QFont FontRouting::fontForStoredName(const QString &name)
{
    // One resolver per thread, as it caches what fontconfig answered.
    thread_local platform::FontResolver resolver;
    const platform::ResolvedFont resolved = resolver.resolve(name);
    QFont font(resolved.family);
    font.setPointSizeF(kFontPanelSize);
    font.setWeight(QFont::Weight(std::clamp(resolved.weight, 1, 1000)));
    font.setItalic(resolved.italic);
    if (resolved.condensed)
        font.setStretch(QFont::Condensed);
    return font;
}

QFont FontRouting::convertFont(const QFont &font, const Typeface &typeface)
{
    if (typeface.family.isEmpty())
        return font;
    if (!typeface.style.isEmpty() && QFontDatabase::styles(typeface.family).contains(typeface.style)) {
        QFont converted = QFontDatabase::font(typeface.family, typeface.style, qRound(font.pointSizeF()));
        converted.setPointSizeF(font.pointSizeF());
        return converted;
    }
    // A family alone keeps the weight and slant the font had.
    QFont converted = font;
    converted.setFamily(typeface.family);
    converted.setStyleName(QString());
    return converted;
}

QString FontRouting::storedNameOf(const QFont &font)
{
    QString name = postScriptName(QRawFont::fromFont(font).fontTable("name"));
    if (name.isEmpty())
        name = composedPostScriptName(font);
    return name.isEmpty() ? QStringLiteral("Helvetica") : name;
}

} // namespace vellora::app
