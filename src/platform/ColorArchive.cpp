#include "platform/ColorArchive.h"

#include "platform/IccProfile.h"
#include "platform/KeyedArchive.h"
#include "platform/TypedStreamReader.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QList>
#include <array>
#include <cmath>
#include <utility>

namespace vellora::platform {

using plist::Uid;
using plist::Value;

namespace {

// Colour archives are tiny; refuse anything that could not be one before parsing it.
constexpr qsizetype kMaxColorArchiveBytes = qsizetype(1) << 20;
// Named colours point to their fallback colour; a chain this long is not real.
constexpr int kMaxFallbackDepth = 4;

enum class Model { Rgb, White, Cmyk };

// Components in 0…1 as the colour spaces give them, alpha last and optional.
std::optional<QColor> colorFromComponents(Model model, const std::vector<double> &c)
{
    const std::size_t base = model == Model::Rgb ? 3 : model == Model::White ? 1 : 4;
    if (c.size() != base && c.size() != base + 1)
        return std::nullopt;
    std::vector<float> v;
    for (double x : c) {
        if (!std::isfinite(x))
            return std::nullopt;
        v.push_back(float(std::clamp(x, 0.0, 1.0)));
    }
    const float alpha = c.size() > base ? v.back() : 1.0f;
    switch (model) {
    case Model::Rgb:
        return QColor::fromRgbF(v[0], v[1], v[2], alpha);
    case Model::White:
        return QColor::fromRgbF(v[0], v[0], v[0], alpha);
    case Model::Cmyk:
        return QColor::fromCmykF(v[0], v[1], v[2], v[3], alpha).toRgb();
    }
    return std::nullopt;
}

// "r g b a" as the archives write it: ASCII numbers, maybe a trailing NUL.
std::optional<std::vector<double>> parseComponents(QByteArray text)
{
    while (text.endsWith('\0'))
        text.chop(1);
    const QList<QByteArray> parts = text.simplified().split(' ');
    if (parts.size() > 8)
        return std::nullopt;
    std::vector<double> out;
    for (const QByteArray &part : parts) {
        bool ok = false;
        out.push_back(part.toDouble(&ok));
        if (!ok)
            return std::nullopt;
    }
    return out;
}

std::optional<QColor> colorFromText(Model model, const Value *text)
{
    if (!text || !text->asData())
        return std::nullopt;
    const auto components = parseComponents(*text->asData());
    return components ? colorFromComponents(model, *components) : std::nullopt;
}

std::optional<qint64> integerIn(const plist::Dict &record, QStringView key)
{
    const Value *v = record.find(key);
    return v ? v->asInteger() : std::nullopt;
}

// The profile of a colour space record: inline data, or a reference to data or
// mutable data; empty when there is none.
QByteArray iccProfileIn(const KeyedArchiveReader &reader, const plist::Dict &space)
{
    const Value *icc = space.find(u"NSICC");
    if (!icc)
        return {};
    if (icc->asData())
        return *icc->asData();
    if (!icc->asUid())
        return {};
    const auto data = reader.decode(*icc->asUid(), {QStringLiteral("NSData")});
    return data && data.value().typeId() == QMetaType::QByteArray ? data.value().toByteArray() : QByteArray();
}

// NSComponents in the colour's own space: a standard space by number, Display P3, or
// the space of the record's ICC profile. Without a space (when `needsSpace`) nothing,
// so that the caller reads NSRGB instead.
std::optional<QColor> colorFromCustomSpace(const KeyedArchiveReader &reader, const plist::Dict &color, bool needsSpace)
{
    const Value *components = color.find(u"NSComponents");
    if (!components || !components->asData())
        return std::nullopt;
    const auto c = parseComponents(*components->asData());
    if (!c)
        return std::nullopt;
    const Value *spaceRef = color.find(u"NSCustomColorSpace");
    QString spaceClass;
    const plist::Dict *space = spaceRef && spaceRef->asUid() ? reader.record(*spaceRef->asUid(), &spaceClass) : nullptr;
    const bool isSpace = space && spaceClass == QLatin1String("NSColorSpace");
    const bool displayP3 = isSpace && integerIn(*space, u"NSSpaceID") == 12;
    const bool standard = isSpace && integerIn(*space, u"NSID").has_value();
    const QByteArray profile = isSpace && !displayP3 && !standard ? iccProfileIn(reader, *space) : QByteArray();
    if (needsSpace && !displayP3 && !standard && profile.isEmpty())
        return std::nullopt;
    // NSRGB holds the colour in calibrated RGB, not in the profile's space: the
    // components through the profile are the colour as it was chosen. A profile that
    // cannot be applied leaves the components as they are, close for a monitor's.
    if (!profile.isEmpty()) {
        if (auto converted = sRgbColorFromIccComponents(profile, *c))
            return converted;
    }
    const Model model = c->size() <= 2 ? Model::White : c->size() == 5 ? Model::Cmyk : Model::Rgb;
    auto color1 = colorFromComponents(model, *c);
    if (color1 && displayP3)
        color1 = QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(*color1).toRgb();
    return color1;
}

std::optional<QColor> keyedColor(const KeyedArchiveReader &reader, Uid uid, int depth)
{
    QString className;
    const plist::Dict *color = reader.record(uid, &className);
    if (!color || className != QLatin1String("NSColor") || depth > kMaxFallbackDepth)
        return std::nullopt;
    if (auto c = colorFromCustomSpace(reader, *color, true))
        return c;
    switch (integerIn(*color, u"NSColorSpace").value_or(0)) {
    case 1:
    case 2:
        return colorFromText(Model::Rgb, color->find(u"NSRGB"));
    case 3:
    case 4:
        return colorFromText(Model::White, color->find(u"NSWhite"));
    case 5:
        return colorFromText(Model::Cmyk, color->find(u"NSCMYK"));
    case 6: {
        const Value *fallback = color->find(u"NSColor");
        return fallback && fallback->asUid() ? keyedColor(reader, *fallback->asUid(), depth + 1) : std::nullopt;
    }
    case 10:
        return colorFromCustomSpace(reader, *color, false);
    default:
        return std::nullopt;
    }
}

std::optional<QColor> legacyColor(const typedstream::Object &color, int depth)
{
    if (color.className != "NSColor" || color.groups.size() < 2 || depth > kMaxFallbackDepth)
        return std::nullopt;
    const typedstream::Group &kind = color.groups[0];
    const typedstream::Group &body = color.groups[1];
    if (kind.types != "c")
        return std::nullopt;
    if (kind.values[0].integer == 6) {
        // A named colour: catalog name, colour name, then the colour to show.
        if (body.types != "@@@" || !body.values[2].object)
            return std::nullopt;
        return legacyColor(*body.values[2].object, depth + 1);
    }
    std::vector<double> c;
    for (const typedstream::Value &v : body.values) {
        if (v.kind != typedstream::Value::Kind::Real)
            return std::nullopt;
        c.push_back(v.real);
    }
    switch (kind.values[0].integer) {
    case 1:
    case 2:
        return body.types == "ffff" ? colorFromComponents(Model::Rgb, c) : std::nullopt;
    case 3:
    case 4:
        return body.types == "ff" ? colorFromComponents(Model::White, c) : std::nullopt;
    case 5:
        return body.types == "fffff" ? colorFromComponents(Model::Cmyk, c) : std::nullopt;
    default:
        return std::nullopt;
    }
}

QByteArray componentText(double v)
{
    return QByteArray::number(v, 'g', 10);
}

} // namespace

QByteArray archivedDataForObject(const QColor &color)
{
    if (!color.isValid())
        return {};
    // 16-bit channels read as double, so 2/3 is written "0.6666666667", not float noise.
    const QRgba64 c = color.toRgb().rgba64();
    QByteArray rgb = componentText(c.red() / 65535.0) + ' ' + componentText(c.green() / 65535.0) + ' '
                     + componentText(c.blue() / 65535.0);
    if (c.alpha() != 65535)
        rgb += ' ' + componentText(c.alpha() / 65535.0);
    rgb += '\0';

    plist::Dict record;
    record.insert(QStringLiteral("NSRGB"), Value::data(rgb));
    record.insert(QStringLiteral("NSColorSpace"), Value::integer(1)); // calibrated RGB
    record.insert(QStringLiteral("$class"), Value::uid(2));
    plist::Array objects{Value::string(QStringLiteral("$null")), Value::dict(std::move(record)),
                         classRecord({QStringLiteral("NSColor"), QStringLiteral("NSObject")})};
    auto bytes = writeKeyedArchive(std::move(objects));
    return bytes ? bytes.value() : QByteArray();
}

std::optional<QColor> colorFromArchivedDataSecure(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    plist::Limits limits;
    limits.maxBytes = kMaxColorArchiveBytes;
    const auto reader = KeyedArchiveReader::open(data, limits);
    if (!reader)
        return std::nullopt;
    return keyedColor(reader.value(), reader.value().root(), 0);
}

std::optional<QColor> colorFromArchivedData(const QByteArray &data)
{
    // The settings hold a handful of colours, read again for every page drawn, and each
    // read parses an archive: the last ones read are remembered, per thread.
    struct Read
    {
        QByteArray data;
        std::optional<QColor> color;
    };
    constexpr size_t kRemembered = 16;
    thread_local std::array<Read, kRemembered> remembered;
    thread_local size_t next = 0;
    if (data.isEmpty())
        return std::nullopt;
    for (const Read &read : remembered) {
        if (read.data == data)
            return read.color;
    }
    std::optional<QColor> color = colorFromArchivedDataSecure(data);
    if (!color) {
        const auto legacy = typedstream::readArchive(data);
        color = legacy ? legacyColor(*legacy->root, 0) : std::nullopt;
    }
    // The caller's bytes may be borrowed (QByteArray::fromRawData) and freed once it
    // returns: the entry keeps bytes of its own, shared when the caller's are owned.
    QByteArray kept = data;
    if (!kept.data_ptr().isMutable())
        kept = QByteArray(data.constData(), data.size());
    remembered[next] = {std::move(kept), color};
    next = (next + 1) % kRemembered;
    return color;
}

} // namespace vellora::platform
