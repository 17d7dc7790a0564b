#include "platform/BinaryPlist.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <QSet>
#include <cstring>
#include <limits>

namespace vellora::platform::plist {

Value Value::array(Array items)
{
    return Value(std::in_place_index<9>, std::make_shared<const Array>(std::move(items)));
}

Value Value::dict(Dict entries)
{
    return Value(std::in_place_index<10>, std::make_shared<const Dict>(std::move(entries)));
}

template <std::size_t I, typename V>
static auto optionalGet(const V &v) -> std::optional<std::variant_alternative_t<I, V>>
{
    if (auto p = std::get_if<I>(&v))
        return *p;
    return std::nullopt;
}

std::optional<bool> Value::asBool() const { return optionalGet<1>(m_v); }
std::optional<qint64> Value::asInteger() const { return optionalGet<2>(m_v); }
std::optional<float> Value::asFloat() const { return optionalGet<3>(m_v); }
std::optional<double> Value::asDouble() const { return optionalGet<4>(m_v); }
std::optional<Date> Value::asDate() const { return optionalGet<5>(m_v); }
std::optional<Uid> Value::asUid() const { return optionalGet<8>(m_v); }

const Array *Value::asArray() const
{
    auto p = std::get_if<9>(&m_v);
    return p ? p->get() : nullptr;
}

const Dict *Value::asDict() const
{
    auto p = std::get_if<10>(&m_v);
    return p ? p->get() : nullptr;
}

const Value *Dict::find(QStringView key) const
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return &values[i];
    return nullptr;
}

namespace {

using Code = ArchiveError::Code;
constexpr char kMagic[] = "bplist00";
constexpr quint64 kHeaderSize = 8;
constexpr quint64 kTrailerSize = 32;

quint64 readBigEndian(const uchar *p, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool isValidWidth(quint64 w) { return w == 1 || w == 2 || w == 4 || w == 8; }

class Reader
{
public:
    Reader(const QByteArray &bytes, const Limits &limits)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(quint64(bytes.size())),
          m_limits(limits)
    {
    }

    Result<Value> run()
    {
        Value top;
        if (!parseTrailer() || !object(m_top, 0, top))
            return m_error;
        return top;
    }

private:
    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    // Objects live between the header and the offset table.
    bool fits(quint64 pos, quint64 len) const { return pos <= m_tablePos && len <= m_tablePos - pos; }

    bool parseTrailer()
    {
        if (m_size > quint64(m_limits.maxBytes))
            return fail(Code::TooLarge, QStringLiteral("property list of %1 bytes is too large").arg(m_size));
        if (m_size < kHeaderSize + 1 + kTrailerSize || std::memcmp(m_data, kMagic, kHeaderSize) != 0)
            return fail(Code::Malformed, QStringLiteral("not a binary property list"));
        const uchar *t = m_data + m_size - kTrailerSize;
        m_offsetSize = t[6];
        m_refSize = t[7];
        m_count = readBigEndian(t + 8, 8);
        m_top = readBigEndian(t + 16, 8);
        m_tablePos = readBigEndian(t + 24, 8);
        if (!isValidWidth(m_offsetSize) || !isValidWidth(m_refSize))
            return fail(Code::Malformed, QStringLiteral("bad offset or reference size in trailer"));
        const quint64 tableEnd = m_size - kTrailerSize;
        if (m_count == 0 || m_top >= m_count || m_tablePos <= kHeaderSize || m_tablePos > tableEnd
            || m_count > (tableEnd - m_tablePos) / m_offsetSize)
            return fail(Code::Malformed, QStringLiteral("bad object count or offset table in trailer"));
        return true;
    }

    bool offsetOf(quint64 ref, quint64 &offset)
    {
        if (ref >= m_count)
            return fail(Code::Malformed, QStringLiteral("object reference %1 out of range").arg(ref));
        offset = readBigEndian(m_data + m_tablePos + ref * m_offsetSize, int(m_offsetSize));
        if (offset < kHeaderSize || offset >= m_tablePos)
            return fail(Code::Malformed, QStringLiteral("object offset %1 outside the file").arg(offset));
        return true;
    }

    // The count of a string, data or container: in the marker, or an integer after it.
    bool count(quint64 offset, quint64 &n, quint64 &start)
    {
        const uchar low = m_data[offset] & 0x0f;
        if (low != 0x0f) {
            n = low;
            start = offset + 1;
            return true;
        }
        if (!fits(offset + 1, 1) || (m_data[offset + 1] & 0xf0) != 0x10 || (m_data[offset + 1] & 0x0f) > 3)
            return fail(Code::Malformed, QStringLiteral("bad count at offset %1").arg(offset));
        const int width = 1 << (m_data[offset + 1] & 0x0f);
        if (!fits(offset + 2, quint64(width)))
            return fail(Code::Malformed, QStringLiteral("truncated count at offset %1").arg(offset));
        n = readBigEndian(m_data + offset + 2, width);
        start = offset + 2 + quint64(width);
        return true;
    }

    bool need(quint64 pos, quint64 len, quint64 offset)
    {
        return fits(pos, len) || fail(Code::Malformed, QStringLiteral("object at offset %1 runs past its end").arg(offset));
    }

    bool children(quint64 start, quint64 n, int depth, quint64 offset, std::vector<Value> &out)
    {
        if (n > (m_tablePos - std::min(start, m_tablePos)) / m_refSize)
            return fail(Code::Malformed, QStringLiteral("container at offset %1 runs past its end").arg(offset));
        out.reserve(out.size() + n);
        for (quint64 i = 0; i < n; ++i) {
            Value child;
            if (!object(readBigEndian(m_data + start + i * m_refSize, int(m_refSize)), depth + 1, child))
                return false;
            out.push_back(std::move(child));
        }
        return true;
    }

    static QString utf16(const uchar *p, quint64 units)
    {
        QString s;
        s.reserve(qsizetype(units));
        auto unit = [p](quint64 i) { return char16_t((p[2 * i] << 8) | p[2 * i + 1]); };
        for (quint64 i = 0; i < units; ++i) {
            const char16_t u = unit(i);
            if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
                s.append(QChar(u)).append(QChar(unit(++i)));
            } else if (QChar::isSurrogate(u)) {
                s.append(QChar::ReplacementCharacter); // a lone half of a pair is not text
            } else {
                s.append(QChar(u));
            }
        }
        return s;
    }

    bool object(quint64 ref, int depth, Value &out)
    {
        if (depth > m_limits.maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
        if (auto it = m_done.constFind(ref); it != m_done.constEnd()) {
            out = *it;
            return true;
        }
        if (m_open.contains(ref))
            return fail(Code::Cycle, QStringLiteral("object %1 contains itself").arg(ref));
        quint64 offset = 0;
        if (!offsetOf(ref, offset))
            return false;
        const uchar marker = m_data[offset];
        const uchar low = marker & 0x0f;
        const uchar *body = m_data + offset + 1;
        quint64 n = 0, start = 0;
        switch (marker >> 4) {
        case 0x0:
            if (marker != 0x08 && marker != 0x09)
                return fail(Code::Malformed, QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
            out = Value::boolean(marker == 0x09);
            break;
        case 0x1: {
            if (low > 4 || !need(offset + 1, quint64(1) << low, offset))
                return fail(Code::Malformed, QStringLiteral("bad integer at offset %1").arg(offset));
            // 16-byte integers keep their value in the low 8 bytes; 8-byte ones are signed.
            const quint64 v = low == 4 ? readBigEndian(body + 8, 8) : readBigEndian(body, 1 << low);
            out = Value::integer(qint64(v));
            break;
        }
        case 0x2:
            if ((low != 2 && low != 3) || !need(offset + 1, quint64(1) << low, offset))
                return fail(Code::Malformed, QStringLiteral("bad real at offset %1").arg(offset));
            if (low == 2) {
                const quint32 bits = quint32(readBigEndian(body, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                out = Value::real32(f);
            } else {
                const quint64 bits = readBigEndian(body, 8);
                double d;
                std::memcpy(&d, &bits, 8);
                out = Value::real64(d);
            }
            break;
        case 0x3: {
            if (marker != 0x33 || !need(offset + 1, 8, offset))
                return fail(Code::Malformed, QStringLiteral("bad date at offset %1").arg(offset));
            const quint64 bits = readBigEndian(body, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            out = Value::date(d);
            break;
        }
        case 0x4:
            if (!count(offset, n, start) || !need(start, n, offset))
                return false;
            out = Value::data(QByteArray(reinterpret_cast<const char *>(m_data + start), qsizetype(n)));
            break;
        case 0x5:
            if (!count(offset, n, start) || !need(start, n, offset))
                return false;
            for (quint64 i = 0; i < n; ++i)
                if (m_data[start + i] >= 0x80)
                    return fail(Code::Malformed, QStringLiteral("non-ASCII byte in ASCII string at offset %1").arg(offset));
            out = Value::string(QString::fromLatin1(reinterpret_cast<const char *>(m_data + start), qsizetype(n)));
            break;
        case 0x6:
            if (!count(offset, n, start) || n > m_tablePos / 2 || !need(start, 2 * n, offset))
                return fail(Code::Malformed, QStringLiteral("bad UTF-16 string at offset %1").arg(offset));
            out = Value::string(utf16(m_data + start, n));
            break;
        case 0x8: {
            const quint64 width = quint64(low) + 1;
            if (!isValidWidth(width) || !need(offset + 1, width, offset))
                return fail(Code::Malformed, QStringLiteral("bad UID at offset %1").arg(offset));
            const quint64 v = readBigEndian(body, int(width));
            if (v > std::numeric_limits<quint32>::max())
                return fail(Code::Malformed, QStringLiteral("UID at offset %1 out of range").arg(offset));
            out = Value::uid(quint32(v));
            break;
        }
        case 0xA: {
            Array items;
            m_open.insert(ref);
            if (!count(offset, n, start) || !children(start, n, depth, offset, items))
                return false;
            m_open.remove(ref);
            out = Value::array(std::move(items));
            break;
        }
        case 0xD: {
            std::vector<Value> both;
            m_open.insert(ref);
            if (!count(offset, n, start) || n > std::numeric_limits<quint64>::max() / 2
                || !children(start, 2 * n, depth, offset, both))
                return false;
            m_open.remove(ref);
            Dict d;
            d.keys.reserve(n);
            for (quint64 i = 0; i < n; ++i) {
                if (!both[i].asString())
                    return fail(Code::Malformed, QStringLiteral("dictionary key that is not a string at offset %1").arg(offset));
                d.keys.push_back(*both[i].asString());
            }
            d.values.assign(std::make_move_iterator(both.begin() + qsizetype(n)), std::make_move_iterator(both.end()));
            out = Value::dict(std::move(d));
            break;
        }
        default:
            return fail(Code::Malformed, QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        }
        m_done.insert(ref, out);
        return true;
    }

    const uchar *m_data;
    quint64 m_size;
    Limits m_limits;
    quint64 m_offsetSize = 0, m_refSize = 0, m_count = 0, m_top = 0, m_tablePos = 0;
    QHash<quint64, Value> m_done;
    QSet<quint64> m_open;
    ArchiveError m_error;
};

int widthFor(quint64 v)
{
    return v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffULL ? 4 : 8;
}

void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Non-negative values up to 2^32-1 take 1, 2 or 4 bytes; everything else 8 signed bytes.
void appendInteger(QByteArray &out, qint64 v)
{
    const int width = v < 0 ? 8 : widthFor(quint64(v));
    out.append(char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3)));
    appendBigEndian(out, quint64(v), width);
}

void appendMarker(QByteArray &out, uchar type, quint64 n)
{
    if (n < 15) {
        out.append(char((type << 4) | n));
    } else {
        out.append(char((type << 4) | 0x0f));
        appendInteger(out, qint64(n));
    }
}

class Writer
{
public:
    explicit Writer(const Limits &limits) : m_limits(limits) {}

    Result<QByteArray> run(const Value &top)
    {
        quint64 ref = 0;
        if (!flatten(top, 0, ref))
            return m_error;
        const int refSize = widthFor(m_objects.size());
        QByteArray out(kMagic, kHeaderSize);
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object &o : m_objects) {
            offsets.push_back(quint64(out.size()));
            out.append(o.bytes);
            for (quint64 r : o.refs)
                appendBigEndian(out, r, refSize);
        }
        const quint64 tablePos = quint64(out.size());
        const int offsetSize = widthFor(tablePos);
        for (quint64 o : offsets)
            appendBigEndian(out, o, offsetSize);
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendBigEndian(out, m_objects.size(), 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tablePos, 8);
        return out;
    }

private:
    // A scalar's whole encoding, or a container's marker followed by its references.
    struct Object
    {
        QByteArray bytes;
        std::vector<quint64> refs;
    };

    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    bool scalar(const Value &v, quint64 &ref)
    {
        QByteArray b;
        switch (v.kind()) {
        case Value::Kind::Bool:
            b.append(char(*v.asBool() ? 0x09 : 0x08));
            break;
        case Value::Kind::Integer:
            appendInteger(b, *v.asInteger());
            break;
        case Value::Kind::Float: {
            quint32 bits;
            const float f = *v.asFloat();
            std::memcpy(&bits, &f, 4);
            b.append(char(0x22));
            appendBigEndian(b, bits, 4);
            break;
        }
        case Value::Kind::Double:
        case Value::Kind::Date: {
            quint64 bits;
            const double d = v.kind() == Value::Kind::Date ? v.asDate()->seconds : *v.asDouble();
            std::memcpy(&bits, &d, 8);
            b.append(char(v.kind() == Value::Kind::Date ? 0x33 : 0x23));
            appendBigEndian(b, bits, 8);
            break;
        }
        case Value::Kind::Data:
            appendMarker(b, 0x4, quint64(v.asData()->size()));
            b.append(*v.asData());
            break;
        case Value::Kind::String: {
            const QString &s = *v.asString();
            const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
            appendMarker(b, ascii ? 0x5 : 0x6, quint64(s.size()));
            for (QChar c : s) {
                if (ascii)
                    b.append(char(c.unicode()));
                else
                    appendBigEndian(b, c.unicode(), 2);
            }
            break;
        }
        case Value::Kind::Uid: {
            const quint32 u = v.asUid()->value;
            const int width = widthFor(u);
            b.append(char(0x80 | (width - 1)));
            appendBigEndian(b, u, width);
            break;
        }
        default:
            return fail(Code::Unsupported, QStringLiteral("a null value cannot be written"));
        }
        auto [it, added] = m_scalars.try_emplace(b, m_objects.size());
        if (added)
            m_objects.push_back({b, {}});
        ref = it->second;
        return true;
    }

    bool flatten(const Value &v, int depth, quint64 &ref)
    {
        if (depth > m_limits.maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
        const Array *array = v.asArray();
        const Dict *dict = v.asDict();
        if (!array && !dict)
            return scalar(v, ref);
        // A container read from a file may be referenced from many places: write it once.
        const void *identity = array ? static_cast<const void *>(array) : dict;
        if (auto it = m_containers.find(identity); it != m_containers.end()) {
            ref = it->second;
            return true;
        }
        ref = m_objects.size();
        m_containers.emplace(identity, ref);
        m_objects.emplace_back();
        std::vector<quint64> refs;
        auto add = [&](const Value &child) {
            quint64 r = 0;
            if (!flatten(child, depth + 1, r))
                return false;
            refs.push_back(r);
            return true;
        };
        if (array) {
            for (const Value &item : *array)
                if (!add(item))
                    return false;
        } else {
            if (dict->keys.size() != dict->values.size())
                return fail(Code::Unsupported, QStringLiteral("dictionary with unequal keys and values"));
            for (const QString &key : dict->keys)
                if (!add(Value::string(key)))
                    return false;
            for (const Value &value : dict->values)
                if (!add(value))
                    return false;
        }
        Object &o = m_objects[ref];
        appendMarker(o.bytes, array ? 0xA : 0xD, array ? array->size() : dict->keys.size());
        o.refs = std::move(refs);
        return true;
    }

    Limits m_limits;
    std::vector<Object> m_objects;
    std::map<QByteArray, quint64> m_scalars;
    std::map<const void *, quint64> m_containers;
    ArchiveError m_error;
};

} // namespace

Result<Value> readBinaryPlist(const QByteArray &bytes, const Limits &limits)
{
    return Reader(bytes, limits).run();
}

Result<QByteArray> writeBinaryPlist(const Value &top, const Limits &limits)
{
    return Writer(limits).run(top);
}

} // namespace vellora::platform::plist
