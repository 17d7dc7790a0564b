/*
 * Exercises the XML property list reader on documents held in memory: which values it produces,
 * which encodings and layouts it takes, and which error code it gives for the rest. The document()
 * helper wraps a fragment in the declaration, document type and plist element, so a case needs to
 * hold just its own value; cases about the wrapping itself spell out the whole input. The limits()
 * helper supplies the bounds for the depth, count and size cases, while the others run on the
 * defaults. Each result is tested with ok() before its value or its error is used.
 */
#include "platform/XmlPlist.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace vellora::platform;
using namespace vellora::platform::plist;
using Code = ArchiveError::Code;

namespace {

// The prolog lands between the XML declaration and the document type, where XML allows comments
// and processing instructions. The line breaks around the value mean that even an empty value
// leaves white space inside the plist element.
QByteArray document(const QByteArray &value, const QByteArray &prolog = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog
           + "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n"
           + value + "\n</plist>\n";
}

// Assigns by member name, so the argument order of bytes, depth, values does not depend on how
// Limits lays out its members.
Limits limits(qsizetype maxBytes, int maxDepth, qint64 maxValues)
{
    Limits l;
    l.maxBytes = maxBytes;
    l.maxDepth = maxDepth;
    l.maxValues = maxValues;
    return l;
}

} // namespace

TEST(XmlPlist, ReadsEveryKind)
{
    // A comment stands before the root value and tabs and line breaks between the elements; none
    // of these may count as values. The first string mixes predefined entities with numeric
    // references, and 1F30D lies beyond 16 bits, so it becomes a surrogate pair in a QString.
    const QByteArray xml = document(R"(<!-- written by hand -->
<dict>
	<key>text</key><string>Gr&#xFC;&#xDF;e &amp; &lt;&#x1F30D;&gt;</string>
	<key>spaced</key><string>  two
 lines </string>
	<key>empty</key><string/>
	<key>negative</key><integer>-42</integer>
	<key>largest</key><integer>9223372036854775807</integer>
	<key>smallest</key><integer>-9223372036854775808</integer>
	<key>hex</key><integer>0x1F</integer>
	<key>real</key><real>2.5</real>
	<key>exponent</key><real>-1e-3</real>
	<key>infinite</key><real>-infinity</real>
	<key>yes</key><true/>
	<key>no</key><false/>
	<key>date</key><date>2001-01-02T00:00:01Z</date>
	<key>before</key><date>2000-12-31T23:59:59Z</date>
	<key>data</key><data>
	AP8B
	Ag==
	</data>
	<key>reference</key><dict><key>CF$UID</key><integer>7</integer></dict>
	<key>list</key><array><integer>1</integer><array/><dict/></array>
	<key>not a reference</key><dict><key>CF$UID</key><string>7</string></dict>
</dict>)");
    const auto read = readXmlPlist(xml);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const Dict &d = *read.value().asDict();
    // The lookups below would not notice a surplus entry, so the number of keys is checked as
    // well.
    ASSERT_EQ(d.keys.size(), 18u);
    EXPECT_EQ(*d.find(u"text")->asString(), QStringLiteral("Grüße & <🌍>"));
    // White space inside a string is content: the two leading spaces, the line break and the
    // trailing space all have to survive.
    EXPECT_EQ(*d.find(u"spaced")->asString(), QStringLiteral("  two\n lines "));
    // Qt compares a null and an empty QString as equal, so this holds for either; what matters is
    // that the self-closed element yields a string at all.
    EXPECT_EQ(*d.find(u"empty")->asString(), QString());
    EXPECT_EQ(d.find(u"negative")->asInteger(), -42);
    EXPECT_EQ(d.find(u"largest")->asInteger(), std::numeric_limits<qint64>::max());
    // The digits alone, 9223372036854775808, are one more than the largest qint64, so a reader
    // that parses them before applying the sign would overflow here.
    EXPECT_EQ(d.find(u"smallest")->asInteger(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(d.find(u"hex")->asInteger(), 31);
    EXPECT_EQ(d.find(u"real")->asDouble(), 2.5);
    EXPECT_EQ(d.find(u"exponent")->asDouble(), -0.001);
    EXPECT_EQ(d.find(u"infinite")->asDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.find(u"yes")->asBool(), true);
    EXPECT_EQ(d.find(u"no")->asBool(), false);
    // Seconds count from 2001-01-01T00:00:00Z: one day of 86400 plus one second. The next date
    // lies a second before that origin and has to come out negative.
    EXPECT_EQ(d.find(u"date")->asDate()->seconds, 86401.0);
    EXPECT_EQ(d.find(u"before")->asDate()->seconds, -1.0);
    // The base64 text is split over two lines that decode as one run of four bytes. The length is
    // given explicitly because the first byte is zero and would end a C string.
    EXPECT_EQ(*d.find(u"data")->asData(), QByteArray("\x00\xff\x01\x02", 4));
    EXPECT_EQ(d.find(u"reference")->asUid(), Uid{7});
    const Array &list = *d.find(u"list")->asArray();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asInteger(), 1);
    EXPECT_TRUE(list[1].asArray() && list[1].asArray()->empty());
    EXPECT_TRUE(list[2].asDict() && list[2].asDict()->keys.empty());
    // The type under CF$UID decides: an integer made the reference above, while a string leaves an
    // ordinary dictionary.
    EXPECT_TRUE(d.find(u"not a reference")->asDict());
}

TEST(XmlPlist, ReadsEncodingsAndLayoutsOfOtherWriters)
{
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><array><string>Ré</string></array></plist>");
    // The byte order mark tells the reader that the text is big-endian, since the declaration in
    // it says no more than UTF-16.
    auto utf16 = QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const QByteArray cases[] = {
        QByteArray(utf16.encode(text)),
        "\xef\xbb\xbf<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>R\xc3\xa9</string></array></plist>",
        "  \n<plist><!-- c --><array>\n<string>R\xc3\xa9</string><?pi x?></array></plist>\n<!-- after -->",
    };
    for (const QByteArray &xml : cases) {
        // The quick check has to agree with the reader on each layout, including the one that
        // starts with white space and has no XML declaration.
        ASSERT_TRUE(looksLikeXmlPlist(xml)) << xml.toStdString();
        const auto read = readXmlPlist(xml);
        ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
        EXPECT_EQ(*read.value().asArray()->front().asString(), QStringLiteral("Ré"));
    }
    EXPECT_FALSE(looksLikeXmlPlist("bplist00"));
    EXPECT_FALSE(looksLikeXmlPlist("plain text"));
}

TEST(XmlPlist, RefusesWhatItCannotReadSafely)
{
    QByteArray deep; // 100 000 arrays, each holding the next
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    // Closing as many arrays as were opened keeps the text well formed, so depth is the one ground
    // for refusing it.
    for (int i = 0; i < 100000; ++i)
        deep += "</array>";
    // Bounded rows sit just past their limit: two nested arrays against a depth of 1, and an array
    // with three booleans against 3 values, which shows that the array itself counts. For 64 bytes
    // the wrapping alone is too long. The input cut at 120 bytes ends inside the document type.
    const struct
    {
        const char *name;
        QByteArray input;
        Code code;
        // Rows that name no bounds get the defaults through this initialiser.
        Limits limits = {};
    } cases[] = {
        {"entity declarations (a billion laughs)",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<plist><string>&b;</string></plist>",
         Code::Malformed},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<plist><string>&x;</string></plist>",
         Code::Malformed},
        {"an undeclared entity", document("<string>&x;</string>"), Code::Malformed},
        {"not well formed", document("<array><string>a</array>"), Code::Malformed},
        {"cut short", document("<array><string>a</string>").left(120), Code::Malformed},
        {"no plist element", "<?xml version=\"1.0\"?><array/>", Code::Malformed},
        {"an empty plist element", document(""), Code::Malformed},
        {"two values", document("<true/><false/>"), Code::Malformed},
        {"text between values", document("<array>x<true/></array>"), Code::Malformed},
        {"an unknown element", document("<set/>"), Code::Malformed},
        {"a key outside a dictionary", document("<array><key>a</key></array>"), Code::Malformed},
        {"a value without a key", document("<dict><string>a</string></dict>"), Code::Malformed},
        {"a key without a value", document("<dict><key>a</key></dict>"), Code::Malformed},
        {"an element inside a string", document("<string>a<true/></string>"), Code::Malformed},
        {"content in a boolean", document("<true>yes</true>"), Code::Malformed},
        {"a word for an integer", document("<integer>12abc</integer>"), Code::Malformed},
        {"an empty integer", document("<integer/>"), Code::Malformed},
        {"an integer past 64 bits", document("<integer>9223372036854775808</integer>"), Code::Malformed},
        {"a word for a real", document("<real>two</real>"), Code::Malformed},
        {"a date without its zone", document("<date>2001-01-01T00:00:00</date>"), Code::Malformed},
        {"a date that is none", document("<date>2001-13-45T00:00:00Z</date>"), Code::Malformed},
        {"data that is not base64", document("<data>AP8!</data>"), Code::Malformed},
        {"data with a letter outside ASCII", document("<data>AP\xc3\xa9=</data>"), Code::Malformed},
        {"an object reference past 32 bits", document("<dict><key>CF$UID</key><integer>4294967296</integer></dict>"),
         Code::Malformed},
        {"a byte that is no UTF-8", document("<string>\xff</string>"), Code::Malformed},
        {"100 000 levels deep", document(deep), Code::TooDeep},
        {"deeper than the bound", document("<array><array><true/></array></array>"), Code::TooDeep,
         limits(1 << 20, 1, 100)},
        {"more values than the bound", document("<array><true/><true/><true/></array>"), Code::TooLarge,
         limits(1 << 20, 10, 3)},
        {"more bytes than the bound", document("<true/>"), Code::TooLarge, limits(64, 10, 100)},
    };
    for (const auto &c : cases) {
        const auto read = readXmlPlist(c.input, c.limits);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().code, c.code) << c.name << ": " << read.error().message.toStdString();
        EXPECT_FALSE(read.error().message.isEmpty()) << c.name;
    }
}
