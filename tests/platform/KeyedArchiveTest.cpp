#include "ArchiveBuilders.h"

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

using namespace vellora::platform;
using namespace vellora::testing;
using Code = ArchiveError::Code;

namespace {

const QDateTime kDate = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20, 125), Qt::UTC);

// Every kind a document holds, nested, with the number kinds that must survive.
QVariantMap everyKind()
{
    QVariantMap item{{"int", 42},
                     {"negative", -7},
                     {"longlong", qlonglong(1) << 40},
                     {"negativeLonglong", -(qlonglong(1) << 40)},
                     {"bool", true},
                     {"false", false},
                     {"float", 0.1f},
                     {"double", 0.1},
                     {"date", kDate},
                     {"data", QByteArray("\x00\xff", 2)},
                     {"emptyData", QByteArray()},
                     {"ascii", QStringLiteral("plain")},
                     {"unicode", QStringLiteral("Grüße 🌍 “quoted”")},
                     {"empty", QString()}};
    return QVariantMap{{"item", item},
                       {"list", QVariantList{item, QVariantList{}, QVariantMap{}, 1, 1, QStringLiteral("plain")}},
                       {"emptyMap", QVariantMap{}},
                       {"emptyList", QVariantList{}}};
}

// Compares values and their kinds all the way down (QVariant's == converts between numbers).
void expectSame(const QVariant &actual, const QVariant &expected, const std::string &path = "root")
{
    ASSERT_EQ(actual.typeId(), expected.typeId()) << path;
    if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = actual.toMap(), e = expected.toMap();
        ASSERT_EQ(a.keys(), e.keys()) << path;
        for (auto it = e.begin(); it != e.end(); ++it)
            expectSame(a.value(it.key()), it.value(), path + "." + it.key().toStdString());
    } else if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList(), e = expected.toList();
        ASSERT_EQ(a.size(), e.size()) << path;
        for (qsizetype i = 0; i < e.size(); ++i)
            expectSame(a[i], e[i], path + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(actual, expected) << path;
    }
}

ArchiveError decodeError(const QByteArray &bytes, const QStringList &allowed = documentArchiveClasses(),
                         const plist::Limits &limits = {})
{
    const auto result = decodeKeyedArchive(bytes, allowed, limits);
    return result.ok() ? ArchiveError{Code::Malformed, QStringLiteral("(decoded)")} : result.error();
}

} // namespace

TEST(KeyedArchive, EveryValueKindSurvivesARoundTrip)
{
    const auto bytes = encodeKeyedArchive(everyKind());
    ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
    const auto decoded = decodeKeyedArchive(bytes.value(), documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(decoded.value(), everyKind());
}

TEST(KeyedArchive, ObjectsTakeTheirIdsInEncodeOrder)
{
    const QVariantMap tree{{"k", QVariantList{QStringLiteral("x"), QVariantList{}}}};
    const auto top = plist::readBinaryPlist(encodeKeyedArchive(tree).value());
    ASSERT_TRUE(top.ok());
    const plist::Array &o = *top.value().asDict()->find(u"$objects")->asArray();
    ASSERT_EQ(o.size(), 8u);
    // $null, the map, its key, the outer list, "x", the inner list; a class record
    // follows the children of the first object that needed it.
    EXPECT_EQ(*o[0].asString(), "$null");
    EXPECT_EQ(o[1].asDict()->find(u"NS.keys")->asArray()->front().asUid(), plist::Uid{2});
    EXPECT_EQ(o[1].asDict()->find(u"NS.objects")->asArray()->front().asUid(), plist::Uid{3});
    EXPECT_EQ(*o[2].asString(), "k");
    EXPECT_EQ(*o[4].asString(), "x");
    EXPECT_EQ(o[3].asDict()->find(u"NS.objects")->asArray()->back().asUid(), plist::Uid{5});
    EXPECT_EQ(o[5].asDict()->find(u"$class")->asUid(), plist::Uid{6});
    EXPECT_EQ(o[3].asDict()->find(u"$class")->asUid(), plist::Uid{6}); // recorded once
    EXPECT_EQ(*o[6].asDict()->find(u"$classname")->asString(), "NSMutableArray");
    EXPECT_EQ(o[1].asDict()->find(u"$class")->asUid(), plist::Uid{7});
    EXPECT_EQ(*o[7].asDict()->find(u"$classname")->asString(), "NSMutableDictionary");
}

TEST(KeyedArchive, ReadsImmutableClassesAndMutableStringAndDataRecords)
{
    // Top keys in another order than ours, immutable containers, a float and a 16-byte
    // free form: what archives written elsewhere hold.
    std::vector<Value> objects{
        dict({{"NS.keys", uids({2, 3, 4, 5, 6})}, {"NS.objects", uids({7, 9, 11, 13, 14})}, {"$class", uid(16)}}),
        str("name"), str("blob"), str("when"), str("list"), str("scale"),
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
    objects.insert(objects.begin(), str("$null"));
    const QByteArray bytes =
        plist::writeBinaryPlist(dict({{"$objects", Value::array(objects)},
                                      {"$top", dict({{"root", uid(1)}})},
                                      {"$archiver", str("NSKeyedArchiver")},
                                      {"$version", Value::integer(100000)}}))
            .value();
    const auto decoded = decodeKeyedArchive(bytes, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(decoded.value(),
               QVariantMap{{"name", QStringLiteral("Ré")},
                           {"blob", QByteArray("\x01\x02")},
                           {"when", QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC)},
                           {"list", QVariantList{QStringLiteral("name"), 2.5f}},
                           {"scale", 2.5f}});
}

TEST(KeyedArchive, PythonPlistlibReadsOurArchives)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QVariantMap tree{{"int", -7},
                           {"big", qlonglong(1) << 40},
                           {"bool", true},
                           {"float", 0.5f},
                           {"double", 2.25},
                           {"text", QStringLiteral("Grüße 🌍")},
                           {"data", QByteArray("\x00\xff", 2)},
                           {"date", QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC)},
                           {"list", QVariantList{1, QVariantList{}, QVariantMap{}}}};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tree.archive")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeKeyedArchive(tree).value());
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
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonDocument expected = QJsonDocument::fromJson(R"({"int": -7, "big": 1099511627776, "bool": true,
        "float": 0.5, "double": 2.25, "text": "Grüße 🌍", "data": {"data": "00ff"},
        "date": {"date": 86400.5}, "list": [1, [], {}]})");
    EXPECT_EQ(QJsonDocument::fromJson(process.readAllStandardOutput()), expected);
}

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
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    const auto decoded = decodeKeyedArchive(file.readAll(), documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(decoded.value(),
               QVariantMap{{"name", QStringLiteral("Grüße")},
                           {"blob", QByteArray("\x01\x02")},
                           {"when", QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC)},
                           {"list", QVariantList{QStringLiteral("name"), -(qlonglong(1) << 40), true, 2.25}}});
}

TEST(KeyedArchive, RefusesValuesItCannotArchive)
{
    const QVariant cases[] = {QVariant(), QVariant(QPointF(1, 2)), QVariant(QDateTime()), QVariant(5u),
                              QVariantMap{{"deep", QVariantList{QVariant::fromValue(QPointF())}}}};
    for (const QVariant &v : cases) {
        const auto bytes = encodeKeyedArchive(v);
        ASSERT_FALSE(bytes.ok()) << v.typeName();
        EXPECT_EQ(bytes.error().code, Code::Unsupported);
    }
}

TEST(KeyedArchive, RejectsMalformedArchives)
{
    const QByteArray good = encodeKeyedArchive(QVariantList{QStringLiteral("NSString"), kDate}).value();
    auto replaced = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray b = good;
        return b.replace(from, to);
    };
    const auto arrayOf = [](Value objects) { return dict({{"NS.objects", objects}, {"$class", uid(2)}}); };
    const Value arrayClass = classRec({"NSMutableArray", "NSArray", "NSObject"});
    QByteArray deep; // 300 nested arrays
    {
        std::vector<Value> objects;
        for (quint32 i = 1; i <= 300; ++i)
            objects.push_back(dict({{"NS.objects", i < 300 ? uids({i + 1}) : uids({})}, {"$class", uid(301)}}));
        objects.push_back(arrayClass);
        deep = archive(objects);
    }
    QByteArray unfolding; // each array holds the next twice: 2^40 values once unfolded
    {
        std::vector<Value> objects;
        for (quint32 i = 1; i <= 40; ++i)
            objects.push_back(dict({{"NS.objects", uids({i + 1, i + 1})}, {"$class", uid(42)}}));
        objects.push_back(str("leaf"));
        objects.push_back(arrayClass);
        unfolding = archive(objects);
    }
    plist::Limits small;
    small.maxBytes = 64;

    const struct {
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
        {"objects not an array", plist::writeBinaryPlist(dict({{"$archiver", str("NSKeyedArchiver")},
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
        {"class not in the caller's list", good, Code::DisallowedClass,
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
    };
    ASSERT_TRUE(decodeKeyedArchive(good, documentArchiveClasses()).ok());
    for (const auto &c : cases) {
        const ArchiveError error = decodeError(c.input, c.allowed, c.limits);
        EXPECT_EQ(error.code, c.code) << c.name << ": " << error.message.toStdString();
        EXPECT_FALSE(error.message.isEmpty()) << c.name;
    }
}

TEST(KeyedArchive, SharedObjectsDecodeToEqualValues)
{
    // Two entries pointing at one record: both read back whole.
    const QByteArray bytes = archive({dict({{"NS.objects", uids({3, 3})}, {"$class", uid(2)}}),
                                      classRec({"NSArray", "NSObject"}),
                                      dict({{"NS.objects", uids({5})}, {"$class", uid(4)}}),
                                      classRec({"NSMutableArray", "NSArray", "NSObject"}), Value::integer(9)});
    const auto decoded = decodeKeyedArchive(bytes, documentArchiveClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    expectSame(decoded.value(), QVariantList{QVariantList{9}, QVariantList{9}});
}

TEST(DeepCopy, CopiesEveryKindAndRefusesWhatCannotBeArchived)
{
    const QVariantList pages{everyKind(), everyKind().value("list")};
    const auto copy = deepCopyArray(pages);
    ASSERT_TRUE(copy.has_value());
    expectSame(*copy, pages);
    EXPECT_EQ(deepCopyArray({}), QVariantList{});
    EXPECT_FALSE(deepCopyArray({QVariantMap{{"at", QPointF(1, 1)}}}).has_value());
}
