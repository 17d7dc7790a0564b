/*
 * Reads and writes binary property lists. For reading, Impl checks the trailer, then turns object
 * references into Values by way of the offset table, recursing through containers with bounds on
 * depth, size and value count. The per-object state table catches cycles and lets repeated objects
 * share one Value. For writing, ValueLayout walks a Value tree and hands it to BinaryPlistBuilder,
 * which stores equal scalars once, numbers the objects and lays out the bytes in write(). The top
 * object has to be placed first, because the written trailer names object 0 as the top.
 */
#include "platform/BinaryPlist.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace vellora::platform::plist {

// The contents sit behind a shared pointer to const, so their address can serve as the container's
// identity when ValueLayout writes the tree.
Value Value::array(Array items)
{
    return Value(std::in_place_index<9>, std::make_shared<const Array>(std::move(items)));
}

Value Value::dict(Dict entries)
{
    return Value(std::in_place_index<10>, std::make_shared<const Dict>(std::move(entries)));
}

// Searches in order, so the first of two equal keys wins. The pointer refers into this dictionary
// and lasts no longer than its values do.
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
constexpr quint64 kRecordFrameValues = 64;

// Takes the most significant byte first: 01 2C with width 2 gives 1 × 256 + 44 = 300. The caller
// has to check that width bytes are there and that width is at most 8.
quint64 readBigEndian(const uchar *p, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Refusing 0 here also keeps the divisions by the offset and reference sizes valid.
bool isValidWidth(quint64 w)
{
    return w == 1 || w == 2 || w == 4 || w == 8;
}

} // namespace

// The parsing state behind a reader. open() must succeed before anything else is called, since the
// other methods rely on the trailer's fields and on a state entry for each object.
class BinaryPlistReader::Impl
{
public:
    // keepAll: keep every string, data and container on its first read, so that a whole
    // tree shares what the file shares; otherwise only what is read a second time is kept.
    Impl(const QByteArray &bytes, const Limits &limits, bool keepAll)
        : m_bytes(bytes)
        , m_data(reinterpret_cast<const uchar *>(m_bytes.constData()))
        , m_size(quint64(m_bytes.size()))
        , m_limits(limits)
        , m_keepAll(keepAll)
    {
    }

    bool open()
    {
        if (!parseTrailer())
            return false;
        // parseTrailer has already tied the count to the room in the offset table, so this table
        // cannot grow larger than the input itself.
        m_state.assign(m_count, Fresh);
        return true;
    }

    Result<Value> read(quint64 ref)
    {
        Value out;
        // The value limit applies to one read at a time, while the object states and kept values
        // carry over to the next.
        m_values = 0;
        if (!object(ref, 0, out))
            return m_error;
        return out;
    }

    // Gives only the place and number of the references; no element is read, so a large array can
    // be walked one object at a time through refAt.
    Result<BinaryPlistReader::ArrayReferences> arrayReferences(quint64 ref)
    {
        BinaryPlistReader::ArrayReferences array;
        if (!container(ref, 0xA, array.start, array.count))
            return m_error;
        return array;
    }

    // Reads the keys but leaves the values as references for the caller to read when wanted.
    // Entries stay in file order, and equal keys are not merged.
    Result<std::vector<std::pair<QString, quint64>>> dictionaryEntries(quint64 ref)
    {
        quint64 start = 0, n = 0;
        if (!container(ref, 0xD, start, n))
            return m_error;
        std::vector<std::pair<QString, quint64>> entries;
        // Bounded by the input, as container() has checked that the references for n entries lie
        // within the file.
        entries.reserve(n);
        m_values = 0;
        for (quint64 i = 0; i < n; ++i) {
            Value key;
            if (!object(refAt(start, i), 1, key))
                return m_error;
            if (!key.asString())
                return ArchiveError{Code::Malformed, QStringLiteral("dictionary key that is not a string")};
            entries.emplace_back(*key.asString(), refAt(start, n + i));
        }
        return entries;
    }

    quint64 m_top = 0, m_count = 0;
    ArchiveError m_error;

private:
    // What is known of each object: the table is one byte per object, and only kept
    // objects have an entry in m_kept.
    enum State : quint8 { Fresh, Open, Seen, Kept };

    // Returns false so that a check can record its error and leave in one statement. A later call
    // replaces the earlier error, which is how integerAt puts its own message over that of need().
    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    // Objects live between the header and the offset table.
    bool fits(quint64 pos, quint64 len) const { return pos <= m_tablePos && len <= m_tablePos - pos; }

    // Checks the fields on which later reads depend. After it succeeds, an offset-table entry for
    // a reference below m_count lies inside the input.
    bool parseTrailer()
    {
        if (m_size > quint64(m_limits.maxBytes))
            return fail(Code::TooLarge, QStringLiteral("property list of %1 bytes is too large").arg(m_size));
        // The smallest accepted input has 8 + 1 + 32 = 41 bytes. The size is tested first, so that
        // neither the comparison nor the trailer pointer below goes outside the data.
        if (m_size < kHeaderSize + 1 + kTrailerSize || std::memcmp(m_data, kMagic, kHeaderSize) != 0)
            return fail(Code::Malformed, QStringLiteral("not a binary property list"));
        // Bytes 6 and 7 of the trailer hold the two widths; the object count, the top object and
        // the table position follow as 8-byte numbers at 8, 16 and 24.
        const uchar *t = m_data + m_size - kTrailerSize;
        m_offsetSize = t[6];
        m_refSize = t[7];
        m_count = readBigEndian(t + 8, 8);
        m_top = readBigEndian(t + 16, 8);
        m_tablePos = readBigEndian(t + 24, 8);
        if (!isValidWidth(m_offsetSize) || !isValidWidth(m_refSize))
            return fail(Code::Malformed, QStringLiteral("bad offset or reference size in trailer"));
        const quint64 tableEnd = m_size - kTrailerSize;
        // Dividing the room avoids a product that could wrap: 300 bytes of table with 2-byte
        // offsets allow at most 150 objects. A table position above 8 leaves at least one byte for
        // objects.
        if (m_count == 0 || m_top >= m_count || m_tablePos <= kHeaderSize || m_tablePos > tableEnd
            || m_count > (tableEnd - m_tablePos) / m_offsetSize)
            return fail(Code::Malformed, QStringLiteral("bad object count or offset table in trailer"));
        return true;
    }

    // Success means that the offset points at a byte between header and table, so callers may read
    // the marker there without another check.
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
        // A low nibble below 15 is the count itself: A3 means 3 elements starting one byte on.
        // With 15 an integer follows: 5F 10 14 means 20 characters starting three bytes on.
        const uchar low = m_data[offset] & 0x0f;
        if (low != 0x0f) {
            n = low;
            start = offset + 1;
            return true;
        }
        // The integer's low nibble is the power of two of its width, so 0 to 3 stand for 1, 2, 4
        // and 8 bytes.
        if (!fits(offset + 1, 1) || (m_data[offset + 1] & 0xf0) != 0x10 || (m_data[offset + 1] & 0x0f) > 3)
            return fail(Code::Malformed, QStringLiteral("bad count at offset %1").arg(offset));
        const int width = 1 << (m_data[offset + 1] & 0x0f);
        if (!fits(offset + 2, quint64(width)))
            return fail(Code::Malformed, QStringLiteral("truncated count at offset %1").arg(offset));
        n = readBigEndian(m_data + offset + 2, width);
        start = offset + 2 + quint64(width);
        return true;
    }

    // Same test as fits(), but records an error that names the object's offset.
    bool need(quint64 pos, quint64 len, quint64 offset)
    {
        return fits(pos, len)
               || fail(Code::Malformed, QStringLiteral("object at offset %1 runs past its end").arg(offset));
    }

    bool fitsRefs(quint64 start, quint64 n, quint64 offset)
    {
        // Compares counts instead of byte lengths, so a huge n cannot wrap: 10 bytes left with
        // 2-byte references hold 5. The min keeps the subtraction from going below zero.
        return n <= (m_tablePos - std::min(start, m_tablePos)) / m_refSize
               || fail(Code::Malformed, QStringLiteral("container at offset %1 runs past its end").arg(offset));
    }

    // Bounds the values one read makes before their room is taken, shared ones each time.
    // A single object read on its own (an archive's record) may add its own keys and
    // references to the values it stands for.
    bool addValues(quint64 n)
    {
        const quint64 limit = quint64(std::max<qint64>(m_limits.maxValues, 0)) + (m_keepAll ? 0 : kRecordFrameValues);
        // m_values grows only after this test and so stays within the limit, which keeps the
        // subtraction from wrapping.
        if (n > limit - m_values)
            return fail(Code::TooLarge, QStringLiteral("more than %1 values").arg(m_limits.maxValues));
        m_values += n;
        return true;
    }

    // An array (type 0xA) or dictionary (0xD) whose references lie within the file.
    bool container(quint64 ref, int type, quint64 &start, quint64 &n)
    {
        quint64 offset = 0;
        if (!offsetOf(ref, offset))
            return false;
        if ((m_data[offset] >> 4) != type)
            return fail(Code::WrongKind, QStringLiteral("object %1 is no %2")
                                             .arg(ref)
                                             .arg(type == 0xA ? QLatin1String("array") : QLatin1String("dictionary")));
        const int perEntry = type == 0xA ? 1 : 2;
        if (!count(offset, n, start))
            return false;
        // Must come before the multiplication below, which doubles n for a dictionary.
        if (n > std::numeric_limits<quint64>::max() / 2)
            return fail(Code::Malformed, QStringLiteral("bad count at offset %1").arg(offset));
        return fitsRefs(start, n * perEntry, offset);
    }

public:
    // Does no bounds check: the caller must have passed start and count through fitsRefs and keep
    // i below the number of references. A dictionary stores its n keys first and then its n
    // values, so the value of key i is reference n + i.
    quint64 refAt(quint64 start, quint64 i) const
    {
        return readBigEndian(m_data + start + i * m_refSize, int(m_refSize));
    }

private:
    static QString utf16(const uchar *p, quint64 units)
    {
        // Each unit read writes exactly one unit, whether kept or replaced, so the uninitialised
        // string ends up completely filled.
        QString s(qsizetype(units), Qt::Uninitialized);
        QChar *d = s.data();
        qsizetype used = 0;
        auto unit = [p](quint64 i) { return char16_t((p[2 * i] << 8) | p[2 * i + 1]); };
        for (quint64 i = 0; i < units; ++i) {
            const char16_t u = unit(i);
            // D83D DE00 is kept as a pair, while D83D 0041 becomes FFFD 0041. The test of i + 1
            // stops a high half at the very end from reading past the string.
            if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
                d[used++] = QChar(u);
                d[used++] = QChar(unit(++i));
            } else if (QChar::isSurrogate(u)) {
                d[used++] = QChar::ReplacementCharacter; // a lone half of a pair is not text
            } else {
                d[used++] = QChar(u);
            }
        }
        return s;
    }

    static double realOf(quint64 bits)
    {
        double d;
        // Copies the bit pattern, since reading the integer through a double pointer would break
        // the aliasing rules.
        std::memcpy(&d, &bits, 8);
        return d;
    }

    bool unsupported(uchar marker)
    {
        return fail(Code::Malformed, QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }

    bool integerAt(quint64 offset, Value &out)
    {
        const uchar low = m_data[offset] & 0x0f;
        if (low > 4 || !need(offset + 1, quint64(1) << low, offset))
            return fail(Code::Malformed, QStringLiteral("bad integer at offset %1").arg(offset));
        // 16-byte integers keep their value in the low 8 bytes; 8-byte ones are signed.
        const uchar *body = m_data + offset + 1;
        // Shorter integers are zero-extended: 10 FF is 255, whereas eight FF bytes after marker 13
        // give -1.
        const quint64 v = low == 4 ? readBigEndian(body + 8, 8) : readBigEndian(body, 1 << low);
        out = Value::integer(qint64(v));
        return true;
    }

    bool realAt(quint64 offset, Value &out)
    {
        const uchar low = m_data[offset] & 0x0f;
        if ((low != 2 && low != 3) || !need(offset + 1, quint64(1) << low, offset))
            return fail(Code::Malformed, QStringLiteral("bad real at offset %1").arg(offset));
        // The two widths become different kinds of Value, so the writer can give each back in its
        // own width.
        if (low == 3) {
            out = Value::real64(realOf(readBigEndian(m_data + offset + 1, 8)));
            return true;
        }
        const quint32 bits = quint32(readBigEndian(m_data + offset + 1, 4));
        float f;
        std::memcpy(&f, &bits, 4);
        out = Value::real32(f);
        return true;
    }

    bool dateAt(quint64 offset, Value &out)
    {
        // The whole marker is compared, because a date comes in just one form: an 8-byte real.
        if (m_data[offset] != 0x33 || !need(offset + 1, 8, offset))
            return fail(Code::Malformed, QStringLiteral("bad date at offset %1").arg(offset));
        out = Value::date(realOf(readBigEndian(m_data + offset + 1, 8)));
        return true;
    }

    bool uidAt(quint64 offset, Value &out)
    {
        // The nibble holds the width less one: 81 01 2C is a 2-byte UID of 300. An 8-byte UID is
        // accepted too, as long as its value fits 32 bits.
        const quint64 width = quint64(m_data[offset] & 0x0f) + 1;
        if (!isValidWidth(width) || !need(offset + 1, width, offset))
            return fail(Code::Malformed, QStringLiteral("bad UID at offset %1").arg(offset));
        const quint64 v = readBigEndian(m_data + offset + 1, int(width));
        if (v > std::numeric_limits<quint32>::max())
            return fail(Code::Malformed, QStringLiteral("UID at offset %1 out of range").arg(offset));
        out = Value::uid(quint32(v));
        return true;
    }

    // Booleans, numbers, dates and UIDs.
    bool scalarAt(quint64 offset, Value &out)
    {
        const uchar marker = m_data[offset];
        switch (marker >> 4) {
        case 0x0:
            if (marker != 0x08 && marker != 0x09)
                return unsupported(marker);
            out = Value::boolean(marker == 0x09);
            return true;
        case 0x1:
            return integerAt(offset, out);
        case 0x2:
            return realAt(offset, out);
        case 0x3:
            return dateAt(offset, out);
        case 0x8:
            return uidAt(offset, out);
        default:
            return unsupported(marker);
        }
    }

    // Data (kind 0x4), ASCII (0x5) and UTF-16 (0x6) strings.
    bool bytesAt(quint64 offset, Value &out)
    {
        const int kind = m_data[offset] >> 4;
        quint64 n = 0, start = 0;
        if (kind == 0x6) {
            // The count is in 16-bit units; it is held to half the object area first, so that 2 *
            // n cannot wrap.
            if (!count(offset, n, start) || n > m_tablePos / 2 || !need(start, 2 * n, offset))
                return fail(Code::Malformed, QStringLiteral("bad UTF-16 string at offset %1").arg(offset));
            out = Value::string(utf16(m_data + start, n));
            return true;
        }
        // Both checks have recorded their own error by the time they return false.
        if (!count(offset, n, start) || !need(start, n, offset))
            return false;
        const char *bytes = reinterpret_cast<const char *>(m_data + start);
        if (kind == 0x4) {
            // Copies the bytes, so the value does not depend on the input buffer.
            out = Value::data(QByteArray(bytes, qsizetype(n)));
            return true;
        }
        // Without this test, fromLatin1 would quietly turn such bytes into Latin-1 letters.
        if (std::any_of(bytes, bytes + n, [](char c) { return uchar(c) >= 0x80; }))
            return fail(Code::Malformed, QStringLiteral("non-ASCII byte in ASCII string at offset %1").arg(offset));
        out = Value::string(QString::fromLatin1(bytes, qsizetype(n)));
        return true;
    }

    // The container is open while its children are read, so that one containing itself is caught.
    bool arrayAt(quint64 ref, quint64 offset, int depth, Value &out)
    {
        quint64 n = 0, start = 0;
        // The order matters: the references must fit the file and the count the value limit before
        // the next line takes memory for n values.
        if (!count(offset, n, start) || !fitsRefs(start, n, offset) || !addValues(n))
            return false;
        Array items(n);
        const quint8 state = m_state[ref];
        m_state[ref] = Open;
        bool ok = true;
        for (quint64 i = 0; ok && i < n; ++i)
            ok = object(refAt(start, i), depth + 1, items[i]);
        // Put back after a failure as well; otherwise a later read of this object by the same
        // reader would be reported as a cycle.
        m_state[ref] = state;
        if (ok)
            out = Value::array(std::move(items));
        return ok;
    }

    // Keys go through object() like other values, so a key string shared by many dictionaries can
    // be kept and reused.
    bool dictKeysAt(quint64 start, quint64 n, quint64 offset, int depth, Dict &d)
    {
        d.keys.reserve(n);
        for (quint64 i = 0; i < n; ++i) {
            Value key;
            if (!object(refAt(start, i), depth + 1, key))
                return false;
            if (!key.asString())
                return fail(Code::Malformed,
                            QStringLiteral("dictionary key that is not a string at offset %1").arg(offset));
            d.keys.push_back(*key.asString());
        }
        return true;
    }

    bool dictAt(quint64 ref, quint64 offset, int depth, Value &out)
    {
        quint64 n = 0, start = 0;
        // Keys and values both count, so a dictionary of 3 entries adds 6 values. The test against
        // half the maximum protects the doublings after it.
        if (!count(offset, n, start) || n > std::numeric_limits<quint64>::max() / 2 || !fitsRefs(start, 2 * n, offset)
            || !addValues(2 * n))
            return false;
        Dict d;
        d.values.resize(n);
        const quint8 state = m_state[ref];
        m_state[ref] = Open;
        // Keys and values end up at matching indexes, the pairing that Dict::find relies on.
        bool ok = dictKeysAt(start, n, offset, depth, d);
        for (quint64 i = 0; ok && i < n; ++i)
            ok = object(refAt(start, n + i), depth + 1, d.values[i]);
        m_state[ref] = state;
        if (ok)
            out = Value::dict(std::move(d));
        return ok;
    }

    // The centre of the recursion: the container readers call it for each child at depth + 1, and
    // it dispatches on the marker's high nibble. On failure m_error is set and out should not be
    // used.
    bool object(quint64 ref, int depth, Value &out)
    {
        // The top has depth 0. With a limit of 2, three nested arrays pass if the innermost is
        // empty, but an element inside it has depth 3 and fails.
        if (depth > m_limits.maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
        quint64 offset = 0;
        if (!offsetOf(ref, offset))
            return false;
        // Taken before the dispatch, because the container readers change the table entry while
        // they work.
        const State state = State(m_state[ref]);
        if (state == Kept) {
            out = *m_kept.constFind(ref);
            return true;
        }
        // An array 5 with an element that refers to object 5 arrives here while still Open, which
        // ends the recursion at once.
        if (state == Open)
            return fail(Code::Cycle, QStringLiteral("object %1 contains itself").arg(ref));
        bool ok = false;
        switch (m_data[offset] >> 4) {
        case 0x4:
        case 0x5:
        case 0x6:
            ok = bytesAt(offset, out);
            break;
        case 0xA:
            ok = arrayAt(ref, offset, depth, out);
            break;
        case 0xD:
            ok = dictAt(ref, offset, depth, out);
            break;
        default:
            // Returns directly, so scalars stay Fresh and take no room in m_kept.
            return scalarAt(offset, out);
        }
        if (!ok)
            return false;
        // Strings, data and containers: kept once shared. Other values cost less to read again.
        if (m_keepAll || state == Seen) {
            m_kept.insert(ref, out);
            m_state[ref] = Kept;
        } else {
            // Without m_keepAll, the first read only leaves this mark, the second parses again and
            // keeps the value, and the third takes it from m_kept.
            m_state[ref] = Seen;
        }
        return true;
    }

    QByteArray m_bytes; // keeps m_data alive
    // Must stay declared after m_bytes: members are initialised in declaration order, and this one
    // points into that array.
    const uchar *m_data;
    quint64 m_size;
    Limits m_limits;
    bool m_keepAll;
    quint64 m_values = 0;
    quint64 m_offsetSize = 0, m_refSize = 0, m_tablePos = 0;
    // One State per object, indexed by reference and filled by open().
    std::vector<quint8> m_state;
    QHash<quint64, Value> m_kept;
};

namespace {

// Marks a scalar that has no object number yet. It cannot clash with a real number, because
// place() stops before handing out this value.
constexpr quint32 kUnplaced = std::numeric_limits<quint32>::max();
constexpr quint64 kMaxObjects = std::numeric_limits<quint32>::max();

// An object of the layout: a scalar's number, a container's kind and count, or a UID
// placed without a scalar.
constexpr int kKindShift = 62;
// The kind sits in the top two bits of an object's 64-bit word. The 62 bits of kPayload below it
// hold the scalar number, the element or entry count, or the UID's value.
constexpr quint64 kScalarObject = 0, kArrayObject = 1, kDictObject = 2, kUidObject = 3;
constexpr quint64 kPayload = (quint64(1) << kKindShift) - 1;

// Rounds up to a width the format has: 70000 would need 3 bytes and gets 4.
int widthFor(quint64 v)
{
    return v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffULL ? 4 : 8;
}

// The power of two that an integer marker stores, the inverse of the 1 << nibble used in reading.
int widthCode(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

void appendBigEndian(std::string &out, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

// Writes into room already set aside and returns the position after the last byte, so that calls
// can be chained.
char *putBigEndian(char *p, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        *p++ = char((v >> (8 * i)) & 0xff);
    return p;
}

// Non-negative values up to 2^32-1 take 1, 2 or 4 bytes; everything else 8 signed bytes.
void appendInteger(std::string &out, qint64 v)
{
    // 300 is written as 11 01 2C, and -1 as 13 followed by eight FF bytes. Readers take the short
    // widths as unsigned, so a negative value needs the full 8 bytes.
    const int width = v < 0 ? 8 : widthFor(quint64(v));
    out.push_back(char(0x10 | widthCode(width)));
    appendBigEndian(out, quint64(v), width);
}

void appendMarker(std::string &out, uchar type, quint64 n)
{
    // A nibble of 15 announces a separate count, so 14 is the largest that fits the marker. A
    // string of 20 ASCII characters starts with 5F 10 14.
    if (n < 15) {
        out.push_back(char((type << 4) | n));
    } else {
        out.push_back(char((type << 4) | 0x0f));
        appendInteger(out, qint64(n));
    }
}

// The bytes of a container's marker with its count.
quint64 markerSize(quint64 n)
{
    // Must agree with putMarker byte for byte, as write() works out the table position from it: a
    // count of 20 takes 2 + 1 = 3 bytes.
    return n < 15 ? 1 : 2 + quint64(widthFor(n));
}

char *putMarker(char *p, uchar type, quint64 n)
{
    if (n < 15) {
        *p++ = char((type << 4) | n);
        return p;
    }
    *p++ = char((type << 4) | 0x0f);
    const int width = widthFor(n);
    *p++ = char(0x10 | widthCode(width));
    return putBigEndian(p, n, width);
}

template <typename T>
quint64 bitsOf(T value)
{
    // An unsigned integer of the same size carries the exact bits, so special values such as NaN
    // and negative zero are written unchanged.
    std::conditional_t<sizeof(T) == 4, quint32, quint64> bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The leading 0 in m_starts makes m_starts[s + 1] - m_starts[s] the length of scalar s, the first
// included. The table size must be a power of two, because slots are chosen with a mask.
BinaryPlistBuilder::BinaryPlistBuilder() : m_starts{0}, m_table(1024, 0) {}

void BinaryPlistBuilder::reserve(std::size_t objects, std::size_t refs)
{
    m_objects.reserve(objects);
    m_refs.reserve(refs);
}

// Encodes into the scratch buffer and interns the result, like the other scalar methods. The
// returned Scalar is not yet an object number; place() gives it one.
BinaryPlistBuilder::Scalar BinaryPlistBuilder::string(QStringView text)
{
    // One character from 0x80 up switches the whole string to two bytes a unit. The count in the
    // marker remains in units, not bytes.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    m_scratch.clear();
    appendMarker(m_scratch, ascii ? 0x5 : 0x6, quint64(text.size()));
    const std::size_t at = m_scratch.size();
    m_scratch.resize(at + std::size_t(text.size()) * (ascii ? 1 : 2));
    char *p = m_scratch.data() + at;
    for (QChar c : text) {
        if (ascii) {
            *p++ = char(c.unicode());
        } else {
            *p++ = char(c.unicode() >> 8);
            *p++ = char(c.unicode() & 0xff);
        }
    }
    return intern();
}

BinaryPlistBuilder::Scalar BinaryPlistBuilder::data(QByteArrayView bytes)
{
    m_scratch.clear();
    appendMarker(m_scratch, 0x4, quint64(bytes.size()));
    m_scratch.append(bytes.data(), std::size_t(bytes.size()));
    return intern();
}

BinaryPlistBuilder::Scalar BinaryPlistBuilder::integer(qint64 value)
{
    m_scratch.clear();
    appendInteger(m_scratch, value);
    return intern();
}

BinaryPlistBuilder::Scalar BinaryPlistBuilder::real32(float value)
{
    m_scratch.assign(1, char(0x22));
    appendBigEndian(m_scratch, bitsOf(value), 4);
    return intern();
}

BinaryPlistBuilder::Scalar BinaryPlistBuilder::real64(double value)
{
    m_scratch.assign(1, char(0x23));
    appendBigEndian(m_scratch, bitsOf(value), 8);
    return intern();
}

BinaryPlistBuilder::Scalar BinaryPlistBuilder::date(double secondsSince2001)
{
    m_scratch.assign(1, char(0x33));
    appendBigEndian(m_scratch, bitsOf(secondsSince2001), 8);
    return intern();
}

BinaryPlistBuilder::Scalar BinaryPlistBuilder::boolean(bool value)
{
    m_scratch.assign(1, char(value ? 0x09 : 0x08));
    return intern();
}

BinaryPlistBuilder::Scalar BinaryPlistBuilder::uid(quint32 value)
{
    // The marker stores the width less one, so 300 is written as 81 01 2C.
    const int width = widthFor(value);
    m_scratch.assign(1, char(0x80 | (width - 1)));
    appendBigEndian(m_scratch, value, width);
    return intern();
}

// Finds the scratch encoding among those stored, or adds it. The type marker is part of the
// compared bytes, so integer 1 and real 1.0 remain separate scalars.
BinaryPlistBuilder::Scalar BinaryPlistBuilder::intern()
{
    const std::size_t wide = qHashBits(m_scratch.data(), m_scratch.size());
    // Folds the upper half into the lower. The cast to 64 bits keeps the shift by 32 defined where
    // size_t has only 32 bits.
    const quint32 hash = quint32(wide ^ (quint64(wide) >> 32));
    const std::size_t mask = m_table.size() - 1;
    std::size_t i = hash & mask;
    // Linear probing: an entry holds the scalar number plus one, and 0 means free. The loop ends
    // because the table is kept at most half full.
    for (; m_table[i] != 0; i = (i + 1) & mask) {
        const Scalar s = m_table[i] - 1;
        // Hash and length are compared first, so that the bytes are looked at only when a match is
        // likely.
        if (m_hashes[s] == hash && m_starts[s + 1] - m_starts[s] == m_scratch.size()
            && std::memcmp(m_encodings.data() + m_starts[s], m_scratch.data(), m_scratch.size()) == 0)
            return s;
    }
    if (m_hashes.size() >= kMaxObjects - 1) {
        m_overflow = true;
        return 0;
    }
    const Scalar s = Scalar(m_hashes.size());
    m_encodings.append(m_scratch);
    m_starts.push_back(m_encodings.size());
    m_hashes.push_back(hash);
    m_scalarRefs.push_back(kUnplaced);
    m_table[i] = s + 1;
    // The entry is stored before growing, since grow() moves the entries and would leave the index
    // i stale.
    if (m_hashes.size() * 2 > m_table.size())
        grow();
    return s;
}

// Re-inserts from the stored hashes without touching the encodings. No comparison is needed, as
// the stored scalars already differ from one another.
void BinaryPlistBuilder::grow()
{
    std::vector<quint32> table(m_table.size() * 2, 0);
    const std::size_t mask = table.size() - 1;
    for (std::size_t s = 0; s < m_hashes.size(); ++s) {
        std::size_t i = m_hashes[s] & mask;
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = quint32(s + 1);
    }
    m_table = std::move(table);
}

// Gives a scalar its object number on first use and the same number afterwards. A scalar that was
// interned but not placed is left out of the file.
quint32 BinaryPlistBuilder::place(Scalar scalar)
{
    quint32 &ref = m_scalarRefs[scalar];
    if (ref == kUnplaced) {
        if (m_objects.size() >= kMaxObjects) {
            // The overflow is only noted here and the returned 0 is a filler; write() then refuses
            // to produce a file.
            m_overflow = true;
            return 0;
        }
        ref = quint32(m_objects.size());
        m_objects.push_back((kScalarObject << kKindShift) | scalar);
    }
    return ref;
}

// Makes a new object at each call, even for a value already used, unlike a UID that goes through
// uid() and place().
quint32 BinaryPlistBuilder::placeNewUid(quint32 value)
{
    if (m_objects.size() >= kMaxObjects)
        m_overflow = true;
    m_objects.push_back((kUidObject << kKindShift) | value);
    return quint32(m_objects.size() - 1);
}

BinaryPlistBuilder::Container BinaryPlistBuilder::placeArray(std::size_t count)
{
    // Takes the object number and the first reference slot before either list grows. slots is an
    // index, so it stays valid when m_refs moves as children are added.
    Container c{quint32(m_objects.size()), m_refs.size()};
    if (m_objects.size() >= kMaxObjects)
        m_overflow = true;
    m_objects.push_back((kArrayObject << kKindShift) | (quint64(count) & kPayload));
    // New slots hold 0, which refers to the top object, so the caller has to fill all of them.
    m_refs.resize(m_refs.size() + count);
    return c;
}

BinaryPlistBuilder::Container BinaryPlistBuilder::placeDictionary(std::size_t count)
{
    Container c{quint32(m_objects.size()), m_refs.size()};
    if (m_objects.size() >= kMaxObjects)
        m_overflow = true;
    m_objects.push_back((kDictObject << kKindShift) | (quint64(count) & kPayload));
    // Key references take the first count slots and value references the next count: with 3
    // entries, value 0 goes to slots + 3.
    m_refs.resize(m_refs.size() + 2 * count);
    return c;
}

// Works in two passes over the objects: the first adds up sizes to find the offset table, the
// second writes the bytes. Both must agree on each object's size, or the table would not start
// where the trailer says.
Result<QByteArray> BinaryPlistBuilder::write() const
{
    if (m_overflow)
        return ArchiveError{Code::TooLarge, QStringLiteral("more objects than a property list can refer to")};
    const quint64 count = m_objects.size();
    // Taken from the count, not from the highest reference, so 255 objects use 1-byte references
    // and 256 use 2-byte ones.
    const int refSize = widthFor(count);
    quint64 tablePos = kHeaderSize;
    for (const quint64 object : m_objects) {
        const quint64 n = object & kPayload;
        switch (object >> kKindShift) {
        case kScalarObject:
            tablePos += m_starts[n + 1] - m_starts[n];
            break;
        case kArrayObject:
            tablePos += markerSize(n) + n * quint64(refSize);
            break;
        case kUidObject:
            tablePos += 1 + quint64(widthFor(n));
            break;
        default:
            tablePos += markerSize(n) + 2 * n * quint64(refSize);
        }
    }
    // Objects start before the table, so a width that holds tablePos holds each of their offsets.
    const int offsetSize = widthFor(tablePos);
    const quint64 total = tablePos + count * quint64(offsetSize) + kTrailerSize;
    if (total > quint64(std::numeric_limits<qsizetype>::max()))
        return ArchiveError{Code::TooLarge, QStringLiteral("property list of %1 bytes is too large").arg(total)};

    QByteArray out(qsizetype(total), Qt::Uninitialized);
    char *const begin = out.data();
    char *p = begin;
    std::memcpy(p, kMagic, kHeaderSize);
    p += kHeaderSize;
    // A second cursor fills the offset table while p writes the objects, which spares a separate
    // list of offsets.
    char *offsets = begin + tablePos;
    // One pointer can run through all references because a container's object and its slots are
    // added together, so both lists have the containers in the same order.
    const quint32 *ref = m_refs.data();
    for (const quint64 object : m_objects) {
        offsets = putBigEndian(offsets, quint64(p - begin), offsetSize);
        const quint64 n = object & kPayload;
        if (object >> kKindShift == kScalarObject) {
            const quint64 size = m_starts[n + 1] - m_starts[n];
            std::memcpy(p, m_encodings.data() + m_starts[n], size);
            p += size;
            continue;
        }
        if (object >> kKindShift == kUidObject) {
            const int width = widthFor(n);
            *p++ = char(0x80 | (width - 1));
            p = putBigEndian(p, n, width);
            continue;
        }
        const bool array = object >> kKindShift == kArrayObject;
        p = putMarker(p, array ? 0xA : 0xD, n);
        for (quint64 i = 0, slots = array ? n : 2 * n; i < slots; ++i)
            p = putBigEndian(p, *ref++, refSize);
    }
    // The trailer takes 6 + 1 + 1 + 3 × 8 = 32 bytes, matching kTrailerSize and the positions
    // parseTrailer reads.
    std::memset(offsets, 0, 6);
    offsets += 6;
    *offsets++ = char(offsetSize);
    *offsets++ = char(refSize);
    offsets = putBigEndian(offsets, count, 8);
    // The top object is number 0, whichever object was placed first.
    offsets = putBigEndian(offsets, 0, 8);
    putBigEndian(offsets, tablePos, 8);
    return out;
}

namespace {

// Lays out a Value tree: shared containers (a tree read from a file) are written once.
class ValueLayout
{
public:
    ValueLayout(BinaryPlistBuilder &out, const Limits &limits) : m_out(out), m_limits(limits) {}

    // Places a value with everything below it and sets ref to its object number. A container goes
    // in before its children, so the top value gets number 0.
    bool place(const Value &v, int depth, quint32 &ref)
    {
        if (depth > m_limits.maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
        const Array *array = v.asArray();
        const Dict *dict = v.asDict();
        if (!array && !dict)
            return scalar(v, ref);
        // Shared containers are recognised by address, not by content; two equal arrays built
        // separately are written twice.
        const void *identity = array ? static_cast<const void *>(array) : dict;
        if (auto it = m_containers.constFind(identity); it != m_containers.constEnd()) {
            ref = *it;
            return true;
        }
        if (array) {
            const auto c = m_out.placeArray(array->size());
            ref = c.ref;
            // Recorded before the children are placed, as soon as the number is known.
            m_containers.insert(identity, ref);
            for (std::size_t i = 0; i < array->size(); ++i) {
                quint32 child = 0;
                if (!place((*array)[i], depth + 1, child))
                    return false;
                m_out.fill(c.slots + i, child);
            }
            return true;
        }
        // The slots are counted from the keys, and the loops below use that count to index the
        // values too.
        if (dict->keys.size() != dict->values.size())
            return fail(Code::Unsupported, QStringLiteral("dictionary with unequal keys and values"));
        const std::size_t n = dict->keys.size();
        const auto c = m_out.placeDictionary(n);
        ref = c.ref;
        m_containers.insert(identity, ref);
        for (std::size_t i = 0; i < n; ++i) {
            // Keys are one level down, as in the reader, so that a dictionary too deep to be read
            // back is refused here. An empty one has no keys to test and passes.
            if (depth + 1 > m_limits.maxDepth)
                return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
            m_out.fill(c.slots + i, m_out.place(m_out.string(dict->keys[i])));
        }
        for (std::size_t i = 0; i < n; ++i) {
            quint32 child = 0;
            if (!place(dict->values[i], depth + 1, child))
                return false;
            m_out.fill(c.slots + n + i, child);
        }
        return true;
    }

    ArchiveError m_error;

private:
    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    // The builder method follows from the value's kind, which keeps a Float 4 bytes wide and a
    // Double 8. Equal scalars come back with the same object number.
    bool scalar(const Value &v, quint32 &ref)
    {
        BinaryPlistBuilder::Scalar s = 0;
        switch (v.kind()) {
        case Value::Kind::Bool:
            s = m_out.boolean(*v.asBool());
            break;
        case Value::Kind::Integer:
            s = m_out.integer(*v.asInteger());
            break;
        case Value::Kind::Float:
            s = m_out.real32(*v.asFloat());
            break;
        case Value::Kind::Double:
            s = m_out.real64(*v.asDouble());
            break;
        case Value::Kind::Date:
            s = m_out.date(v.asDate()->seconds);
            break;
        case Value::Kind::Data:
            s = m_out.data(*v.asData());
            break;
        case Value::Kind::String:
            s = m_out.string(*v.asString());
            break;
        case Value::Kind::Uid:
            s = m_out.uid(v.asUid()->value);
            break;
        default:
            return fail(Code::Unsupported, QStringLiteral("a null value cannot be written"));
        }
        ref = m_out.place(s);
        return true;
    }

    BinaryPlistBuilder &m_out;
    Limits m_limits;
    // Object numbers by container address. The addresses stay valid because the caller's tree
    // outlives the layout.
    QHash<const void *, quint32> m_containers;
};

} // namespace

// Builds the whole tree at once with every shared string, data and container kept, so the reader
// can be dropped afterwards: the values hold their own copies.
Result<Value> readBinaryPlist(const QByteArray &bytes, const Limits &limits)
{
    BinaryPlistReader::Impl reader(bytes, limits, true);
    if (!reader.open())
        return reader.m_error;
    return reader.read(reader.m_top);
}

// For reading object by object: only the trailer is checked here, and damage in an object shows up
// when that object is read.
Result<BinaryPlistReader> BinaryPlistReader::open(const QByteArray &bytes, const Limits &limits)
{
    auto impl = std::make_shared<Impl>(bytes, limits, false);
    if (!impl->open())
        return impl->m_error;
    return BinaryPlistReader(std::move(impl));
}

quint64 BinaryPlistReader::topObject() const
{
    return m_impl->m_top;
}
quint64 BinaryPlistReader::objectCount() const
{
    return m_impl->m_count;
}
// Const for the caller, but it updates the states and kept values in Impl, so calls on one reader
// must not overlap between threads.
Result<Value> BinaryPlistReader::read(quint64 ref) const
{
    return m_impl->read(ref);
}
Result<BinaryPlistReader::ArrayReferences> BinaryPlistReader::arrayReferences(quint64 ref) const
{
    return m_impl->arrayReferences(ref);
}

// Unchecked: the array must come from this reader's arrayReferences, with i below its count.
quint64 BinaryPlistReader::reference(const ArrayReferences &array, quint64 i) const
{
    return m_impl->refAt(array.start, i);
}

Result<std::vector<std::pair<QString, quint64>>> BinaryPlistReader::dictionaryEntries(quint64 ref) const
{
    return m_impl->dictionaryEntries(ref);
}

// On a layout error the partly filled builder is dropped, so the caller gets either complete bytes
// or the error.
Result<QByteArray> writeBinaryPlist(const Value &top, const Limits &limits)
{
    BinaryPlistBuilder out;
    ValueLayout layout(out, limits);
    quint32 ref = 0;
    if (!layout.place(top, 0, ref))
        return layout.m_error;
    return out.write();
}

} // namespace vellora::platform::plist
