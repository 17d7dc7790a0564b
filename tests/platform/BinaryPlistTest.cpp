/*
 * Compares writeBinaryPlist and readBinaryPlist with byte sequences put together by hand, and
 * passes values through both to see that widths and kinds survive. rawPlist lays out header,
 * objects, offset table and a 32-byte trailer; the tests that index from the end of the data rely
 * on that trailer layout. Hostile shapes such as cycles, deep nesting and heavy sharing must end
 * in a defined result.
 */
#include "ArchiveBuilders.h"

#include "platform/BinaryPlist.h"

#include <gtest/gtest.h>

using namespace vellora::platform;
using namespace vellora::platform::plist;
using namespace vellora::testing;
using Code = ArchiveError::Code;

namespace {

// Takes ints because values above 0x7f do not fit a braced list of signed char; the cast keeps the
// low eight bits.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int c : list)
        b.append(char(c));
    return b;
}

} // namespace

TEST(BinaryPlist, WritesTheSmallestEncodingsInPreOrder)
{
    Dict d;
    d.insert(QStringLiteral("a"), Value::integer(-1));
    d.insert(QStringLiteral("b"), Value::string(QStringLiteral("é")));
    const auto written = writeBinaryPlist(Value::dict(d));
    ASSERT_TRUE(written.ok());
    const QByteArray expected = rawPlist({
        bytes({0xd2, 1, 2, 3, 4}), // the dictionary, then its keys, then its values
        bytes({0x51, 'a'}),        // ASCII strings
        bytes({0x51, 'b'}), bytes({0x13, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), // negative: 8 bytes
        bytes({0x61, 0x00, 0xe9}), // non-ASCII: UTF-16 big-endian
    });
    EXPECT_EQ(written.value().toHex(' '), expected.toHex(' '));
}

TEST(BinaryPlist, KeepsNumberWidthsAndKinds)
{
    // Twenty data bytes and 21 characters are past the 14 that a marker's low nibble can count
    // itself, and 70000 is 0x011170, one byte too wide for two.
    Array items{Value::real32(1.5f),
                Value::real64(1.5),
                Value::integer(255),
                Value::integer(1LL << 32),
                Value::integer(-5),
                Value::boolean(true),
                Value::uid(70000),
                Value::date(-86400.25),
                Value::data(QByteArray(20, 'x')),
                Value::string(QStringLiteral("a longer ASCII string")),
                Value::string(QStringLiteral("🌍"))};
    const auto written = writeBinaryPlist(Value::array(items));
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(written.value().contains(bytes({0x22, 0x3f, 0xc0, 0, 0})));             // float stays 4 bytes
    EXPECT_TRUE(written.value().contains(bytes({0x23, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0}))); // double 8 bytes
    EXPECT_TRUE(written.value().contains(bytes({0x83, 0x00, 0x01, 0x11, 0x70})));       // UID of 3 bytes -> 4
    EXPECT_TRUE(written.value().contains(bytes({0x5f, 0x10, 21})));                     // count as an integer

    const auto read = readBinaryPlist(written.value());
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const Array &a = *read.value().asArray();
    ASSERT_EQ(a.size(), items.size());
    EXPECT_EQ(a[0].asFloat(), 1.5f);
    EXPECT_EQ(a[1].asDouble(), 1.5);
    // 1.5 fits a float exactly, yet a double has to stay a double, or rewriting would change its
    // width.
    EXPECT_FALSE(a[1].asFloat());
    EXPECT_EQ(a[2].asInteger(), 255);
    EXPECT_EQ(a[3].asInteger(), 1LL << 32);
    EXPECT_EQ(a[4].asInteger(), -5);
    EXPECT_EQ(a[5].asBool(), true);
    EXPECT_EQ(a[6].asUid(), Uid{70000});
    EXPECT_FALSE(a[6].asInteger());
    EXPECT_EQ(a[7].asDate()->seconds, -86400.25);
    EXPECT_EQ(*a[8].asData(), QByteArray(20, 'x'));
    EXPECT_EQ(*a[9].asString(), QStringLiteral("a longer ASCII string"));
    EXPECT_EQ(*a[10].asString(), QStringLiteral("🌍"));
}

TEST(BinaryPlist, WidensReferencesAndOffsetsWithTheFile)
{
    // 300 distinct integers of three bytes each put later offsets past 255, and with the array
    // itself there are 301 objects, so both sizes in the trailer must grow to two bytes.
    Array many;
    for (int i = 0; i < 300; ++i)
        many.push_back(Value::integer(1000 + i));
    const auto written = writeBinaryPlist(Value::array(many));
    ASSERT_TRUE(written.ok());
    const QByteArray &b = written.value();
    EXPECT_EQ(b.at(b.size() - 26), 2); // offsets past 255 bytes
    EXPECT_EQ(b.at(b.size() - 25), 2); // 301 objects
    const auto read = readBinaryPlist(b);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().asArray()->back().asInteger(), 1299);
}

TEST(BinaryPlist, ReadsSixteenByteIntegersAndRepairsLoneSurrogates)
{
    QByteArray sixteen = bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02});
    // The units d83c and df0d would form one character if adjacent; with x between them each is
    // alone and becomes U+FFFD, so three units stay three.
    const auto read =
        readBinaryPlist(rawPlist({bytes({0xa2, 1, 2}), sixteen, bytes({0x63, 0xd8, 0x3c, 0x00, 'x', 0xdf, 0x0d})}));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const Array &a = *read.value().asArray();
    EXPECT_EQ(a[0].asInteger(), 0x0102);
    EXPECT_EQ(*a[1].asString(), QString::fromUtf16(u"\ufffdx\ufffd"));
}

TEST(BinaryPlist, SharedObjectsAreReadAndWrittenOnce)
{
    // Each array holds the next one twice: 2^40 leaves if it were unfolded.
    std::vector<QByteArray> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(bytes({0xa2, i + 1, i + 1}));
    objects.push_back(bytes({0x10, 7}));
    const auto read = readBinaryPlist(rawPlist(objects));
    ASSERT_TRUE(read.ok());
    const auto written = writeBinaryPlist(read.value());
    ASSERT_TRUE(written.ok());
    // The 41 objects written once take 8 + 122 + 41 + 32 = 203 bytes with one-byte offsets and
    // references.
    EXPECT_LT(written.value().size(), 300);
}

TEST(BinaryPlist, DeepNestingStopsAtTheBoundWithoutCrashing)
{
    // 100 000 arrays, each holding the next, with 4-byte offsets and references.
    const int depth = 100000;
    QByteArray b("bplist00");
    auto be32 = [](QByteArray &out, quint32 v) {
        for (int i = 3; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    for (int i = 0; i < depth; ++i) {
        // Marker and reference make five bytes an array, which is why object i lies at 8 + 5 * i
        // in the table below.
        b.append(char(0xa1));
        be32(b, quint32(i + 1));
    }
    b.append(char(0xa0));
    const quint64 tablePos = quint64(b.size());
    for (int i = 0; i <= depth; ++i)
        be32(b, quint32(8 + 5 * i));
    b.append(QByteArray(6, '\0')).append(char(4)).append(char(4));
    for (quint64 v : {quint64(depth + 1), quint64(0), tablePos})
        for (int i = 7; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
    // 8 + 500,001 + 400,004 + 32 = 900,045 bytes: a file under a mebibyte can nest this deeply, so
    // a size limit alone does not bound the depth.
    ASSERT_LT(b.size(), 1024 * 1024);
    const auto read = readBinaryPlist(b);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, Code::TooDeep);
}

TEST(BinaryPlist, RejectsMalformedInput)
{
    // 50 bytes: the array at 8 to 10, the string at 11 and 12, the integer at 13 and 14, offsets
    // at 15 to 17, the trailer from 18. The patches depend on these positions; 9, for example, is
    // the array's first reference.
    const QByteArray good = rawPlist({bytes({0xa2, 1, 2}), bytes({0x51, 'a'}), bytes({0x10, 1})});
    ASSERT_TRUE(readBinaryPlist(good).ok());
    // A negative position counts from the end: -17, -9 and -1 are the low bytes of the big-endian
    // object count, top object and table position.
    auto patched = [&](int at, char c) {
        QByteArray b = good;
        b[at < 0 ? b.size() + at : at] = c;
        return b;
    };
    const struct
    {
        const char *name;
        QByteArray input;
        Code code;
        // In order: input bytes, depth, values. {} keeps the defaults, while Limits{20} refuses
        // the 50 bytes of good.
        Limits limits = {};
    } cases[] = {
        {"empty", QByteArray(), Code::Malformed},
        {"wrong magic", patched(7, '1'), Code::Malformed},
        {"truncated", good.left(good.size() - 1), Code::Malformed},
        {"truncated to the header", good.left(8), Code::Malformed},
        {"offset size 3", patched(-26, 3), Code::Malformed},
        {"reference size 0", patched(-25, 0), Code::Malformed},
        {"no objects", patched(-17, 0), Code::Malformed},
        {"top object out of range", patched(-9, 5), Code::Malformed},
        {"offset table past the end", patched(-1, 0x7f), Code::Malformed},
        {"offset into the trailer", patched(good.size() - 32 - 1, char(good.size() - 10)), Code::Malformed},
        {"reference out of range", patched(9, 9), Code::Malformed},
        {"count beyond the bytes left", rawPlist({bytes({0xaf, 0x10, 0xff, 0})}), Code::Malformed},
        {"string past its end", patched(11, char(0x5e)), Code::Malformed},
        {"ASCII byte >= 0x80", patched(12, char(0xe9)), Code::Malformed},
        {"unknown marker", patched(13, char(0x70)), Code::Malformed},
        {"array containing itself", rawPlist({bytes({0xa1, 0})}), Code::Cycle},
        {"dictionary key not a string", rawPlist({bytes({0xd1, 1, 1}), bytes({0x10, 1})}), Code::Malformed},
        {"oversize", good, Code::TooLarge, Limits{20}},
        {"deeper than the bound", rawPlist({bytes({0xa1, 1}), bytes({0xa1, 2}), bytes({0xa0})}), Code::TooDeep,
         Limits{1 << 20, 1}},
        // Four references to one object: values are counted each time they are used.
        {"more values than the bound", rawPlist({bytes({0xa4, 1, 1, 1, 1}), bytes({0x10, 1})}), Code::TooLarge,
         Limits{1 << 20, 256, 3}},
    };
    for (const auto &c : cases) {
        const auto read = readBinaryPlist(c.input, c.limits);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().code, c.code) << c.name << ": " << read.error().message.toStdString();
        EXPECT_FALSE(read.error().message.isEmpty()) << c.name;
    }
}
