/*
 * Turns trees of QVariant values into keyed archives and back, and checks the values, the bytes
 * and the refusals on the way. Some archives come from encodeKeyedArchive; others are built object
 * by object with the helpers, written by Python's plistlib or loaded from fixture files, so reader
 * and writer are not checked only against each other. An archive is a flat object list whose
 * entries refer to each other by UID, which is why many tests depend on exact positions. Trees are
 * compared by expectSame, which also compares types, and refusals by their error code. The last
 * test covers deepCopyArray, which refuses what cannot be archived.
 */
#include "ArchiveBuilders.h"

#include "platform/ArchivedClasses.h"
#include "platform/ColorArchive.h"
#include "platform/DeepCopy.h"
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QPointF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace vellora::platform;
using namespace vellora::testing;
using Code = ArchiveError::Code;

namespace {

// Archives store dates as seconds in a double. The 125 milliseconds are an exact binary fraction,
// 0.125, so the date survives without rounding.
const QDateTime kDate = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20, 125), Qt::UTC);

// Every kind a document holds, nested, with the number kinds that must survive.
QVariantMap everyKind()
{
    // The int and longlong entries differ in QVariant type as well as in size: 1 << 40 needs more
    // than 32 bits. The data starts with a zero byte, so its length is given explicitly; otherwise
    // the literal would end there.
    QVariantMap item{{QStringLiteral("int"), 42},
                     {QStringLiteral("negative"), -7},
                     {QStringLiteral("longlong"), qlonglong(1) << 40},
                     {QStringLiteral("negativeLonglong"), -(qlonglong(1) << 40)},
                     {QStringLiteral("bool"), true},
                     {QStringLiteral("false"), false},
                     {QStringLiteral("float"), 0.1f},
                     {QStringLiteral("double"), 0.1},
                     {QStringLiteral("date"), kDate},
                     {QStringLiteral("data"), QByteArray("\x00\xff", 2)},
                     {QStringLiteral("emptyData"), QByteArray()},
                     {QStringLiteral("ascii"), QStringLiteral("plain")},
                     {QStringLiteral("unicode"), QStringLiteral("Grüße 🌍 “quoted”")},
                     {QStringLiteral("empty"), QString()}};
    // The same map appears under "item" and again inside "list", and the number 1 comes twice in a
    // row, so the trip also covers repeated values. Empty containers stand at the top level and
    // inside a list.
    return QVariantMap{
        {QStringLiteral("item"), item},
        {QStringLiteral("list"), QVariantList{item, QVariantList{}, QVariantMap{}, 1, 1, QStringLiteral("plain")}},
        {QStringLiteral("emptyMap"), QVariantMap{}},
        {QStringLiteral("emptyList"), QVariantList{}}};
}

// Compares values and their kinds all the way down (QVariant's == converts between numbers).
void expectSame(const QVariant &actual, const QVariant &expected, const std::string &path = "root")
{
    // Fatal checks return only from this call. A mismatch in one child therefore ends the
    // comparison of that child, and its siblings are still compared.
    ASSERT_EQ(actual.typeId(), expected.typeId()) << path;
    if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = actual.toMap(), e = expected.toMap();
        // The keys must match first: a key missing from the actual map would otherwise be compared
        // as an invalid value, and an extra key would go unseen.
        ASSERT_EQ(a.keys(), e.keys()) << path;
        for (auto it = e.begin(); it != e.end(); ++it)
            expectSame(a.value(it.key()), it.value(), path + "." + it.key().toStdString());
    } else if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList(), e = expected.toList();
        ASSERT_EQ(a.size(), e.size()) << path;
        // The path grows with each level, as in root.list[0].int, so a failure deep in the tree
        // names its place.
        for (qsizetype i = 0; i < e.size(); ++i)
            expectSame(a[i], e[i], path + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(actual, expected) << path;
    }
}

// The refusal of the bytes; nothing when they decode.
std::optional<ArchiveError> decodeError(const QByteArray &bytes, const QStringList &allowed = documentArchiveClasses(),
                                        const plist::Limits &limits = {})
{
    // The error is taken only when decoding failed. The default arguments are the document's own
    // class list and the default limits, so a test names only what it changes.
    const auto result = decodeKeyedArchive(bytes, allowed, limits);
    return result.ok() ? std::nullopt : std::optional(result.error());
}

plist::Limits limitsWith(int maxDepth, qint64 maxValues)
{
    // Only depth and value count are set; the byte limit keeps its default.
    plist::Limits limits;
    limits.maxDepth = maxDepth;
    limits.maxValues = maxValues;
    return limits;
}

// XML has one kind of real: a single-precision number reads back as a double.
QVariant floatsAsDoubles(const QVariant &v)
{
    // Widening keeps the single-precision value: 0.1f becomes about 0.1000000015 and not the
    // double 0.1, and that is also what the text form of the number has to give back.
    if (v.typeId() == QMetaType::Float)
        return double(v.toFloat());
    if (v.typeId() == QMetaType::QVariantMap) {
        // The map is a copy, so writing through the references changes neither the caller's value
        // nor other holders of the same data.
        QVariantMap map = v.toMap();
        for (QVariant &item : map)
            item = floatsAsDoubles(item);
        return map;
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList list = v.toList();
        for (QVariant &item : list)
            item = floatsAsDoubles(item);
        return list;
    }
    return v;
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELLORA_FIXTURES_DIR "/archives/") + QLatin1String(name));
    // A missing file gives empty bytes. Callers check for that, or the bytes then fail to decode.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A document as the program stores it (settings areas, a file list, pages), with the
// values whose encoding is easy to get wrong: strings and numbers the archive itself
// uses, every integer width, signed zeros, counts on both sides of 15, text outside
// ASCII, shared values, and more than 255 objects so references and offsets widen.
QVariantMap storedDocumentTree()
{
    // The result is compared byte by byte with a stored fixture. Changing any key, value, type or
    // list order here changes the expected archive, so the tree has to stay as it is.
    const QDateTime base(QDate(2026, 6, 1), QTime(9, 30, 0, 250), Qt::UTC);
    QVariantList fileList;
    // Forty entries of eight fields bring the object count past 255, the most that one-byte
    // references can address. File 12, for example, gets the path /home/someone/Pictures/Trip
    // 1/IMG_0012.jpg.
    for (int i = 0; i < 40; ++i)
        fileList.append(QVariantMap{
            {QStringLiteral("filePath"),
             QStringLiteral("/home/someone/Pictures/Trip %1/IMG_%2.jpg").arg(i / 10).arg(i, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("fileSizeNumber"), qlonglong(4'000'000 + i)},
            {QStringLiteral("modifiedDate"), base.addSecs(i)},
            {QStringLiteral("creationDate"), base.addSecs(-86400)},
            {QStringLiteral("rowSelected"), i % 3 == 0},
            {QStringLiteral("pageItemKey_imageCustomScale"), 100.0f},
            {QStringLiteral("pageItemKey_captionType"), 1},
            {QStringLiteral("pageItemKey_captionText"), i % 2 ? QStringLiteral("Café №%1").arg(i) : QString()}});
    QVariantList pages;
    for (int p = 0; p < 3; ++p) {
        QVariantList cells;
        // The twelve cells take picture indexes 0 to 11. On every page the angles run from -1.5 to
        // 1.5 and the frames start at 0, 200, 400 and 600, so equal values turn up again on each
        // page.
        for (int c = 0; c < 4; ++c)
            cells.append(QVariantMap{{QStringLiteral("pictureIndex"), p * 4 + c},
                                     {QStringLiteral("frameAngle"), float(c) - 1.5f},
                                     {QStringLiteral("frame"), QStringLiteral("{{%1, 20}, {180, 120}}").arg(c * 200)}});
        pages.append(QVariantMap{{QStringLiteral("cells"), cells}, {QStringLiteral("pageNumber"), p + 1}});
    }
    // Pairs stand on both sides of each width: 255 and 256, 65535 and 65536, 2^32 - 1 and 2^32.
    // The number 7 appears as int and as qlonglong, and zero with both signs, since values that
    // compare equal may still need different bytes.
    QVariantMap numbers{
        {QStringLiteral("zero"), 0},
        {QStringLiteral("byte"), 255},
        {QStringLiteral("twoBytes"), 256},
        {QStringLiteral("twoBytesTop"), 65535},
        {QStringLiteral("fourBytes"), 65536},
        {QStringLiteral("fourBytesTop"), qlonglong(0xffffffffLL)},
        {QStringLiteral("eightBytes"), qlonglong(1) << 32},
        {QStringLiteral("minusOne"), -1},
        {QStringLiteral("lowest"), std::numeric_limits<qlonglong>::min()},
        {QStringLiteral("highest"), std::numeric_limits<qlonglong>::max()},
        {QStringLiteral("sameAsInt"), qlonglong(7)},
        {QStringLiteral("int"), 7},
        {QStringLiteral("archiveVersion"), 100000},
        {QStringLiteral("float"), 0.1f},
        {QStringLiteral("negativeZeroFloat"), -0.0f},
        {QStringLiteral("zeroFloat"), 0.0f},
        {QStringLiteral("double"), 0.1},
        {QStringLiteral("negativeZero"), -0.0},
        {QStringLiteral("infinity"), std::numeric_limits<double>::infinity()},
        {QStringLiteral("halfSecond"), 0.5},
        {QStringLiteral("dateOfHalfSecond"), QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC)},
        {QStringLiteral("beforeEpoch"), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false}};
    // A property list keeps a length of up to 14 in the marker byte itself and writes longer ones
    // separately, so fourteen and fifteen characters take different paths. A length of 300 no
    // longer fits in one byte either.
    QVariantMap texts{{QStringLiteral("empty"), QString()},
                      {QStringLiteral("fourteen"), QStringLiteral("abcdefghijklmn")},
                      {QStringLiteral("fifteen"), QStringLiteral("abcdefghijklmno")},
                      {QStringLiteral("long"), QString(300, QLatin1Char('x'))},
                      {QStringLiteral("unicode"), QStringLiteral("Grüße 🌍 “quoted”")},
                      {QStringLiteral("unicodeFifteen"), QStringLiteral("ééééééééééééééé")},
                      {QStringLiteral("archiveNames"),
                       QVariantList{QStringLiteral("$null"), QStringLiteral("NSObject"), QStringLiteral("NS.keys"),
                                    QStringLiteral("$class"), QStringLiteral("NSKeyedArchiver"), QStringLiteral("root"),
                                    QStringLiteral("NSMutableArray"), QStringLiteral("$objects")}},
                      {QStringLiteral("emptyData"), QByteArray()},
                      {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
                      {QStringLiteral("dataFifteen"), QByteArray(15, '\x7f')},
                      {QStringLiteral("dataLong"), QByteArray(300, '\x02')},
                      {QStringLiteral("sameAsData"), QByteArray("\x00\x01\xff", 3)}};
    // "Shared" brings back the whole numbers map, one of the texts and single numbers already used
    // above, so the fixture also fixes how repeated values are stored.
    return QVariantMap{{QStringLiteral("documentVersion"), 8.0},
                       {QStringLiteral("Numbers"), numbers},
                       {QStringLiteral("Texts"), texts},
                       {QStringLiteral("File List"), fileList},
                       {QStringLiteral("Page Info"), QVariantMap{{QStringLiteral("pageInfoArray"), pages},
                                                                 {QStringLiteral("emptyList"), QVariantList{}},
                                                                 {QStringLiteral("emptyMap"), QVariantMap{}}}},
                       {QStringLiteral("Shared"),
                        QVariantList{numbers, texts.value(QStringLiteral("unicode")), 7, qlonglong(7), 0.1f, 0.1}}};
}

// Where two byte strings first differ, for a message shorter than both.
std::string firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    // When one string is the beginning of the other, the loop stops at the shorter size and the
    // message gives that as the position.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size())
           + ", first difference at " + std::to_string(i);
}

} // namespace

// The tree is built a second time for the comparison, so it is compared with fresh values and not
// with the one that was encoded.
TEST(KeyedArchive, EveryValueKindSurvivesARoundTrip)
{
    const auto bytes = encodeKeyedArchive(everyKind());
    ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
    const auto decoded = decodeKeyedArchive(bytes.value(), documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(decoded.value(), everyKind());
}

// Encoding goes depth first and gives each object the next number when it is reached. The tree is
// small enough to follow by hand: 1 is the map, 2 its key, 3 the outer list, 4 the text, 5 the
// inner list, 6 the array class and 7 the dictionary class.
TEST(KeyedArchive, ObjectsTakeTheirIdsInEncodeOrder)
{
    const QVariantMap tree{{QStringLiteral("k"), QVariantList{QStringLiteral("x"), QVariantList{}}}};
    // The archive is read back as a plain property list, so the test sees the raw object list and
    // not the decoded values.
    const auto top = plist::readBinaryPlist(encodeKeyedArchive(tree).value());
    ASSERT_TRUE(top.ok());
    const plist::Array &o = *top.value().asDict()->find(u"$objects")->asArray();
    // Fatal, because the checks below index the list directly and would run past the end of a
    // shorter one.
    ASSERT_EQ(o.size(), 8u);
    // $null, the map, its key, the outer list, "x", the inner list; a class record
    // follows the children of the first object that needed it.
    EXPECT_EQ(*o[0].asString(), QStringLiteral("$null"));
    EXPECT_EQ(o[1].asDict()->find(u"NS.keys")->asArray()->front().asUid(), plist::Uid{2});
    EXPECT_EQ(o[1].asDict()->find(u"NS.objects")->asArray()->front().asUid(), plist::Uid{3});
    EXPECT_EQ(*o[2].asString(), QStringLiteral("k"));
    EXPECT_EQ(*o[4].asString(), QStringLiteral("x"));
    // The outer list refers to "x" and the inner list in that order, so its last reference is 5.
    EXPECT_EQ(o[3].asDict()->find(u"NS.objects")->asArray()->back().asUid(), plist::Uid{5});
    EXPECT_EQ(o[5].asDict()->find(u"$class")->asUid(), plist::Uid{6});
    EXPECT_EQ(o[3].asDict()->find(u"$class")->asUid(), plist::Uid{6}); // recorded once
    // The inner list is the first array to be completed, so its class comes right after it as 6.
    // The map is completed last, which puts its class at 7.
    EXPECT_EQ(*o[6].asDict()->find(u"$classname")->asString(), QStringLiteral("NSMutableArray"));
    EXPECT_EQ(o[1].asDict()->find(u"$class")->asUid(), plist::Uid{7});
    EXPECT_EQ(*o[7].asDict()->find(u"$classname")->asString(), QStringLiteral("NSMutableDictionary"));
}

TEST(KeyedArchive, ReadsImmutableClassesAndMutableStringAndDataRecords)
{
    // Top keys in another order than ours, immutable containers, a float and a 16-byte
    // free form: what archives written elsewhere hold.
    std::vector<Value> objects{
        dict({{"NS.keys", uids({2, 3, 4, 5, 6})}, {"NS.objects", uids({7, 9, 11, 13, 14})}, {"$class", uid(16)}}),
        str("name"),
        str("blob"),
        str("when"),
        str("list"),
        str("scale"),
        dict({{"$class", uid(8)}, {"NS.string", str("Ré")}}),
        classRec({"NSMutableString", "NSString", "NSObject"}),
        dict({{"NS.data", Value::data("\x01\x02")}, {"$class", uid(10)}}),
        classRec({"NSMutableData", "NSData", "NSObject"}),
        dict({{"NS.time", Value::real64(0.5)}, {"$class", uid(12)}}),
        classRec({"NSDate", "NSObject"}),
        dict({{"NS.objects", uids({2, 14})}, {"$class", uid(15)}}),
        Value::real32(2.5f),
        classRec({"NSArray", "NSObject"}),
        classRec({"NSDictionary", "NSObject"}),
    };
    // With $null put in front, every object moves up by one: the first in the list above becomes
    // UID 1, the root, and the dictionary class at its end UID 16.
    objects.insert(objects.begin(), str("$null"));
    // The frame is written out here by hand, with $objects ahead of $top and $archiver, because
    // the reader has to find these entries by name and not by position.
    const QByteArray bytes = plist::writeBinaryPlist(dict({{"$objects", Value::array(objects)},
                                                           {"$top", dict({{"root", uid(1)}})},
                                                           {"$archiver", str("NSKeyedArchiver")},
                                                           {"$version", Value::integer(100000)}}))
                                 .value();
    const auto decoded = decodeKeyedArchive(bytes, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    // The records come back as plain values: the mutable string as text and the time of 0.5 as
    // half a second after the start of 2001. UID 2 serves both as a key and as a list element, so
    // "name" also appears inside the list.
    expectSame(decoded.value(),
               QVariantMap{{QStringLiteral("name"), QStringLiteral("Ré")},
                           {QStringLiteral("blob"), QByteArray("\x01\x02")},
                           {QStringLiteral("when"), QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC)},
                           {QStringLiteral("list"), QVariantList{QStringLiteral("name"), 2.5f}},
                           {QStringLiteral("scale"), 2.5f}});
}

// The class and UID of the value under `key` in an archive's root dictionary; "inline"
// for a value stored as itself.
std::pair<QString, quint32> classUnder(const QByteArray &bytes, const char *key)
{
    // Expects an archive whose root is a dictionary with string keys, as the tests here write it,
    // and uses the lookups without further checks. An archive that cannot be opened, or a key that
    // is not there, gives an empty name and UID 0.
    const auto archive = KeyedArchiveReader::open(bytes);
    if (!archive)
        return {};
    const plist::Dict *root = archive.value().record(archive.value().root());
    const plist::Array &keys = *root->find(u"NS.keys")->asArray();
    // Keys and values are two parallel lists, so the value belonging to a key stands at the same
    // index.
    const plist::Array &values = *root->find(u"NS.objects")->asArray();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (*archive.value().object(*keys[i].asUid())->asString() != QLatin1String(key))
            continue;
        QString className;
        const plist::Uid value = *values[i].asUid();
        // record() fills in the class name when the object is a record; a value stored as itself
        // gives no record, and the name becomes "inline". The UID is returned too, so callers can
        // tell one shared object from two equal ones.
        return {archive.value().record(value, &className) ? className : QStringLiteral("inline"), value.value};
    }
    return {};
}

// A decoded value keeps the memory that it was mutable, although QString and QByteArray have no
// such notion themselves. That memory belongs to the decoded value and not to its text, so
// "plain", which holds the same text as the mutable "same", is still written as a plain string.
TEST(KeyedArchive, MutableStringsAndDataAreWrittenBackAsMutableUntilChanged)
{
    // "same" and "shared" hold one mutable string; "none" is an empty mutable one.
    const QByteArray bytes = archive({
        dict(
            {{"NS.keys", uids({2, 3, 4, 5, 6, 7})}, {"NS.objects", uids({8, 8, 10, 12, 13, 14})}, {"$class", uid(15)}}),
        str("same"),
        str("shared"),
        str("data"),
        str("plain"),
        str("none"),
        str("plainNone"),
        dict({{"$class", uid(9)}, {"NS.string", str("text")}}),
        classRec({"NSMutableString", "NSString", "NSObject"}),
        dict({{"NS.data", Value::data("\x01\x02")}, {"$class", uid(11)}}),
        classRec({"NSMutableData", "NSData", "NSObject"}),
        str("text"),
        dict({{"$class", uid(9)}, {"NS.string", str("")}}),
        str(""),
        classRec({"NSMutableDictionary", "NSDictionary", "NSObject"}),
    });
    const auto decoded = decodeKeyedArchive(bytes, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    // Copying the map only shares its values, and untouched entries keep their class. Replacing
    // one entry leaves the other entries as they were.
    QVariantMap map = decoded.value().toMap();
    EXPECT_EQ(map.value(QStringLiteral("none")).toString(), QString());

    auto written = encodeKeyedArchive(map);
    ASSERT_TRUE(written.ok());
    const struct
    {
        const char *key;
        const char *className;
    } kept[] = {{"same", "NSMutableString"}, {"shared", "NSMutableString"}, {"data", "NSMutableData"},
                {"plain", "inline"},         {"none", "NSMutableString"},   {"plainNone", "inline"}};
    // "none" and "plainNone" are both empty texts and must still be told apart, so empty values
    // cannot be left out of this.
    for (const auto &c : kept)
        EXPECT_EQ(classUnder(written.value(), c.key).first.toStdString(), c.className) << c.key;
    // Equal class names would also fit two separate records. Only the equal UIDs show that both
    // keys point to one object.
    EXPECT_EQ(classUnder(written.value(), "same").second, classUnder(written.value(), "shared").second)
        << "one object, as it was read";

    // A value set anew, even to the same text, is the program's own: immutable.
    map.insert(QStringLiteral("same"), QString(QStringLiteral("te")) + QStringLiteral("xt"));
    map.insert(QStringLiteral("data"), QByteArray("\x01\x02"));
    written = encodeKeyedArchive(map);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(classUnder(written.value(), "same").first.toStdString(), "inline");
    EXPECT_EQ(classUnder(written.value(), "data").first.toStdString(), "inline");
    EXPECT_EQ(classUnder(written.value(), "shared").first.toStdString(), "NSMutableString");
}

// Each string made in the loop is gone before the next one is made, so remembering them must not
// add up over a long session.
TEST(KeyedArchive, MutableValuesNoLongerHeldAreForgotten)
{
    const qsizetype before = archivedClasses::rememberedCount();
    for (int i = 0; i < 100000; ++i)
        archivedClasses::rememberMutable(QString::number(i));
    // The margin of 5000 allows dead entries to be cleared in batches; what counts is that 100,000
    // remembered strings do not leave 100,000 entries.
    EXPECT_LT(archivedClasses::rememberedCount(), before + 5000);
}

TEST(KeyedArchive, PythonPlistlibReadsOurArchives)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // The fractions, 0.5 and 2.25, are exact in binary and in decimal, so they can pass through
    // Python's JSON output and be compared without a tolerance.
    const QVariantMap tree{{QStringLiteral("int"), -7},
                           {QStringLiteral("big"), qlonglong(1) << 40},
                           {QStringLiteral("bool"), true},
                           {QStringLiteral("float"), 0.5f},
                           {QStringLiteral("double"), 2.25},
                           {QStringLiteral("text"), QStringLiteral("Grüße 🌍")},
                           {QStringLiteral("data"), QByteArray("\x00\xff", 2)},
                           {QStringLiteral("date"), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC)},
                           {QStringLiteral("list"), QVariantList{1, QVariantList{}, QVariantMap{}}}};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tree.archive")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeKeyedArchive(tree).value());
    // Closing writes out the buffer before the other process opens the file.
    file.close();

    // An independent reader: resolves the object graph and checks the archive's frame.
    const char *script = R"(
import json, plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'), fmt=plistlib.FMT_BINARY)
assert d['$archiver'] == 'NSKeyedArchiver' and d['$version'] == 100000, 'frame'
objs = d['$objects']
assert objs[0] == '$null', 'null'
def res(u):
    assert isinstance(u, plistlib.UID)
    o = objs[u.data]
    if isinstance(o, dict):
        cls = objs[o['$class'].data]
        name = cls['$classname']
        assert cls['$classes'][0] == name and cls['$classes'][-1] == 'NSObject', 'classes'
        if name == 'NSMutableDictionary':
            return {res(k): res(v) for k, v in zip(o['NS.keys'], o['NS.objects'])}
        if name == 'NSMutableArray':
            return [res(v) for v in o['NS.objects']]
        if name == 'NSDate':
            return {'date': o['NS.time']}
        raise Exception(name)
    if isinstance(o, bytes):
        return {'data': o.hex()}
    return o
print(json.dumps(res(d['$top']['root']), sort_keys=True))
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), file.fileName()});
    // A reader that hangs fails the test after 30 seconds instead of blocking the run.
    ASSERT_TRUE(process.waitForFinished(30000));
    // A failed assert in the script ends Python with a non-zero code, and its message on the error
    // stream then becomes the failure text.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The script prints what JSON has no kind for in its own way: data as hexadecimal digits, a
    // date as its seconds since the start of 2001. January 2 and half a second is 86400 + 0.5.
    const QJsonDocument expected = QJsonDocument::fromJson(R"({"int": -7, "big": 1099511627776, "bool": true,
        "float": 0.5, "double": 2.25, "text": "Grüße 🌍", "data": {"data": "00ff"},
        "date": {"date": 86400.5}, "list": [1, [], {}]})");
    // Comparing parsed documents ignores spacing and key order, which JSON leaves open.
    EXPECT_EQ(QJsonDocument::fromJson(process.readAllStandardOutput()), expected);
}

// This is the opposite direction of the test above. The list refers to UIDs 2, 13, 16 and 17: the
// key "name" used again as a value, a negative number beyond 32 bits, a boolean and a fraction.
TEST(KeyedArchive, ReadsArchivesThatPythonPlistlibWrites)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Another writer lays out the same graph its own way: sorted top keys, its own
    // offset and reference sizes, immutable containers and the mutable string and data records.
    const char *script = R"(
import plistlib, sys
U = plistlib.UID
objs = ['$null',
    {'NS.keys': [U(2), U(3), U(4), U(5)], 'NS.objects': [U(6), U(8), U(10), U(12)], '$class': U(14)},
    'name', 'blob', 'when', 'list',
    {'$class': U(7), 'NS.string': 'Gr\u00fc\u00dfe'},
    {'$classname': 'NSMutableString', '$classes': ['NSMutableString', 'NSString', 'NSObject']},
    {'NS.data': b'\x01\x02', '$class': U(9)},
    {'$classname': 'NSMutableData', '$classes': ['NSMutableData', 'NSData', 'NSObject']},
    {'NS.time': 86400.5, '$class': U(11)},
    {'$classname': 'NSDate', '$classes': ['NSDate', 'NSObject']},
    {'NS.objects': [U(2), U(13), U(16), U(17)], '$class': U(15)},
    -(1 << 40),
    {'$classname': 'NSDictionary', '$classes': ['NSDictionary', 'NSObject']},
    {'$classname': 'NSArray', '$classes': ['NSArray', 'NSObject']},
    True, 2.25]
top = {'$version': 100000, '$archiver': 'NSKeyedArchiver', '$top': {'root': U(1)}, '$objects': objs}
open(sys.argv[1], 'wb').write(plistlib.dumps(top, fmt=plistlib.FMT_BINARY))
)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("python.archive"));
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(process.waitForFinished(30000));
    // If Python could not write the file, its own message is shown here, ahead of a decoding error
    // that would say less.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    const auto decoded = decodeKeyedArchive(file.readAll(), documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(
        decoded.value(),
        QVariantMap{{QStringLiteral("name"), QStringLiteral("Grüße")},
                    {QStringLiteral("blob"), QByteArray("\x01\x02")},
                    {QStringLiteral("when"), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC)},
                    {QStringLiteral("list"), QVariantList{QStringLiteral("name"), -(qlonglong(1) << 40), true, 2.25}}});
}

// Refusing is the only acceptable answer here, since a value dropped without notice would be lost
// from the saved document. The unsigned 5u is refused although the int 5 is fine, and a point deep
// inside a map refuses the whole tree.
TEST(KeyedArchive, RefusesValuesItCannotArchive)
{
    QVariant deep = 1; // 300 lists, each holding the next
    // Each round wraps the last value in one more list, so 300 rounds go past the depth the
    // encoder accepts.
    for (int i = 0; i < 300; ++i)
        deep = QVariantList{deep};
    const struct
    {
        QVariant value;
        Code code;
    } cases[] = {
        {QVariant(), Code::Unsupported},
        {QVariant(QPointF(1, 2)), Code::Unsupported},
        {QVariant(QDateTime()), Code::Unsupported},
        {QVariant(5u), Code::Unsupported},
        {QVariantMap{{QStringLiteral("deep"), QVariantList{QVariant::fromValue(QPointF())}}}, Code::Unsupported},
        {deep, Code::TooDeep}};
    for (const auto &c : cases) {
        const auto bytes = encodeKeyedArchive(c.value);
        ASSERT_FALSE(bytes.ok()) << c.value.typeName();
        EXPECT_EQ(bytes.error().code, c.code) << c.value.typeName();
    }
}

TEST(KeyedArchive, CopiesOfATextShareOneObjectAndTextsOverTheSameCharactersDoNot)
{
    // fromRawData does not copy the characters, so the array is static and stays valid for every
    // string built over it.
    static const char16_t chars[] = u"abcdef";
    const QString shared = QStringLiteral("shared text");
    // The two raw strings start at the same address but hold 3 and 6 characters. Recognising a
    // repeated text by its address alone would store "abcdef" as "abc". The last element has the
    // shared text in storage of its own and must still end up as the same object.
    const QVariantList tree{shared, QString(shared), QString::fromRawData(reinterpret_cast<const QChar *>(chars), 3),
                            QString::fromRawData(reinterpret_cast<const QChar *>(chars), 6),
                            QString::fromUtf16(u"shared text")};
    const auto bytes = encodeKeyedArchive(tree);
    ASSERT_TRUE(bytes.ok());
    const auto top = plist::readBinaryPlist(bytes.value());
    ASSERT_TRUE(top.ok());
    // $null, the list, "shared text", "abc", "abcdef", the class record.
    EXPECT_EQ(top.value().asDict()->find(u"$objects")->asArray()->size(), 6u);
    const auto decoded = decodeKeyedArchive(bytes.value(), documentArchiveClasses());
    ASSERT_TRUE(decoded.ok());
    // The object count alone could be right with wrong references, so the decoded order is checked
    // as well.
    expectSame(decoded.value(), QVariantList{shared, shared, QStringLiteral("abc"), QStringLiteral("abcdef"), shared});
}

// The stored bytes are reached in three ways: from the tree built in code, from the decoded
// fixture, and from the property list layer alone. Together the results show which layer a change
// in the bytes comes from.
TEST(KeyedArchive, WritesADocumentToTheSameBytesAsEarlierVersions)
{
    // The fixture was written by an earlier version of the writer: files of the same
    // document must not change, and what the reader gives back must write the same.
    const QByteArray stored = fixture("stored-document.archive");
    ASSERT_FALSE(stored.isEmpty());
    const auto written = encodeKeyedArchive(storedDocumentTree());
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    // Comparing inside EXPECT_TRUE keeps the test framework from printing both archives; the
    // helper names the place of the first difference instead.
    EXPECT_TRUE(written.value() == stored) << firstDifference(written.value(), stored);

    const auto decoded = decodeKeyedArchive(stored, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    // Byte equality here also means that decoding kept every number kind apart, because an int
    // read back as another kind could be written differently.
    const auto again = encodeKeyedArchive(decoded.value());
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value() == stored) << firstDifference(again.value(), stored);
    // This round knows nothing of archives and only reads and writes the property list. The
    // variable does not hide the namespace of the same name, because a name in front of :: is
    // looked up only among namespaces, types and templates.
    const auto plist = plist::readBinaryPlist(stored);
    ASSERT_TRUE(plist.ok());
    const auto rewritten = plist::writeBinaryPlist(plist.value());
    ASSERT_TRUE(rewritten.ok());
    EXPECT_TRUE(rewritten.value() == stored) << firstDifference(rewritten.value(), stored);
}

TEST(KeyedArchive, LargeArchivesMatchTheirObjectsLaidOutOneByOne)
{
    // 70,000 numbers: four-byte UIDs, references and offsets. The archive's objects laid
    // out by hand and written as a property list are the oracle.
    QVariantList numbers;
    std::vector<Value> objects;
    // Taking the kinds in turn gives 0, 1.5, "2", 3, 4.5, "5" and so on. No value appears twice,
    // so every element needs an object of its own and the layout can be written down without
    // working out what is shared.
    Value::Kind kinds[] = {Value::Kind::Integer, Value::Kind::Double, Value::Kind::String};
    plist::Array listUids;
    for (int i = 0; i < 70'000; ++i) {
        switch (kinds[i % 3]) {
        case Value::Kind::Integer:
            numbers.append(i);
            objects.push_back(Value::integer(i));
            break;
        case Value::Kind::Double:
            numbers.append(i + 0.5);
            objects.push_back(Value::real64(i + 0.5));
            break;
        default:
            numbers.append(QString::number(i));
            objects.push_back(Value::string(QString::number(i)));
        }
        // $null has UID 0 and the list itself UID 1, so element i is object i + 2.
        listUids.push_back(uid(quint32(i + 2)));
    }
    // The list goes to the front, where the element UIDs already expect it. The last element is
    // 69,999 + 2 = 70,001, which leaves 70,002 for the class record added at the end.
    objects.insert(objects.begin(), dict({{"NS.objects", Value::array(listUids)}, {"$class", uid(70'002)}}));
    objects.push_back(classRec({"NSMutableArray", "NSArray", "NSObject"}));
    const QByteArray expected = archive(objects);

    const auto written = encodeKeyedArchive(numbers);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    const QByteArray &b = written.value();
    // A binary property list ends in a 32-byte trailer whose seventh and eighth bytes give the
    // widths of offsets and references, hence 26 and 25 from the end. Numbers above 65,535 no
    // longer fit in two bytes, and the next width used is four.
    EXPECT_EQ(b.at(b.size() - 26), 4); // offsets
    EXPECT_EQ(b.at(b.size() - 25), 4); // references
    EXPECT_TRUE(b == expected) << firstDifference(b, expected);
    const auto decoded = decodeKeyedArchive(b, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    // The decoder has to handle the wide form as well, so matching bytes alone are not enough.
    expectSame(decoded.value(), numbers);
}

TEST(KeyedArchive, RejectsMalformedArchives)
{
    // The text "NSString" is there to be damaged below, and the date brings in a second class for
    // the case whose allowed list leaves it out.
    const QByteArray good = encodeKeyedArchive(QVariantList{QStringLiteral("NSString"), kDate}).value();
    // Works on a copy, so the rows do not affect each other. The replacements have the same length
    // as the originals; a longer or shorter one would shift the offsets and cause a different
    // error from the intended one.
    auto replaced = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray b = good;
        return b.replace(from, to);
    };
    // Builds the object at UID 1 and expects its class record right after it at UID 2, so callers
    // have to pass the class second.
    const auto arrayOf = [](Value objects) { return dict({{"NS.objects", objects}, {"$class", uid(2)}}); };
    const Value arrayClass = classRec({"NSMutableArray", "NSArray", "NSObject"});
    QByteArray deep; // 300 nested arrays
    {
        std::vector<Value> objects;
        // Object i holds object i + 1 and the last one is empty. The class record follows the 300
        // arrays and therefore has UID 301.
        for (quint32 i = 1; i <= 300; ++i)
            objects.push_back(dict({{"NS.objects", i < 300 ? uids({i + 1}) : uids({})}, {"$class", uid(301)}}));
        objects.push_back(arrayClass);
        deep = archive(objects);
    }
    QByteArray unfolding; // each array holds the next twice: 2^40 values once unfolded
    {
        std::vector<Value> objects;
        // Forty arrays take UIDs 1 to 40, the leaf 41 and the class 42. The nesting stays well
        // below the depth bound, so only counting the unfolded values can stop this archive.
        for (quint32 i = 1; i <= 40; ++i)
            objects.push_back(dict({{"NS.objects", uids({i + 1, i + 1})}, {"$class", uid(42)}}));
        objects.push_back(str("leaf"));
        objects.push_back(arrayClass);
        unfolding = archive(objects);
    }
    QByteArray manyObjects; // an empty array, and 100 strings nothing refers to
    {
        // The tree itself is a single empty list. With a bound of 3 values, the archive must be
        // refused for the number of its objects and not for the size of its tree.
        std::vector<Value> objects{arrayOf(uids({})), arrayClass};
        for (int i = 0; i < 100; ++i)
            objects.push_back(Value::string(QString::number(i)));
        manyObjects = archive(objects);
    }
    plist::Limits small;
    // Far fewer bytes than the valid archive has, so the size check refuses an input that would
    // otherwise decode.
    small.maxBytes = 64;

    const struct
    {
        // Each row names one kind of damage and the code expected for it. Because the last two
        // fields have defaults, only rows about allowed classes or limits need to give them.
        const char *name;
        QByteArray input;
        Code code;
        QStringList allowed = documentArchiveClasses();
        plist::Limits limits = {};
    } cases[] = {
        {"wrong magic", replaced("bplist00", "bplist01"), Code::Malformed},
        {"truncated", good.left(good.size() / 2), Code::Malformed},
        {"bad trailer sizes", good.left(good.size() - 26) + char(3) + good.right(25), Code::Malformed},
        {"ASCII byte >= 0x80", replaced("NSString", "NS\xe9tring"), Code::Malformed},
        {"oversize", good, Code::TooLarge, documentArchiveClasses(), small},
        {"plain property list", plist::writeBinaryPlist(dict({{"a", str("b")}})).value(), Code::NotKeyedArchive},
        {"another archiver", replaced("NSKeyedArchiver", "NSKeyedArchivex"), Code::NotKeyedArchive},
        {"objects not an array",
         plist::writeBinaryPlist(dict({{"$archiver", str("NSKeyedArchiver")},
                                       {"$version", Value::integer(100000)},
                                       {"$top", dict({{"root", uid(1)}})},
                                       {"$objects", dict({})}}))
             .value(),
         Code::NotKeyedArchive},
        {"root out of range", archive({}), Code::Malformed},
        {"UID out of range", archive({arrayOf(uids({9})), arrayClass}), Code::Malformed},
        {"nil inside an array", archive({arrayOf(uids({0})), arrayClass}), Code::WrongKind},
        {"array containing itself", archive({arrayOf(uids({1})), arrayClass}), Code::Cycle},
        {"nesting deeper than the bound", deep, Code::TooDeep},
        {"small file unfolding into a huge tree", unfolding, Code::TooLarge},
        {"disallowed class", archive({arrayOf(uids({})), classRec({"NSURL", "NSObject"})}), Code::DisallowedClass},
        {"class not in the caller's list",
         good,
         Code::DisallowedClass,
         {QStringLiteral("NSMutableArray"), QStringLiteral("NSString")}},
        {"record without a class name", archive({arrayOf(uids({})), dict({})}), Code::WrongKind},
        {"NS.objects not an array", archive({arrayOf(str("x")), arrayClass}), Code::WrongKind},
        {"NS.objects holding numbers", archive({arrayOf(Value::array({Value::integer(1)})), arrayClass}),
         Code::WrongKind},
        {"dictionary key not a string",
         archive({dict({{"NS.keys", uids({3})}, {"NS.objects", uids({3})}, {"$class", uid(2)}}),
                  classRec({"NSDictionary", "NSObject"}), Value::integer(1)}),
         Code::WrongKind},
        {"keys and values of unequal length",
         archive({dict({{"NS.keys", uids({3})}, {"NS.objects", uids({})}, {"$class", uid(2)}}),
                  classRec({"NSDictionary", "NSObject"}), str("k")}),
         Code::Malformed},
        {"date as a string", archive({dict({{"NS.time", str("now")}, {"$class", uid(2)}}), classRec({"NSDate"})}),
         Code::WrongKind},
        {"date out of range",
         archive({dict({{"NS.time", Value::real64(1e300)}, {"$class", uid(2)}}), classRec({"NSDate"})}),
         Code::Malformed},
        {"mutable string holding a UID",
         archive({dict({{"NS.string", uid(1)}, {"$class", uid(2)}}), classRec({"NSMutableString", "NSString"})}),
         Code::WrongKind},
        {"a bare UID as the root object", archive({uid(1)}), Code::WrongKind},
        {"class list that is a string",
         archive({arrayOf(uids({})), dict({{"$classname", str("NSArray")}, {"$classes", str("NSArray")}})}),
         Code::Malformed},
        {"class list holding a number",
         archive({arrayOf(uids({})), dict({{"$classname", str("NSArray")},
                                           {"$classes", Value::array({str("NSArray"), Value::integer(1)})}})}),
         Code::Malformed},
        {"class record without a class list", archive({arrayOf(uids({})), dict({{"$classname", str("NSArray")}})}),
         Code::Malformed},
        {"far more objects than values allowed", manyObjects, Code::TooLarge, documentArchiveClasses(),
         limitsWith(256, 3)},
    };
    // The undamaged archive must decode; otherwise the rows derived from it could be refused for a
    // reason of their own.
    ASSERT_TRUE(decodeKeyedArchive(good, documentArchiveClasses()).ok());
    for (const auto &c : cases) {
        const auto error = decodeError(c.input, c.allowed, c.limits);
        // Fatal because the next lines read the error, which is empty when the bytes decode.
        ASSERT_TRUE(error.has_value()) << c.name << ": decoded";
        // The code matters as much as the refusal: an array that contains itself must be reported
        // as a cycle, for instance, and not be caught later by the depth bound.
        EXPECT_EQ(error->code, c.code) << c.name << ": " << error->message.toStdString();
        EXPECT_FALSE(error->message.isEmpty()) << c.name;
    }
}

TEST(KeyedArchive, SharedObjectsDecodeToEqualValues)
{
    // Two entries pointing at one record: both read back whole.
    const QByteArray bytes =
        archive({dict({{"NS.objects", uids({3, 3})}, {"$class", uid(2)}}), classRec({"NSArray", "NSObject"}),
                 dict({{"NS.objects", uids({5})}, {"$class", uid(4)}}),
                 classRec({"NSMutableArray", "NSArray", "NSObject"}), Value::integer(9)});
    // The outer array refers to object 3 twice. Meeting an object again is a cycle only while that
    // object is still being read; here the first use is finished before the second begins, so both
    // must decode.
    const auto decoded = decodeKeyedArchive(bytes, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(decoded.value(), QVariantList{QVariantList{9}, QVariantList{9}});
}

TEST(KeyedArchive, TheValueBoundCountsTheValuesOfTheTree)
{
    // Each dictionary, key, array and scalar counts once; a shared object each time it is
    // used. An archive decodes with the bound at its count and not below it, however
    // few values it holds beside its records.
    const struct
    {
        const char *name;
        QVariant tree;
        // The flat dictionary counts 1 for itself, 3 keys and 3 values, which makes 7, although
        // the number 1 appears twice. The nested tree is a map, a key, a list, an empty map and a
        // date, which makes 5; class records do not count.
        qint64 values;
    } cases[] = {
        {"a flat dictionary",
         QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}, {QStringLiteral("c"), 1}},
         7},
        {"a flat array", QVariantList{1, 1, 2.5}, 4},
        {"nested", QVariantMap{{QStringLiteral("list"), QVariantList{QVariantMap{}, kDate}}}, 5},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = encodeKeyedArchive(c.tree).value();
        // Passing at exactly the count and failing at one less leaves no room for an error of one
        // in either direction.
        EXPECT_FALSE(decodeError(bytes, documentArchiveClasses(), limitsWith(256, c.values)).has_value()) << c.name;
        EXPECT_EQ(
            decodeError(bytes, documentArchiveClasses(), limitsWith(256, c.values - 1)).value_or(ArchiveError{}).code,
            Code::TooLarge)
            << c.name;
    }
}

TEST(KeyedArchive, ReadsOnlyTheObjectsItReaches)
{
    const Value arrayClass = classRec({"NSMutableArray", "NSArray", "NSObject"});
    // 300 arrays, each holding the next, and a damaged string at the bottom: the depth
    // bound ends the read before the damage is reached.
    std::vector<Value> chain;
    // The arrays take UIDs 1 to 300, the text comes at 301 and the class at 302.
    for (quint32 i = 1; i <= 300; ++i)
        chain.push_back(dict({{"NS.objects", uids({i + 1})}, {"$class", uid(302)}}));
    chain.push_back(str("DAMAGED"));
    chain.push_back(arrayClass);
    // The text is damaged after writing, with one byte swapped for another so that all offsets
    // stay right. A byte of 0x80 or more is invalid in a string marked as ASCII.
    const QByteArray deep = archive(chain).replace("DAMAGED", "DAM\xc1GED");
    // An object that nothing refers to is never read, damaged or not.
    const QByteArray unused =
        archive({dict({{"NS.objects", uids({})}, {"$class", uid(2)}}), arrayClass, str("DAMAGED")})
            .replace("DAMAGED", "DAM\xc1GED");

    // The damage is still there, but the depth error must come first: were every object checked up
    // front, the result would be Malformed.
    EXPECT_EQ(decodeError(deep).value_or(ArchiveError{}).code, Code::TooDeep);
    // With a bound of 400 the same bytes are read down to the damaged text. The fallback is a code
    // other than the expected one, so an archive that decodes by mistake fails the check too.
    EXPECT_EQ(decodeError(deep, documentArchiveClasses(), limitsWith(400, plist::Limits().maxValues))
                  .value_or(ArchiveError{Code::TooLarge, {}})
                  .code,
              Code::Malformed);
    // Here the damaged text is left out of the tree, and the result is the empty list without an
    // error.
    const auto decoded = decodeKeyedArchive(unused, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(decoded.value(), QVariantList{});
}

TEST(KeyedArchive, ReadsArchivesStoredAsXml)
{
    // As other writers store a small document: a mutable dictionary, a mutable string,
    // a date and numbers, with the archive's object references as CF$UID dictionaries.
    const QByteArray written = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>$archiver</key>
	<string>NSKeyedArchiver</string>
	<key>$objects</key>
	<array>
		<string>$null</string>
		<dict>
			<key>$class</key>
			<dict><key>CF$UID</key><integer>9</integer></dict>
			<key>NS.keys</key>
			<array>
				<dict><key>CF$UID</key><integer>2</integer></dict>
				<dict><key>CF$UID</key><integer>3</integer></dict>
				<dict><key>CF$UID</key><integer>4</integer></dict>
			</array>
			<key>NS.objects</key>
			<array>
				<dict><key>CF$UID</key><integer>5</integer></dict>
				<dict><key>CF$UID</key><integer>6</integer></dict>
				<dict><key>CF$UID</key><integer>8</integer></dict>
			</array>
		</dict>
		<string>documentVersion</string>
		<string>name</string>
		<string>when</string>
		<real>8</real>
		<dict>
			<key>$class</key>
			<dict><key>CF$UID</key><integer>7</integer></dict>
			<key>NS.string</key>
			<string>Gr&#xFC;&#xDF;e &amp; &#x1F30D;</string>
		</dict>
		<dict>
			<key>$classes</key>
			<array><string>NSMutableString</string><string>NSString</string><string>NSObject</string></array>
			<key>$classname</key>
			<string>NSMutableString</string>
		</dict>
		<dict>
			<key>$class</key>
			<dict><key>CF$UID</key><integer>10</integer></dict>
			<key>NS.time</key>
			<real>86400.5</real>
		</dict>
		<dict>
			<key>$classes</key>
			<array><string>NSMutableDictionary</string><string>NSDictionary</string><string>NSObject</string></array>
			<key>$classname</key>
			<string>NSMutableDictionary</string>
		</dict>
		<dict>
			<key>$classes</key>
			<array><string>NSDate</string><string>NSObject</string></array>
			<key>$classname</key>
			<string>NSDate</string>
		</dict>
	</array>
	<key>$top</key>
	<dict>
		<key>root</key>
		<dict><key>CF$UID</key><integer>1</integer></dict>
	</dict>
	<key>$version</key>
	<integer>100000</integer>
</dict>
</plist>
)";
    const auto decoded = decodeKeyedArchive(written, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    // A <real> without a fraction must stay a double, so the expected version is 8.0 and not the
    // integer 8. The name shows that character references and &amp; are resolved, even for a
    // character outside the 16-bit range.
    expectSame(decoded.value(),
               QVariantMap{{QStringLiteral("documentVersion"), 8.0},
                           {QStringLiteral("name"), QStringLiteral("Grüße & 🌍")},
                           {QStringLiteral("when"), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC)}});

    // The same files in both layouts read the same, colours included.
    const QByteArray binaryDocument = fixture("document.archive"), xmlDocument = fixture("document.xml");
    // An empty result means that the fixture could not be read, which is clearer here than as a
    // decoding error below.
    ASSERT_FALSE(xmlDocument.isEmpty());
    const auto fromBinary = decodeKeyedArchive(binaryDocument, documentArchiveClasses());
    const auto fromXml = decodeKeyedArchive(xmlDocument, documentArchiveClasses());
    ASSERT_TRUE(fromBinary.ok() && fromXml.ok()) << fromXml.error().message.toStdString();
    // The conversion is applied to the binary side, since the single precision kind is already
    // lost in the XML file and cannot be restored from it.
    expectSame(fromXml.value(), floatsAsDoubles(fromBinary.value()));
    const auto colour = colorFromArchivedData(fixture("color-rgb.xml"));
    ASSERT_TRUE(colour.has_value());
    // Colours go through a reader of their own, so both layouts are compared for them separately,
    // at 16 bits per channel.
    EXPECT_EQ(colour->rgba64(), colorFromArchivedData(fixture("color-rgb.archive"))->rgba64());

    // A $classes list that is no list of names is refused here as in binary archives.
    QByteArray badClasses = written;
    // Only the date's class list is changed and the text remains well-formed XML, so the refusal
    // has to come from checking the class record and not from the XML parser.
    badClasses.replace("<array><string>NSDate</string><string>NSObject</string></array>", "<string>NSDate</string>");
    EXPECT_EQ(decodeError(badClasses).value_or(ArchiveError{}).code, Code::Malformed);
}

// The archive goes from this writer through Python's XML to this reader. Python changes only the
// layout and does not resolve the object graph, so all references still have to be followed here.
TEST(KeyedArchive, ReadsOurArchivesConvertedToXmlByPythonPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tree.archive")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeKeyedArchive(everyKind()).value());
    file.close();
    // An independent writer of XML; it spells object references as CF$UID dictionaries.
    const char *script = R"(
import plistlib, sys
def xml(v):
    if isinstance(v, plistlib.UID): return {'CF$UID': v.data}
    if isinstance(v, dict): return {k: xml(x) for k, x in v.items()}
    if isinstance(v, list): return [xml(x) for x in v]
    return v
sys.stdout.buffer.write(plistlib.dumps(xml(plistlib.load(open(sys.argv[1], 'rb'))), fmt=plistlib.FMT_XML))
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), file.fileName()});
    ASSERT_TRUE(process.waitForFinished(30000));
    // Checked before the output is decoded, so that a Python error shows its own message and not a
    // complaint about incomplete XML.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const auto decoded = decodeKeyedArchive(process.readAllStandardOutput(), documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    // Single-precision numbers come back as doubles after the trip through XML, so the expected
    // tree is converted in the same way; every other kind must be unchanged.
    expectSame(decoded.value(), floatsAsDoubles(everyKind()));
}

// The copy must keep every kind of value apart, just as an archive does. It is all or nothing: one
// value that cannot be archived, here a point inside a map, gives no list at all and not a list
// with a gap.
TEST(DeepCopy, CopiesEveryKindAndRefusesWhatCannotBeArchived)
{
    const QVariantList pages{everyKind(), everyKind().value(QStringLiteral("list"))};
    const auto copy = deepCopyArray(pages);
    ASSERT_TRUE(copy.has_value());
    expectSame(*copy, pages);
    // An empty list is a successful copy holding an empty list, which callers must not confuse
    // with the empty optional of a refusal.
    EXPECT_EQ(deepCopyArray({}), QVariantList{});
    EXPECT_FALSE(deepCopyArray({QVariantMap{{QStringLiteral("at"), QPointF(1, 1)}}}).has_value());
}
