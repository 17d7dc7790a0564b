/*
 * Reads names and colours out of ICC profiles that are built byte by byte. Small builders lay out
 * a header, a table with a single tag and the tag's data, and the description tests feed these in
 * whole, damaged and cut short. The colour tests use the gamma profile from the shared builders,
 * whose results can be worked out with a power and the sRGB curve. Bad input is expected to give
 * an empty description or no colour.
 */
#include "IccBuilders.h"

#include "platform/IccProfile.h"

#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using vellora::platform::iccProfileDescription;

namespace {

// ICC numbers are stored with the highest byte first, whatever the machine's own order.
QByteArray be32(quint32 v)
{
    QByteArray bytes(4, 0);
    qToBigEndian(v, bytes.data());
    return bytes;
}

// A profile with one tag: header, tag table, tag data.
QByteArray profileWithTag(const QByteArray &signature, const QByteArray &data)
{
    QByteArray profile(128, 0);
    profile.replace(36, 4, "acsp");
    // The table has a count of 1, then signature, offset and size. The data begins at 128 + 4 + 12
    // = 144, the position from which the damage tests below count.
    profile += be32(1) + signature + be32(128 + 4 + 12) + be32(quint32(data.size()));
    profile += data;
    // The first four bytes hold the total size, which is known only once everything has been
    // added.
    profile.replace(0, 4, be32(quint32(profile.size())));
    return profile;
}

// The version 2 form: the count includes the closing zero byte, so "Display" is stored with 8. The
// 78 zeros after it are the empty Unicode and Macintosh script parts.
QByteArray descTag(const QByteArray &ascii)
{
    return QByteArray("desc") + be32(0) + be32(quint32(ascii.size() + 1)) + ascii + QByteArray(1, 0)
           + QByteArray(8 + 70, 0);
}

// The version 4 form: a 16-byte head, one 12-byte record for each language, then all the strings.
// Each record gives its string's length in bytes and its offset from the start of the tag. With
// two records the first string lies at 16 + 24 = 40.
QByteArray mlucTag(const QList<std::pair<QByteArray, QString>> &records)
{
    QByteArray head = QByteArray("mluc") + be32(0) + be32(quint32(records.size())) + be32(12);
    QByteArray strings;
    const quint32 stringsStart = 16 + 12 * quint32(records.size());
    for (const auto &[language, text] : records) {
        QByteArray utf16;
        for (QChar c : text) {
            // The strings are UTF-16 with the high byte first, so the Ä in the test becomes the
            // bytes 00 C4.
            utf16 += char(c.unicode() >> 8);
            utf16 += char(c.unicode() & 0xff);
        }
        head += language + be32(quint32(utf16.size())) + be32(stringsStart + quint32(strings.size()));
        strings += utf16;
    }
    return head + strings;
}

} // namespace

TEST(IccProfile, ReadsVersion2AndVersion4Descriptions)
{
    EXPECT_EQ(iccProfileDescription(profileWithTag("desc", descTag("sRGB IEC61966-2.1"))),
              QStringLiteral("sRGB IEC61966-2.1"));
    EXPECT_EQ(iccProfileDescription(profileWithTag("desc", QByteArray("text") + be32(0) + "Plain name")),
              QStringLiteral("Plain name"));
    // English (US) is preferred to the first record.
    EXPECT_EQ(iccProfileDescription(profileWithTag(
                  "desc", mlucTag({{"deDE", QStringLiteral("Farbraum Ä")}, {"enUS", QStringLiteral("Wide Gamut")}}))),
              QStringLiteral("Wide Gamut"));
    // Without an English record the one that is there is used.
    EXPECT_EQ(iccProfileDescription(profileWithTag("desc", mlucTag({{"deDE", QStringLiteral("Farbraum Ä")}}))),
              QStringLiteral("Farbraum Ä"));
}

TEST(IccProfile, DamagedProfilesGiveNoDescription)
{
    // Each damaged profile is a copy of this one with a single field overwritten. The tag count
    // lies at 128, the tag's offset at 136 and the text's own count at 144 + 8.
    const QByteArray good = profileWithTag("desc", descTag("Display"));
    QByteArray noSignature = good;
    noSignature.replace(36, 4, "xxxx");
    QByteArray hugeCount = good;
    hugeCount.replace(128, 4, be32(0xffffffffu));
    QByteArray offsetOutside = good;
    offsetOutside.replace(136, 4, be32(0x7ffffff0u));
    QByteArray lengthOutside = good;
    lengthOutside.replace(144 + 8, 4, be32(0xffffff00u)); // ASCII count far beyond the tag
    QByteArray mlucOutside = profileWithTag("desc", mlucTag({{"enUS", QStringLiteral("Name")}}));
    // The first record starts 16 bytes into the tag, and its string offset is 8 bytes into the
    // record.
    mlucOutside.replace(144 + 16 + 8, 4, be32(0xfffffff0u)); // string offset beyond the tag

    EXPECT_EQ(iccProfileDescription({}), QString());
    EXPECT_EQ(iccProfileDescription(QByteArray(200, 'x')), QString());
    // Ends inside the table entry, after the offset and before the size.
    EXPECT_EQ(iccProfileDescription(good.left(140)), QString());
    EXPECT_EQ(iccProfileDescription(noSignature), QString());
    EXPECT_EQ(iccProfileDescription(hugeCount), QString());
    EXPECT_EQ(iccProfileDescription(offsetOutside), QString());
    EXPECT_EQ(iccProfileDescription(profileWithTag("cprt", descTag("Not a description"))), QString());
    EXPECT_EQ(iccProfileDescription(mlucOutside), QString());
    // A count beyond the tag is cut at the tag's end, never read past the bytes.
    EXPECT_EQ(iccProfileDescription(lengthOutside), QStringLiteral("Display"));
    // Every shorter length must give either the full name or nothing, so half a name such as
    // "Disp" is a failure.
    for (int cut = 0; cut < good.size(); ++cut)
        EXPECT_TRUE(
            QStringList({QString(), QStringLiteral("Display")}).contains(iccProfileDescription(good.left(cut))));
}

TEST(IccProfile, ComponentsConvertThroughTheProfileToSRgb)
{
    using vellora::platform::sRgbColorFromIccComponents;
    using vellora::testing::srgbEncoded;
    const QByteArray gamma18 = vellora::testing::gammaRgbProfile(1.8);
    // A fourth component is the alpha and passes through without the curve; with three the colour
    // is opaque. In the last case -0.5 becomes 0, while 1.5 and an alpha of 2 become 1.
    const struct
    {
        std::vector<double> components;
        double r, g, b, alpha;
    } cases[] = {
        {{0.5, 0.5, 0.5},
         srgbEncoded(std::pow(0.5, 1.8)),
         srgbEncoded(std::pow(0.5, 1.8)),
         srgbEncoded(std::pow(0.5, 1.8)),
         1.0},
        {{0.2, 0.6, 0.9, 0.25},
         srgbEncoded(std::pow(0.2, 1.8)),
         srgbEncoded(std::pow(0.6, 1.8)),
         srgbEncoded(std::pow(0.9, 1.8)),
         0.25},
        {{0, 1, 0}, 0, 1, 0, 1.0},
        {{-0.5, 1.5, 0.5, 2}, 0, 1, srgbEncoded(std::pow(0.5, 1.8)), 1.0}, // clamped
    };
    for (const auto &c : cases) {
        const auto color = sRgbColorFromIccComponents(gamma18, c.components);
        ASSERT_TRUE(color.has_value()) << c.components[0];
        // The tolerance of one and a half steps of 255 leaves room for rounding to eight bits on
        // the way.
        EXPECT_NEAR(color->redF(), c.r, 1.5 / 255) << c.components[0];
        EXPECT_NEAR(color->greenF(), c.g, 1.5 / 255) << c.components[0];
        EXPECT_NEAR(color->blueF(), c.b, 1.5 / 255) << c.components[0];
        EXPECT_NEAR(color->alphaF(), c.alpha, 1.0 / 255) << c.components[0];
    }
    // The profile's mid grey is measurably lighter than sRGB's.
    EXPECT_GT(sRgbColorFromIccComponents(gamma18, {0.5, 0.5, 0.5})->red(), 128 + 12);
}

TEST(IccProfile, ComponentsThatCannotBeConvertedGiveNothing)
{
    using vellora::platform::sRgbColorFromIccComponents;
    const QByteArray gamma18 = vellora::testing::gammaRgbProfile(1.8);
    QByteArray gray = gamma18;
    // Only the colour space in the header changes; the RGB tags stay, so the header alone must be
    // enough to refuse it.
    gray.replace(16, 4, "GRAY");
    // An RGB profile takes three components, or four with alpha, so one, two and five are refused.
    // A value that is not finite is refused too, not clamped as 1.5 is above.
    const std::pair<QByteArray, std::vector<double>> cases[] = {
        {gamma18, {0.5}},
        {gamma18, {0.5, 0.5}},
        {gamma18, {0.1, 0.2, 0.3, 0.4, 0.5}},
        {gamma18, {0.5, std::nan(""), 0.5}},
        {gamma18, {0.5, 0.5, INFINITY}},
        {QByteArray(), {0.5, 0.5, 0.5}},
        {"icc", {0.5, 0.5, 0.5}},
        {gray, {0.5, 0.5, 0.5}},
        {profileWithTag("desc", descTag("No colorants")), {0.5, 0.5, 0.5}},
    };
    for (const auto &[profile, components] : cases)
        EXPECT_FALSE(sRgbColorFromIccComponents(profile, components).has_value())
            << profile.left(20).toHex().toStdString() << " with " << components.size();
    // A profile cut anywhere is read within its bytes: a colour or nothing, never a crash.
    for (int cut = 0; cut < gamma18.size(); ++cut) {
        const auto color = sRgbColorFromIccComponents(gamma18.left(cut), {0.5, 0.5, 0.5});
        EXPECT_TRUE(!color || color->isValid());
    }
}
