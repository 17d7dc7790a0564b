/*
 * Parses an XML property list by recursive descent over a QXmlStreamReader. The prolog steps to
 * the value inside the plist element, the value is read with all it holds, and the epilog checks
 * that nothing follows it. Each reading method starts with the stream on its element's start and
 * leaves it on that element's end, which is what lets the callers' loops tell their own end from a
 * child's. A failure is recorded once as an error and travels up as false; the caller then gets
 * that error instead of a value.
 */
#include "platform/XmlPlist.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>

namespace vellora::platform::plist {

namespace {

using Code = ArchiveError::Code;

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kEpoch2001Ms = 978307200000;

// Holds the stream, the limits and the first-hand error of one parse. The stream only moves
// forward, so a reader serves for a single run().
class XmlReader
{
public:
    XmlReader(const QByteArray &bytes, const Limits &limits) : m_xml(bytes), m_limits(limits)
    {
        // Without namespace processing, a prefix that no xmlns attribute declares is not an error
        // of the stream.
        m_xml.setNamespaceProcessing(false);
    }

    // The three steps share the stream's position, so their order is fixed, and the first that
    // fails stops the rest. Only then does m_error mean anything.
    Result<Value> run()
    {
        Value top;
        if (!prolog() || !value(0, top) || !epilog())
            return m_error;
        return top;
    }

private:
    // Returns false in every case, so that a caller can record the error and leave in one return
    // statement.
    bool fail(Code code, const QString &message)
    {
        m_error = {code, message};
        return false;
    }

    bool malformed(const QString &message)
    {
        // The stream's own complaint says more than ours when it has one.
        if (m_xml.hasError())
            return fail(Code::Malformed, QStringLiteral("not a well-formed XML property list: %1 (line %2)")
                                             .arg(m_xml.errorString())
                                             .arg(m_xml.lineNumber()));
        return fail(Code::Malformed, QStringLiteral("%1 (line %2)").arg(message).arg(m_xml.lineNumber()));
    }

    // The next start or end of an element; white space, comments and processing
    // instructions between elements are passed over.
    bool nextElement()
    {
        // Ends only on an element's start or end, or on a failure; the caller asks the stream
        // which of the two it was.
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::StartDocument:
                break;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    return malformed(QStringLiteral("text outside a value"));
                break;
            case QXmlStreamReader::DTD:
                // Declared entities would be expanded by the stream: refuse them.
                if (!m_xml.entityDeclarations().isEmpty() || !m_xml.notationDeclarations().isEmpty())
                    return malformed(QStringLiteral("document type declares entities"));
                break;
            case QXmlStreamReader::EntityReference:
                return malformed(QStringLiteral("entity reference &%1;").arg(m_xml.name()));
            // The end of the document and the stream's own errors both land here; for the latter
            // malformed() puts the stream's message in place of this one.
            default:
                return malformed(QStringLiteral("unexpected end of the document"));
            }
        }
    }

    bool prolog()
    {
        if (!nextElement())
            return false;
        if (!m_xml.isStartElement() || m_xml.name() != u"plist")
            return malformed(QStringLiteral("no plist element"));
        if (!nextElement())
            return false;
        // An empty plist element arrives here as its end element and is refused.
        return m_xml.isStartElement() || malformed(QStringLiteral("plist element without a value"));
    }

    bool epilog()
    {
        if (!nextElement())
            return false;
        // The value has consumed its own end, so the next element has to be the end of plist. In
        // <plist><true/><false/></plist> it is the start of "false", and the document is refused.
        if (!m_xml.isEndElement())
            return malformed(QStringLiteral("more than one value in the plist element"));
        // Reading on to EndDocument, rather than stopping at the plist's end, also finds a
        // document that is broken or continues after it.
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndDocument:
                return true;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::Characters:
                if (m_xml.isWhitespace())
                    break;
                [[fallthrough]];
            default:
                return malformed(QStringLiteral("content after the plist element"));
            }
        }
    }

    // The text of the current element up to its end; it may hold no elements.
    bool text(QString &out)
    {
        // The text can come in several pieces, so they are joined: a<!-- x -->b gives "ab". White
        // space is kept as it stands; the callers that don't want it trim it.
        out.clear();
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                if (out.isEmpty())
                    out = m_xml.text().toString();
                else
                    out.append(m_xml.text());
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::EntityReference:
                return malformed(QStringLiteral("entity reference &%1;").arg(m_xml.name()));
            case QXmlStreamReader::StartElement:
                return malformed(QStringLiteral("element <%1> inside a text value").arg(m_xml.name()));
            default:
                return malformed(QStringLiteral("unexpected end of the document"));
            }
        }
    }

    bool count()
    {
        // Counts before comparing, so exactly maxValues are allowed. Dictionary keys count as
        // well: a dictionary of three strings uses 7, one for itself, three for keys and three for
        // values.
        return ++m_values <= m_limits.maxValues
               || fail(Code::TooLarge, QStringLiteral("more than %1 values").arg(m_limits.maxValues));
    }

    // Reads a decimal or "0x" number with an optional sign, or nothing when it is malformed or
    // doesn't fit 64 bits. Sign and magnitude are taken apart, so "-0x10" gives -16. The test for
    // a leading digit refuses a second sign, as in "+-5".
    static std::optional<qint64> integer(QStringView t)
    {
        t = t.trimmed();
        const bool negative = t.startsWith(u'-');
        if (negative || t.startsWith(u'+'))
            t = t.mid(1);
        bool ok = false;
        quint64 magnitude = 0;
        if (t.startsWith(u"0x") || t.startsWith(u"0X"))
            magnitude = t.mid(2).toULongLong(&ok, 16);
        else if (!t.isEmpty() && t.front().isDigit())
            magnitude = t.toULongLong(&ok, 10);
        // The negative range reaches one further than the positive: -9223372036854775808 is
        // accepted, 9223372036854775808 is not.
        const quint64 maxMagnitude = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        if (!ok || magnitude > maxMagnitude)
            return std::nullopt;
        // Negating while still unsigned avoids the signed overflow that the lowest value would
        // cause.
        return negative ? qint64(0 - magnitude) : qint64(magnitude);
    }

    static std::optional<double> real(QStringView t)
    {
        t = t.trimmed();
        const QString lower = t.toString().toLower();
        if (lower == QLatin1String("nan"))
            return std::numeric_limits<double>::quiet_NaN();
        for (const char *inf : {"inf", "+inf", "infinity", "+infinity"})
            if (lower == QLatin1String(inf))
                return std::numeric_limits<double>::infinity();
        if (lower == QLatin1String("-inf") || lower == QLatin1String("-infinity"))
            return -std::numeric_limits<double>::infinity();
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }

    // Gives seconds since the start of 2001, negative before it: "2001-01-01T00:00:10Z" gives 10.0
    // and "2000-12-31T23:59:59Z" gives -1.0. Dividing as a double keeps the milliseconds.
    static std::optional<double> date(QStringView t)
    {
        t = t.trimmed();
        if (!t.endsWith(u'Z'))
            return std::nullopt; // without a zone the time would depend on where it is read
        const QDateTime dt = QDateTime::fromString(t.toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            return std::nullopt;
        return double(dt.toMSecsSinceEpoch() - kEpoch2001Ms) / 1000.0;
    }

    // The element just started, read whole.
    bool value(int depth, Value &out)
    {
        // Tested before anything is read, which bounds the recursion through array() and dict().
        // The top value has depth 0, and plain values count like containers: with a maxDepth of 1,
        // an array may hold strings, but an array within it may hold nothing.
        if (depth > m_limits.maxDepth)
            return fail(Code::TooDeep, QStringLiteral("nesting deeper than %1").arg(m_limits.maxDepth));
        if (!count())
            return false;
        const QStringView name = m_xml.name();
        if (name == u"dict")
            return dict(depth, out);
        if (name == u"array")
            return array(depth, out);
        if (name == u"true" || name == u"false") {
            // Settled before text() is called: `name` is a view into the stream and doesn't
            // outlast its next step.
            const bool b = name == u"true";
            QString t;
            if (!text(t) || !t.trimmed().isEmpty())
                return malformed(QStringLiteral("a boolean with content"));
            out = Value::boolean(b);
            return true;
        }
        // Copied for the same reason: textValue() needs the name after text() has moved the stream
        // on.
        const QString element = name.toString();
        QString t;
        return text(t) && textValue(element, std::move(t), out);
    }

    // Each child consumes its own end element, so an end element seen by this loop is the array's
    // own. An empty array leaves the loop at once.
    bool array(int depth, Value &out)
    {
        Array items;
        for (;;) {
            if (!nextElement())
                return false;
            if (m_xml.isEndElement())
                break;
            // The item is read in place at the back of the list. Nested arrays fill lists of their
            // own, so the reference stays valid through the recursion.
            items.emplace_back();
            if (!value(depth + 1, items.back()))
                return false;
        }
        out = Value::array(std::move(items));
        return true;
    }

    // A value written as the text of its element.
    bool textValue(const QString &element, QString t, Value &out)
    {
        // The text is passed by value so that a string can be moved into the result. The other
        // kinds only parse it, and quote at most 40 characters of it in an error.
        if (element == QLatin1String("string")) {
            out = Value::string(std::move(t));
            return true;
        }
        if (element == QLatin1String("integer")) {
            const auto i = integer(t);
            if (!i)
                return malformed(QStringLiteral("bad integer \"%1\"").arg(t.left(40)));
            out = Value::integer(*i);
            return true;
        }
        if (element == QLatin1String("real")) {
            const auto d = real(t);
            if (!d)
                return malformed(QStringLiteral("bad real \"%1\"").arg(t.left(40)));
            out = Value::real64(*d);
            return true;
        }
        if (element == QLatin1String("date")) {
            const auto d = date(t);
            if (!d)
                return malformed(QStringLiteral("bad date \"%1\"").arg(t.left(40)));
            out = Value::date(*d);
            return true;
        }
        if (element == QLatin1String("data"))
            return data(t, out);
        // A "key" element where a value belongs also ends here, for instance two keys in a row in
        // a dictionary.
        return malformed(QStringLiteral("unknown element <%1>").arg(element));
    }

    bool data(const QString &t, Value &out)
    {
        // Base64 text is usually broken into indented lines, and the strict decoding below would
        // stop at white space, so that is dropped first.
        QByteArray base64;
        base64.reserve(t.size());
        // A character beyond ASCII must not be cut down to a byte: U+0141 would become 0x41, the
        // valid base64 letter "A". As "?" it makes the decoding fail.
        for (QChar c : t)
            if (!c.isSpace())
                base64.append(c.unicode() < 0x80 ? char(c.unicode()) : '?'); // '?' is no base64
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return malformed(QStringLiteral("bad base64 data"));
        out = Value::data(std::move(*decoded));
        return true;
    }

    // Reads pairs of a key and its value until the dictionary's own end element. Whether the
    // result is a dictionary or an object reference can be told only once all pairs are in.
    bool dict(int depth, Value &out)
    {
        Dict d;
        for (;;) {
            if (!nextElement())
                return false;
            if (m_xml.isEndElement())
                break;
            if (m_xml.name() != u"key")
                return malformed(QStringLiteral("a dictionary value without a key"));
            QString key;
            // The key is counted here because it doesn't pass through value(), which counts
            // everything else.
            if (!count() || !text(key))
                return false;
            if (!nextElement())
                return false;
            if (m_xml.isEndElement())
                return malformed(QStringLiteral("a dictionary key without a value"));
            Value item;
            if (!value(depth + 1, item))
                return false;
            d.insert(key, std::move(item));
        }
        // An archive's object reference: a dictionary of "CF$UID" alone, with an integer.
        if (d.keys.size() == 1 && d.keys.front() == u"CF$UID" && d.values.front().asInteger()) {
            // A reference has to fit 32 bits without a sign, so 0 to 4294967295 pass and others
            // fail the whole parse. When the single value isn't an integer, the dictionary stays
            // an ordinary one.
            const qint64 ref = *d.values.front().asInteger();
            if (ref < 0 || ref > qint64(std::numeric_limits<quint32>::max()))
                return malformed(QStringLiteral("object reference %1 out of range").arg(ref));
            out = Value::uid(quint32(ref));
            return true;
        }
        out = Value::dict(std::move(d));
        return true;
    }

    QXmlStreamReader m_xml;
    // A copy, so the reader doesn't depend on how long the caller's limits live.
    Limits m_limits;
    // Values and dictionary keys met so far, over the whole document and not for each container.
    qint64 m_values = 0;
    ArchiveError m_error;
};

} // namespace

// Looks at the first bytes only and says nothing about the rest: an HTML page starting with
// "<!DOCTYPE" passes here and is refused by readXmlPlist() for want of a plist element.
bool looksLikeXmlPlist(const QByteArray &bytes)
{
    QByteArrayView v(bytes);
    if (v.startsWith("\xef\xbb\xbf"))
        v = v.sliced(3);
    // UTF-16 documents begin with their byte-order mark.
    if (v.startsWith("\xfe\xff") || v.startsWith("\xff\xfe"))
        return true;
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
        v = v.sliced(1);
    return v.startsWith("<?xml") || v.startsWith("<!DOCTYPE") || v.startsWith("<plist") || v.startsWith("<!--");
}

Result<Value> readXmlPlist(const QByteArray &bytes, const Limits &limits)
{
    // Checked before the stream sees any byte; a document of exactly maxBytes is still read.
    if (bytes.size() > limits.maxBytes)
        return ArchiveError{Code::TooLarge, QStringLiteral("property list of %1 bytes is too large").arg(bytes.size())};
    return XmlReader(bytes, limits).run();
}

} // namespace vellora::platform::plist
