/*
 * Feeds colour archives to colorFromArchivedDataSecure and colorFromArchivedData and compares the
 * QColor that comes out. Keyed archives are composed with colorArchive or written by
 * archivedDataForObject, while the older typed streams are spliced together from legacyHeader,
 * floatBytes and hex fragments. Both readers take keyed archives, but only colorFromArchivedData
 * takes the legacy streams. Data that holds no readable colour has to come back as an empty
 * optional.
 */
#include "ArchiveBuilders.h"
#include "IccBuilders.h"

#include "platform/ColorArchive.h"
#include "platform/KeyedArchive.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace vellora::platform;
using namespace vellora::testing;

namespace {

const Value kColorClass = classRec({"NSColor", "NSObject"});

// An NSColor record with the given fields, its class at UID 2 and further objects after it.
QByteArray colorArchive(std::initializer_list<std::pair<const char *, Value>> fields, std::vector<Value> more = {})
{
    plist::Dict record;
    for (const auto &[key, value] : fields)
        record.insert(QString::fromUtf8(key), value);
    record.insert(QStringLiteral("$class"), uid(2));
    // archive() puts "$null" at index 0, which makes the record UID 1, the class UID 2 and the
    // first of more UID 3. The uid() numbers written in the tests depend on this order.
    std::vector<Value> objects{Value::dict(record), kColorClass};
    objects.insert(objects.end(), more.begin(), more.end());
    return archive(objects);
}

Value text(const char *s)
{
    // The extra byte keeps the terminating NUL, so "0 1 0" becomes six bytes. NSComponents values
    // are built with Value::data and have none, so both forms must parse.
    return Value::data(QByteArray(s, qsizetype(std::strlen(s) + 1)));
}

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Legacy stream pieces: "@" NSColor object of class NSColor : NSObject, then its kind.
QByteArray legacyHeader(bool littleEndian)
{
    // The signature word and the number after it both follow the byte order: e8 03 and 03 e8 are
    // the same value. A length byte precedes each class name, 07 for NSColor.
    return hex("040b") + (littleEndian ? "streamtyped" : "typedstream") + (littleEndian ? hex("81e803") : hex("8103e8"))
           + hex("840140") + hex("848484074e53436f6c6f7200") + hex("8484084e534f626a65637400") + hex("85");
}

QByteArray floatBytes(float f, bool littleEndian)
{
    // The bytes are copied in host order and reversed only for a big-endian stream, which relies
    // on a little-endian host.
    QByteArray b(reinterpret_cast<const char *>(&f), 4);
    if (!littleEndian)
        std::reverse(b.begin(), b.end());
    return hex("83") + b;
}

// ASSERT_TRUE leaves only this helper, so a table loop goes on to its next case. Comparing
// eight-bit ARGB names absorbs rounding: 0.2 read from text and 0.2f both give 33.
void expectColor(const std::optional<QColor> &actual, QColor expected, const char *name)
{
    ASSERT_TRUE(actual.has_value()) << name;
    EXPECT_EQ(actual->name(QColor::HexArgb), expected.name(QColor::HexArgb)) << name;
}

} // namespace

TEST(ColorArchive, ColoursRoundTripThroughCalibratedRgb)
{
    // The CMYK and HSV colours come back as their toRgb() equivalents, because the archive holds
    // RGB; they are compared at 16 bits a channel.
    for (const QColor &c : {QColor(255, 0, 0), QColor(10, 20, 30, 40), QColor(0, 0, 0, 0), QColor(128, 128, 128),
                            QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f), QColor::fromHsv(200, 100, 50, 250)}) {
        const QByteArray data = archivedDataForObject(c);
        const auto read = colorFromArchivedDataSecure(data);
        ASSERT_TRUE(read.has_value()) << c.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(read->rgba64(), c.toRgb().rgba64()) << c.name(QColor::HexArgb).toStdString();
    }
    // An invalid QColor gives empty bytes, which both readers treat as no colour.
    EXPECT_TRUE(archivedDataForObject(QColor()).isEmpty());
}

TEST(ColorArchive, WritesAnNSColorRecordWithTenSignificantDigits)
{
    auto record = [](const QColor &c) {
        const auto reader = KeyedArchiveReader::open(archivedDataForObject(c));
        EXPECT_TRUE(reader.ok());
        QString className;
        const plist::Dict *rec = reader.value().record(reader.value().root(), &className);
        EXPECT_EQ(className, QStringLiteral("NSColor"));
        EXPECT_EQ(rec->find(u"NSColorSpace")->asInteger(), 1);
        // Returned as a copy, since rec comes from the reader that ends with this lambda.
        return *rec->find(u"NSRGB")->asData();
    };
    // 43690 / 65535 is two thirds, rounded to ten digits. The length 17 counts the trailing NUL.
    // Opaque alpha is left out, whereas 32768 / 65535 on the next line is written as a fourth
    // number.
    EXPECT_EQ(record(QColor(QRgba64::fromRgba64(65535, 43690, 0, 65535))), QByteArray("1 0.6666666667 0\0", 17));
    EXPECT_EQ(record(QColor(QRgba64::fromRgba64(0, 0, 65535, 32768))), QByteArray("0 0 1 0.5000076295\0", 19));
}

TEST(ColorArchive, ReadsEveryColourSpaceOfKeyedArchives)
{
    // These spaces name their class as UID 4, so a case must pass them as {space, spaceClass}: the
    // space lands at UID 3, where NSCustomColorSpace points, and the class at 4.
    const Value srgb = dict({{"NSID", Value::integer(7)}, {"$class", uid(4)}});
    const Value monitor = dict({{"NSICC", Value::data("icc")}, {"$class", uid(4)}});
    const Value spaceClass = classRec({"NSColorSpace", "NSObject"});
    // Conflicting values show which field is used. NSComponents counts only together with
    // NSCustomColorSpace; without one, NSRGB "0 0 1" wins over components "1 0 0 1" and gives
    // blue. A missing alpha means opaque, and a catalog colour is resolved through the record its
    // NSColor refers to.
    const struct
    {
        const char *name;
        QByteArray data;
        QColor expected;
    } cases[] = {
        {"device RGB", colorArchive({{"NSColorSpace", Value::integer(2)}, {"NSRGB", text("0 1 0")}}),
         QColor(0, 255, 0)},
        {"calibrated white", colorArchive({{"NSColorSpace", Value::integer(3)}, {"NSWhite", text("0.2")}}),
         QColor::fromRgbF(0.2f, 0.2f, 0.2f)},
        {"device white with alpha", colorArchive({{"NSColorSpace", Value::integer(4)}, {"NSWhite", text("1 0.5")}}),
         QColor::fromRgbF(1, 1, 1, 0.5f)},
        {"CMYK", colorArchive({{"NSColorSpace", Value::integer(5)}, {"NSCMYK", text("0 1 1 0")}}), QColor(255, 0, 0)},
        {"catalog colour through its fallback",
         colorArchive({{"NSColorSpace", Value::integer(6)},
                       {"NSCatalogName", uid(3)},
                       {"NSColorName", uid(4)},
                       {"NSColor", uid(5)}},
                      {str("System"), str("textColor"),
                       dict({{"NSColorSpace", Value::integer(3)}, {"NSWhite", text("0")}, {"$class", uid(2)}})}),
         QColor(0, 0, 0)},
        {"components in sRGB win over NSRGB",
         colorArchive({{"NSColorSpace", Value::integer(1)},
                       {"NSRGB", text("0 0 0")},
                       {"NSComponents", Value::data("1 0 0 0.5")},
                       {"NSCustomColorSpace", uid(3)}},
                      {srgb, spaceClass}),
         QColor::fromRgbF(1, 0, 0, 0.5f)},
        {"components win over NSRGB where their profile cannot be applied",
         colorArchive({{"NSColorSpace", Value::integer(1)},
                       {"NSRGB", text("0 0 1")},
                       {"NSComponents", Value::data("1 0 0 1")},
                       {"NSCustomColorSpace", uid(3)}},
                      {monitor, spaceClass}),
         QColor(255, 0, 0)},
        {"NSRGB where the colour has no space",
         colorArchive(
             {{"NSColorSpace", Value::integer(1)}, {"NSRGB", text("0 0 1")}, {"NSComponents", Value::data("1 0 0 1")}}),
         QColor(0, 0, 255)},
        {"custom space without NSRGB",
         colorArchive({{"NSColorSpace", Value::integer(10)},
                       {"NSComponents", Value::data("0 0 1 1")},
                       {"NSCustomColorSpace", uid(3)}},
                      {monitor, spaceClass}),
         QColor(0, 0, 255)},
        {"components out of range are clamped",
         colorArchive({{"NSColorSpace", Value::integer(1)}, {"NSRGB", text("1.2 -0.1 0.5")}}),
         QColor::fromRgbF(1, 0, 0.5f)},
    };
    for (const auto &c : cases)
        expectColor(colorFromArchivedDataSecure(c.data), c.expected, c.name);

    // Display P3 components are converted: P3's pure red lies outside sRGB and clamps to it.
    const Value p3 = dict({{"NSICC", Value::data("icc")}, {"NSSpaceID", Value::integer(12)}, {"$class", uid(4)}});
    // NSRGB is black, so a red result can only have come from NSComponents.
    const auto red = colorFromArchivedDataSecure(colorArchive({{"NSColorSpace", Value::integer(1)},
                                                               {"NSRGB", text("0 0 0")},
                                                               {"NSComponents", Value::data("1 0 0 1")},
                                                               {"NSCustomColorSpace", uid(3)}},
                                                              {p3, spaceClass}));
    ASSERT_TRUE(red.has_value());
    EXPECT_GT(red->redF(), 0.99f);
    EXPECT_LT(red->greenF(), 0.01f);
}

TEST(ColorArchive, ComponentsInAMonitorProfileAreConvertedThroughIt)
{
    // The profile's mid grey is lighter than sRGB's; NSRGB holds a darker calibrated
    // value that must not be what is drawn.
    const QByteArray profile = gammaRgbProfile(1.8);
    const Value spaceClass = classRec({"NSColorSpace", "NSObject"});
    // The same profile is held in three ways: as data inside the space, as a data object at UID 5,
    // or as an NSMutableData record at UID 5 whose class is UID 6.
    const Value inlineSpace = dict({{"NSICC", Value::data(profile)}, {"$class", uid(4)}});
    const Value referringSpace = dict({{"NSICC", uid(5)}, {"$class", uid(4)}});
    const Value mutableData = dict({{"NS.data", Value::data(profile)}, {"$class", uid(6)}});
    const Value mutableDataClass = classRec({"NSMutableData", "NSData", "NSObject"});
    const auto withNSRGB = [&](const char *components, std::vector<Value> more) {
        return colorArchive({{"NSColorSpace", Value::integer(1)},
                             {"NSRGB", text("0.44 0.44 0.44")},
                             {"NSComponents", Value::data(components)},
                             {"NSCustomColorSpace", uid(3)}},
                            std::move(more));
    };
    // 0.5 to the power 1.8 is about 0.287 in linear light, which sRGB encodes as about 0.572.
    // Unconverted components would give 0.5 and NSRGB 0.44, both far outside the tolerance of 1.5
    // / 255, about 0.006.
    const double mid = srgbEncoded(std::pow(0.5, 1.8));
    const struct
    {
        const char *name;
        QByteArray data;
        double r, g, b, alpha;
    } cases[] = {
        {"inline profile", withNSRGB("0.5 0.5 0.5 1", {inlineSpace, spaceClass}), mid, mid, mid, 1},
        {"profile as data object", withNSRGB("0.5 0.5 0.5 1", {referringSpace, spaceClass, Value::data(profile)}), mid,
         mid, mid, 1},
        {"profile as mutable data",
         withNSRGB("0.5 0.5 0.5 1", {referringSpace, spaceClass, mutableData, mutableDataClass}), mid, mid, mid, 1},
        {"custom space without NSRGB, with alpha",
         colorArchive({{"NSColorSpace", Value::integer(10)},
                       {"NSComponents", Value::data("0.2 0.6 0.9 0.5")},
                       {"NSCustomColorSpace", uid(3)}},
                      {inlineSpace, spaceClass}),
         srgbEncoded(std::pow(0.2, 1.8)), srgbEncoded(std::pow(0.6, 1.8)), srgbEncoded(std::pow(0.9, 1.8)), 0.5},
    };
    for (const auto &c : cases) {
        for (const auto &read : {colorFromArchivedDataSecure(c.data), colorFromArchivedData(c.data)}) {
            ASSERT_TRUE(read.has_value()) << c.name;
            EXPECT_NEAR(read->redF(), c.r, 1.5 / 255) << c.name;
            EXPECT_NEAR(read->greenF(), c.g, 1.5 / 255) << c.name;
            EXPECT_NEAR(read->blueF(), c.b, 1.5 / 255) << c.name;
            EXPECT_NEAR(read->alphaF(), c.alpha, 1.0 / 255) << c.name;
        }
    }
}

TEST(ColorArchive, ReadsLegacyStreamColours)
{
    // Whole numbers take one byte, without the 83 that floatBytes writes: in the second case 00 01
    // reads as white 0 and alpha 1, hence opaque black.
    const struct
    {
        const char *name;
        QByteArray data;
        QColor expected;
    } cases[] = {
        {"RGB, little-endian",
         legacyHeader(true) + hex("840163018404666666") + "f" + floatBytes(0.25f, true) + floatBytes(0.5f, true)
             + floatBytes(0.75f, true) + hex("0186"),
         QColor::fromRgbF(0.25f, 0.5f, 0.75f)},
        {"white with whole numbers as integers, big-endian",
         legacyHeader(false) + hex("84016303840266660001") + hex("86"), QColor(0, 0, 0)},
        {"white with alpha, big-endian",
         legacyHeader(false) + hex("8401630484026666") + floatBytes(0.5f, false) + floatBytes(0.25f, false) + hex("86"),
         QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f)},
        {"named colour through its fallback",
         // catalog and name as NSString objects (class NSString : NSObject by reference),
         // then an NSColor whose class and "c" type are back-references.
         legacyHeader(true) + hex("8401630684034040408484") + hex("84084e53537472696e670194") + hex("84012b06")
             + "System" + hex("8684969809") + "textColor" + hex("86849395018404") + "ffff" + floatBytes(0.5f, true)
             + hex("00000186") + hex("86"),
         QColor::fromRgbF(0.5f, 0, 0)},
    };
    for (const auto &c : cases) {
        expectColor(colorFromArchivedData(c.data), c.expected, c.name);
        EXPECT_FALSE(colorFromArchivedDataSecure(c.data).has_value()) << c.name;
    }
    QFile fixture(QStringLiteral(VELLORA_FIXTURES_DIR "/archives/color-legacy-rgb.typedstream"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray standalone = fixture.readAll();
    EXPECT_EQ(standalone.size(), 71);
    // Ties the hand-spliced bytes to a stored file: 44 for header and classes, 10 for types, 15
    // for three floats and 2 for alpha and end make 71.
    EXPECT_EQ(standalone, cases[0].data);
}

TEST(ColorArchive, UnreadableDataIsNoColour)
{
    const QByteArray rgb = legacyHeader(true) + hex("840163018404666666") + "f" + hex("01010101") + hex("86");
    QByteArray font = rgb;
    // Both names have seven letters, so the length byte stays right and only the class is wrong.
    font.replace("NSColor", "NSFontx");
    // Besides empty, foreign and truncated data, the table covers records that open but hold no
    // usable number: a word, nan, two components instead of three, a string where data is
    // expected. The record whose NSColor is uid(1) refers to itself, so following fallbacks has to
    // end.
    const QByteArray cases[] = {
        QByteArray(),
        "not an archive",
        QByteArray(71, '\xff'),
        archivedDataForObject(Qt::red).left(60),
        encodeKeyedArchive(QStringLiteral("NSColor")).value(),
        encodeKeyedArchive(QVariantMap{{QStringLiteral("NSRGB"), QByteArray("1 0 0")}}).value(),
        colorArchive({{"NSColorSpace", Value::integer(1)}, {"NSRGB", text("1 x 0")}}),
        colorArchive({{"NSColorSpace", Value::integer(1)}, {"NSRGB", text("nan 0 0")}}),
        colorArchive({{"NSColorSpace", Value::integer(1)}, {"NSRGB", text("1 0")}}),
        colorArchive({{"NSColorSpace", Value::integer(1)}, {"NSRGB", str("1 0 0")}}),
        colorArchive({{"NSColorSpace", Value::integer(99)}, {"NSRGB", text("1 0 0")}}),
        colorArchive({{"NSColorSpace", Value::integer(6)}, {"NSColor", uid(1)}}), // its own fallback
        rgb.left(rgb.size() - 1),
        font,
    };
    for (const QByteArray &data : cases) {
        EXPECT_FALSE(colorFromArchivedDataSecure(data).has_value()) << data.toHex().toStdString();
        EXPECT_FALSE(colorFromArchivedData(data).has_value()) << data.toHex().toStdString();
    }
    // The unmodified stream is readable, so the shortened and renamed copies fail because of their
    // one change.
    EXPECT_TRUE(colorFromArchivedData(rgb).has_value());
}

TEST(ColorArchive, FixturesReadAsExpected)
{
    const QDir dir(QStringLiteral(VELLORA_FIXTURES_DIR "/archives"));
    auto read = [&](const char *name) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        // ASSERT_TRUE cannot be used in a function that returns a value. An unopened file gives
        // empty bytes, so an expectColor on them fails as well.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    expectColor(colorFromArchivedData(read("color-rgb.archive")), QColor(10, 20, 30), "keyed");
    expectColor(colorFromArchivedData(read("color-legacy-rgb.typedstream")), QColor::fromRgbF(0.25f, 0.5f, 0.75f),
                "legacy");
    EXPECT_TRUE(decodeKeyedArchive(read("document.archive"), documentArchiveClasses()).ok());
    // Found by fuzzing: an object that holds a reference to itself.
    EXPECT_FALSE(colorFromArchivedData(read("legacy-object-refers-to-itself.typedstream")).has_value());
}

// The colours read are remembered per thread; a caller may lend bytes it frees or
// reuses once the read returns, as the fuzz targets do.
TEST(ColorArchive, RemembersNoBorrowedBytes)
{
    // Reversing the channels keeps the number text equally long, so second fills the lent buffer
    // exactly.
    const QByteArray first = archivedDataForObject(QColor(17, 34, 51));
    const QByteArray second = archivedDataForObject(QColor(51, 34, 17));
    ASSERT_EQ(first.size(), second.size());
    std::vector<char> lent(first.begin(), first.end());
    // fromRawData does not copy: the array points into lent.
    expectColor(colorFromArchivedData(QByteArray::fromRawData(lent.data(), qsizetype(lent.size()))),
                QColor(17, 34, 51), "lent");
    std::copy(second.begin(), second.end(), lent.begin());
    // If the borrowed array itself had been remembered, it would now hold second's bytes beside
    // the first colour, and this read would answer (17, 34, 51).
    expectColor(colorFromArchivedData(second), QColor(51, 34, 17), "after the lent bytes changed");
    expectColor(colorFromArchivedData(first), QColor(17, 34, 51), "the lent colour again");
}
