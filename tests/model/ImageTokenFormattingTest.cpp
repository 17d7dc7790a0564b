/*
 * Checks how the properties of a picture become text, down to the exact characters. The first test
 * takes the whole path: it writes a picture, tags it, reads the properties back and asks
 * imageTokenValue() for each code. The others fill an ImageProperties by hand and call one
 * formatting function at a time, which reaches values that are awkward to store in a file. Locales
 * are passed in explicitly, so the results do not depend on the machine, and a value that is
 * missing or makes no sense mostly gives an empty string.
 */
#include "model/ImageTokenFormatting.h"

#include "platform/ImageProperties.h"
#include "support/TaggedPictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vellora::model::imagetokens;
using vellora::platform::ImageProperties;

namespace {

const QLocale us(QStringLiteral("en_US"));
// U+202F is the narrow no-break space that the en_US time format puts before PM. It looks like a
// plain space in an editor, so it is built from its code point.
const QString pm = QString(QChar(0x202F)) + QStringLiteral("PM");

// Starts from properties marked as read from a real picture. Without the mark even the resolution,
// which otherwise falls back to 72 dpi, comes out empty.
ImageProperties readable()
{
    ImageProperties p;
    p.readable = true;
    return p;
}

} // namespace

TEST(ImageTokenFormatting, TokensOfATaggedPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagged.jpg"));
    vellora::testing::PictureSpec sample;
    sample.dpi = 300;
    ASSERT_TRUE(vellora::testing::writePicture(path, sample));
    // Exif stores fractions, so 28/10 has to come out as 2.8 and 297/100 as 2.97. A position is
    // three fractions for degrees, minutes and seconds with the direction in a tag of its own:
    // 48/1 51/1 30/1 is 48 + 51/60 + 30/3600, about 48.8583.
    ASSERT_TRUE(vellora::testing::tagPicture(path, {
                                                       {"Exif.Image.Make", {"Canon"}},
                                                       {"Exif.Image.Model", {"Canon EOS R5"}},
                                                       {"Exif.Image.Software", {"Firmware 1.8.1"}},
                                                       {"Exif.Photo.LensMake", {"Sigma"}},
                                                       {"Exif.Photo.LensModel", {"35mm F1.4 DG DN"}},
                                                       {"Exif.Photo.ExposureTime", {"1/250"}},
                                                       {"Exif.Photo.FNumber", {"28/10"}},
                                                       {"Exif.Photo.ApertureValue", {"297/100"}},
                                                       {"Exif.Photo.BrightnessValue", {"-123/100"}},
                                                       {"Exif.Photo.ISOSpeedRatings", {"400"}},
                                                       {"Exif.Photo.FocalLength", {"35/1"}},
                                                       {"Exif.Photo.WhiteBalance", {"1"}},
                                                       {"Exif.Photo.DateTimeOriginal", {"2023:07:14 18:30:05"}},
                                                       {"Exif.GPSInfo.GPSLatitudeRef", {"N"}},
                                                       {"Exif.GPSInfo.GPSLatitude", {"48/1 51/1 30/1"}},
                                                       {"Exif.GPSInfo.GPSLongitudeRef", {"W"}},
                                                       {"Exif.GPSInfo.GPSLongitude", {"73/1 59/1 8/1"}},
                                                       {"Iptc.Application2.Keywords", {"Paris", "tower"}},
                                                       {"Iptc.Application2.Caption", {"The tower at dusk"}},
                                                       {"Iptc.Application2.Byline", {"Ada Lovelace"}},
                                                       {"Iptc.Application2.City", {"Paris"}},
                                                       {"Iptc.Application2.ProvinceState", {"Île-de-France"}},
                                                       {"Iptc.Application2.CountryName", {"France"}},
                                                       {"Iptc.Application2.Copyright", {"(c) 2023 Ada"}},
                                                       {"Iptc.Application2.Headline", {"Evening"}},
                                                       {"Iptc.Application2.SpecialInstructions", {"No crop"}},
                                                       {"Iptc.Application2.ObjectName", {"Tower"}},
                                                   }));
    const ImageProperties p = vellora::platform::readImageProperties(path);
    ImageTokenOptions options;
    options.locale = us;

    // The index in this array is the token code, so an entry put in the middle would shift the
    // codes after it. Codes 0 and 28 lie outside the range and give nothing. The lens tags are set
    // too, yet codes 4 and 5 show the camera. The size stays 64 pt x 48 pt because the default
    // options leave the resolution out; at 300 dpi, 64 pixels would be 15.36 pt.
    const QString expected[] = {
        QString(),
        QStringLiteral("2.97"),
        QStringLiteral("Ada Lovelace"),
        QStringLiteral("-1.23"),
        QStringLiteral("Canon"),
        QStringLiteral("Canon EOS R5"),
        QStringLiteral("Paris"),
        QStringLiteral("RGB"),
        QString(), // no embedded profile
        QStringLiteral("(c) 2023 Ada"),
        QStringLiteral("France"),
        QStringLiteral("Jul 14, 2023, 6:30:05") + pm,
        QStringLiteral("The tower at dusk"),
        QStringLiteral("64 pt × 48 pt"),
        QStringLiteral("2.8"),
        QStringLiteral("35.00mm"),
        QStringLiteral("Evening"),
        QStringLiteral("No crop"),
        QStringLiteral("400"),
        QStringLiteral("Paris, tower"),
        QStringLiteral("48° 51' 30\" N"),
        QStringLiteral("73° 59' 8\" W"),
        QStringLiteral("300 dpi"),
        QStringLiteral("1/250"),
        QStringLiteral("Firmware 1.8.1"),
        QStringLiteral("Île-de-France"),
        QStringLiteral("Tower"),
        QStringLiteral("Manual white balance"),
        QString(), // beyond the last code
    };
    for (int code = 0; code < int(std::size(expected)); ++code)
        EXPECT_EQ(imageTokenValue(code, p, options), expected[code]) << "code " << code;

    // A file that is no picture gives nothing at all, the resolution included.
    const ImageProperties none = vellora::platform::readImageProperties(dir.filePath(QStringLiteral("missing.jpg")));
    // Covers the same codes, 0 to 28, as the array above.
    for (int code = 0; code <= 28; ++code)
        EXPECT_EQ(imageTokenValue(code, none, options), QString()) << "code " << code;
}

TEST(ImageTokenFormatting, ShutterSpeed)
{
    // Short times are shown as one over a whole number: 1 / 0.004 is 250. For 0.8 the reciprocal
    // is 1.25, which no such fraction expresses well, so it is given in seconds like the times
    // from 1 upwards. Zero, negative and missing times give no text.
    const std::pair<std::optional<double>, const char *> cases[] = {
        {0.004, "1/250"}, {1.0 / 3, "1/3"}, {0.5, "1/2"}, {0.8, "0.8 s"}, {1, "1 s"},         {2, "2 s"},
        {2.5, "2.5 s"},   {30, "30 s"},     {0, ""},      {-1, ""},       {std::nullopt, ""},
    };
    for (const auto &[time, expected] : cases) {
        ImageProperties p = readable();
        p.exif.exposureTime = time;
        // A missing time is labelled -99 in the output, which tells it apart from the case of -1.
        EXPECT_EQ(exposureString(p), QString::fromLatin1(expected)) << time.value_or(-99);
    }
}

// The lens stands in while the camera fields are empty. Once those are set they win, although the
// lens fields are still filled.
TEST(ImageTokenFormatting, CameraBeforeLens)
{
    ImageProperties p = readable();
    p.exif.lensMake = QStringLiteral("Sigma");
    p.exif.lensModel = QStringLiteral("Art 35");
    EXPECT_EQ(cameraMakeString(p), QStringLiteral("Sigma"));
    EXPECT_EQ(cameraModelString(p), QStringLiteral("Art 35"));
    p.tiff.make = QStringLiteral("Nikon");
    p.tiff.model = QStringLiteral("Z 8");
    EXPECT_EQ(cameraMakeString(p), QStringLiteral("Nikon"));
    EXPECT_EQ(cameraModelString(p), QStringLiteral("Z 8"));
}

TEST(ImageTokenFormatting, DimensionsInEveryUnit)
{
    struct Case
    {
        qint64 width, height;
        std::optional<double> dpi;
        int units;
        bool useResolution;
        const char *locale;
        QString expected;
    };
    // With the resolution, 3000 pixels at 300 dpi are 10 in or 720 pt; without it a pixel counts
    // as a point. A missing or zero dpi is taken as 72, so 3000 pixels are 41.67 in, which is 250
    // pi or 105.83 cm. Pixels ignore the resolution. A side of zero leaves its half empty but
    // keeps the sign between them, two zeros give nothing, and so does the unknown unit 6.
    const Case cases[] = {
        {3000, 2000, 300, 2, true, "en_US", QStringLiteral("10 in × 6.67 in")},
        {3000, 2000, 300, 2, true, "de_DE", QStringLiteral("10 in × 6,67 in")},
        {3000, 2000, 300, 0, false, "en_US", QStringLiteral("3000 pt × 2000 pt")},
        {3000, 2000, 300, 0, true, "en_US", QStringLiteral("720 pt × 480 pt")},
        {3000, 2000, 300, 5, true, "en_US", QStringLiteral("3000 px × 2000 px")},
        {3000, 2000, std::nullopt, 1, true, "en_US", QStringLiteral("250 pi × 166.67 pi")},
        {3000, 2000, 0, 3, true, "en_US", QStringLiteral("105.83 cm × 70.56 cm")},
        {100, 50, std::nullopt, 4, false, "en_US", QStringLiteral("35.28 mm × 17.64 mm")},
        {1001, 7, std::nullopt, 0, false, "en_US", QStringLiteral("1001 pt × 7 pt")},
        {0, 2000, 300, 0, false, "en_US", QStringLiteral(" × 2000 pt")},
        {0, 0, 300, 0, false, "en_US", QString()},
        {3000, 2000, 300, 6, false, "en_US", QString()},
    };
    for (const Case &c : cases) {
        ImageProperties p = readable();
        p.pixelWidth = c.width;
        p.pixelHeight = c.height;
        p.dpiWidth = c.dpi;
        p.dpiHeight = c.dpi;
        EXPECT_EQ(formattedDimensionsString(p, c.units, c.useResolution, QLocale(QString::fromLatin1(c.locale))),
                  c.expected)
            << c.width << "x" << c.height << " units " << c.units << " " << c.locale;
    }
}

TEST(ImageTokenFormatting, ResolutionTakesMissingValuesAs72)
{
    struct Case
    {
        std::optional<double> x, y;
        const char *expected;
    };
    // The smaller of the two values is shown, after a missing or zero one has been taken as 72:
    // 600 with a missing value gives 72, and 1200 with 2400 gives 1200. The result is rounded to a
    // whole number, so 299.6 becomes 300.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "72 dpi"},
        {300, 300, "300 dpi"},
        {72, 2400, "72 dpi"},
        {600, std::nullopt, "72 dpi"},
        {0, 0, "72 dpi"},
        {1200, 2400, "1200 dpi"},
        {299.6, 400, "300 dpi"},
    };
    for (const Case &c : cases) {
        ImageProperties p = readable();
        p.dpiWidth = c.x;
        p.dpiHeight = c.y;
        EXPECT_EQ(resolutionString(p, us), QString::fromLatin1(c.expected)) << c.expected;
    }
    // The fallback to 72 is for readable pictures; properties that were never read give no
    // resolution.
    EXPECT_EQ(resolutionString(ImageProperties(), us), QString());
}

TEST(ImageTokenFormatting, PositionsInDegreesMinutesSeconds)
{
    struct Case
    {
        std::optional<double> value;
        QString ref;
        QString expected;
    };
    // For 48.8583 the fraction gives 51.498 minutes, and 0.498 of a minute is 29.88 seconds, shown
    // as 29 and not rounded up. The sign is dropped, as the direction comes from the reference
    // letter; without a letter the text ends after the seconds.
    const Case cases[] = {
        {48.8583, QStringLiteral("N"), QStringLiteral("48° 51' 29\" N")},
        {48.8583, QString(), QStringLiteral("48° 51' 29\"")},
        {-(33 + 52 / 60.0 + 4 / 3600.0), QStringLiteral("S"), QStringLiteral("33° 52' 4\" S")},
        {-0.5, QStringLiteral("W"), QStringLiteral("0° 30' 0\" W")},
        {0, QStringLiteral("N"), QStringLiteral("0° 0' 0\" N")},
        {std::nullopt, QStringLiteral("N"), QString()},
    };
    // Latitude and longitude get the same value and letter, as both must be formatted alike.
    for (const Case &c : cases) {
        ImageProperties p = readable();
        p.gps.latitude = c.value;
        p.gps.latitudeRef = c.ref;
        p.gps.longitude = c.value;
        p.gps.longitudeRef = c.ref;
        EXPECT_EQ(latitudeString(p), c.expected);
        EXPECT_EQ(longitudeString(p), c.expected);
    }
}

TEST(ImageTokenFormatting, KeywordsStopAfterTheHundredAndFirst)
{
    ImageProperties p = readable();
    EXPECT_EQ(keywordsString(p), QString());
    // An empty keyword at the start disappears together with its separator, while one between two
    // others leaves its place visible as ", ,".
    p.iptc.keywords = {QString(), QStringLiteral("a"), QString(), QStringLiteral("b")};
    EXPECT_EQ(keywordsString(p), QStringLiteral("a, , b"));
    p.iptc.keywords.clear();
    for (int i = 0; i < 150; ++i)
        p.iptc.keywords.append(QString::number(i));
    const QStringList shown = keywordsString(p).split(QStringLiteral(", "));
    // The 150 keywords are numbered from 0, so the 101 that are shown end with "100".
    EXPECT_EQ(shown.size(), 101);
    EXPECT_EQ(shown.last(), QStringLiteral("100"));
}

TEST(ImageTokenFormatting, NumbersAndChoices)
{
    ImageProperties p = readable();
    EXPECT_EQ(isoSpeedString(p), QString());
    // Exif allows several speed ratings; the first one is shown.
    p.exif.isoSpeedRatings = {400, 800};
    EXPECT_EQ(isoSpeedString(p), QStringLiteral("400"));

    const std::pair<std::optional<int>, const char *> balances[] = {
        {0, "Auto white balance"}, {1, "Manual white balance"}, {2, ""}, {std::nullopt, ""}};
    for (const auto &[balance, expected] : balances) {
        p.exif.whiteBalance = balance;
        EXPECT_EQ(whiteBalanceString(p), QString::fromLatin1(expected));
    }

    // Aperture and brightness keep four significant digits, so 5.6568542 becomes 5.657 and
    // 12345.678 turns to the exponent form 1.235e+04. The focal length has two fixed decimals
    // instead: 23.456 gives 23.46mm, and 35 gave 35.00mm above.
    p.exif.apertureValue = 5.6568542;
    p.exif.fNumber = 11;
    p.exif.focalLength = 23.456;
    p.exif.brightnessValue = 12345.678;
    EXPECT_EQ(apertureString(p), QStringLiteral("5.657"));
    EXPECT_EQ(fNumberString(p), QStringLiteral("11"));
    EXPECT_EQ(focalLengthString(p), QStringLiteral("23.46mm"));
    EXPECT_EQ(brightnessString(p), QStringLiteral("1.235e+04"));

    // The date must have the Exif form with colons. Hyphens are refused, and so is the form with
    // blanks for digits, which Exif uses for an unknown date.
    const std::pair<QString, QString> dates[] = {
        {QStringLiteral("2023:07:14 18:30:05"), QStringLiteral("Jul 14, 2023, 6:30:05") + pm},
        {QStringLiteral("2023-07-14 18:30:05"), QString()},
        {QStringLiteral("    :  :     :  :  "), QString()},
        {QString(), QString()},
    };
    for (const auto &[stored, expected] : dates) {
        p.exif.dateTimeOriginal = stored;
        EXPECT_EQ(exifDateTimeOriginal(p, us), expected) << stored.toStdString();
    }
}

TEST(ImageTokenFormatting, LocaleNumbers)
{
    EXPECT_EQ(localeStringFromFloat(6.666666, 2, us), QStringLiteral("6.67"));
    EXPECT_EQ(localeStringFromFloat(10.0, 2, us), QStringLiteral("10"));
    EXPECT_EQ(localeStringFromFloat(2.5, 2, us), QStringLiteral("2.5"));
    EXPECT_EQ(localeStringFromFloat(12345.5, 1, us), QStringLiteral("12345.5"));
    EXPECT_EQ(localeStringFromFloat(1000, 0, us), QStringLiteral("1000"));
    EXPECT_EQ(localeStringFromFloat(1234.5, 2, QLocale(QStringLiteral("de_DE"))), QStringLiteral("1234,5"));
}
