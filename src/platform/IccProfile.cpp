/*
 * Reads the name of an ICC profile from its raw bytes and converts colours from a profile's space
 * to sRGB. The name is found by walking the tag table to the first description tag and decoding it
 * by its type, with offsets and lengths checked against the data before bytes are used. Colour
 * conversion shares none of that parsing: it leaves the profile to QColorSpace and only checks and
 * clamps the numbers going in and out.
 */
#include "platform/IccProfile.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace vellora::platform {

namespace {

constexpr qsizetype headerSize = 128;
constexpr quint32 maxTagCount = 1024;
// A description is a short name; anything longer is cut.
constexpr qsizetype maxDescriptionLength = 1024;

// A bounds-checked view of the profile bytes.
class Bytes
{
public:
    explicit Bytes(const QByteArray &data) : m_data(data) {}
    qsizetype size() const { return m_data.size(); }
    bool has(qint64 offset, qint64 length) const
    {
        // The length is compared with what remains after the offset, so no sum of the two can
        // overflow.
        return offset >= 0 && length >= 0 && offset <= m_data.size() && length <= m_data.size() - offset;
    }
    quint32 u32(qint64 offset) const
    {
        // Out of range reads as 0, which callers cannot tell from a stored zero.
        return has(offset, 4) ? qFromBigEndian<quint32>(m_data.constData() + offset) : 0;
    }
    QByteArray sig(qint64 offset) const { return has(offset, 4) ? m_data.mid(offset, 4) : QByteArray(); }
    // Unchecked: call has() for the whole range first.
    const char *at(qint64 offset) const { return m_data.constData() + offset; }

private:
    // A reference, not a copy, so the array must outlive the view.
    const QByteArray &m_data;
};

// ICC v2 'desc' (textDescriptionType) and the plain 'text' type: ASCII.
QString asciiText(const Bytes &b, qint64 start, qint64 length, qint64 textOffset, qint64 count)
{
    if (textOffset > length)
        return {};
    // The stored count may exceed the tag: with a length of 100, text at 12 and a count of 200, 88
    // bytes are taken.
    count = std::min({count, length - textOffset, qint64(maxDescriptionLength)});
    if (count <= 0 || !b.has(start + textOffset, count))
        return {};
    QByteArray text(b.at(start + textOffset), count);
    if (const auto nul = text.indexOf('\0'); nul >= 0)
        text.truncate(nul);
    return QString::fromLatin1(text);
}

// ICC v4 'mluc': UTF-16BE records by language; English (US) first, then any English, then the first.
QString localizedText(const Bytes &b, qint64 start, qint64 length)
{
    const quint32 records = b.u32(start + 8);
    const quint32 recordSize = b.u32(start + 12);
    if (records == 0 || recordSize < 12 || records > maxTagCount)
        return {};
    qint64 chosen = -1;
    // One worse than the lowest rank, so the first record is always taken. Only a strictly better
    // rank replaces it: French, British and American records rank 2, 1 and 0, and the last wins.
    int chosenRank = 3;
    for (quint32 i = 0; i < records; ++i) {
        const qint64 record = 16 + qint64(i) * recordSize;
        // A table cut short ends the search but keeps the best record found so far.
        if (record + 12 > length || !b.has(start + record, 12))
            break;
        const QByteArray language = QByteArray(b.at(start + record), 2);
        const QByteArray country = QByteArray(b.at(start + record + 2), 2);
        const int rank = language == "en" ? (country == "US" ? 0 : 1) : 2;
        if (rank < chosenRank) {
            chosenRank = rank;
            chosen = record;
        }
    }
    if (chosen < 0)
        return {};
    qint64 bytes = b.u32(start + chosen + 4);
    const qint64 offset = b.u32(start + chosen + 8);
    if (offset > length)
        return {};
    // The length is in bytes, two to a UTF-16 unit, hence the doubled limit. Clearing the lowest
    // bit drops half a unit: 37 bytes become 36, or 18 units.
    bytes = std::min({bytes, length - offset, qint64(maxDescriptionLength) * 2}) & ~qint64(1);
    if (bytes <= 0 || !b.has(start + offset, bytes))
        return {};
    QString text(bytes / 2, Qt::Uninitialized);
    for (qint64 k = 0; k < bytes / 2; ++k)
        text[k] = QChar(qFromBigEndian<quint16>(b.at(start + offset + 2 * k)));
    if (const auto nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    return text;
}

} // namespace

QString iccProfileDescription(const QByteArray &profile)
{
    const Bytes b(profile);
    if (b.size() < headerSize + 4 || b.sig(36) != "acsp")
        return {};
    const quint32 tagCount = b.u32(headerSize);
    if (tagCount > maxTagCount)
        return {};
    for (quint32 i = 0; i < tagCount; ++i) {
        // Entries of 12 bytes follow the header and the 4-byte count, so entry 2 starts at 128 + 4
        // + 24 = 156. The 64-bit type keeps sums with 32-bit file values from wrapping.
        const qint64 entry = headerSize + 4 + qint64(i) * 12;
        if (!b.has(entry, 12))
            return {};
        if (b.sig(entry) != "desc")
            continue;
        const qint64 start = b.u32(entry + 4);
        const qint64 length = b.u32(entry + 8);
        // A tag cut off by the end of the data is no description.
        if (length < 12 || !b.has(start, length))
            return {};
        // The tag's name and its data type are separate signatures, and "desc" can be either. An
        // unknown type leaves the text empty, and later tags are not tried.
        const QByteArray type = b.sig(start);
        QString text;
        if (type == "desc")
            text = asciiText(b, start, length, 12, b.u32(start + 8));
        else if (type == "text")
            text = asciiText(b, start, length, 8, length - 8);
        else if (type == "mluc")
            text = localizedText(b, start, length);
        return text.trimmed();
    }
    return {};
}

std::optional<QColor> sRgbColorFromIccComponents(const QByteArray &profile, const std::vector<double> &components)
{
    if (components.size() != 3 && components.size() != 4)
        return std::nullopt;
    // Alpha stays 1 when only three components are given; a fourth is always read as alpha.
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < components.size(); ++i) {
        // Clamping would let NaN through, so it has to be refused beforehand.
        if (!std::isfinite(components[i]))
            return std::nullopt;
        c[i] = float(std::clamp(components[i], 0.0, 1.0));
    }
    const QColorSpace space = QColorSpace::fromIccProfile(profile);
    if (!space.isValid())
        return std::nullopt;
    const QColor mapped = space.transformationToColorSpace(QColorSpace::SRgb).map(QColor::fromRgbF(c[0], c[1], c[2]));
    // A colour outside sRGB's gamut comes back extended; keep it within sRGB.
    const auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    // Alpha bypasses the profile and is put back unchanged.
    return QColor::fromRgbF(unit(mapped.redF()), unit(mapped.greenF()), unit(mapped.blueF()), c[3]);
}

} // namespace vellora::platform
