/*
 * Turns the properties read from a picture into the display texts of the image tokens.
 * imageTokenValue picks the formatter for a code and hands on the locale and unit options where
 * they matter; each formatter can also be called directly. Absent values mostly become empty
 * strings, while a missing resolution falls back to a default. Numbers take two routes:
 * printf-style formats, which ignore the locale, and localeStringFromFloat, which follows it.
 */
#include "model/ImageTokenFormatting.h"

#include "model/Units.h"
#include "platform/DateFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace vellora::model::imagetokens {

namespace {

// Keywords shown at most: indexes 0 to 100.
constexpr qsizetype maxKeywords = 101;
// With this value the conversion to points, pixels * 72 / dpi, leaves the number unchanged, so one
// pixel counts as one point.
constexpr double defaultDpi = 72.0;

// The translation context of this file's texts.
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(ImageTokens)
};

// The format must consume exactly one double. "%.4g" keeps four significant digits and drops
// trailing zeros, so 2.80 reads "2.8"; the decimal point is a dot in every locale.
QString number(const std::optional<double> &value, const char *format)
{
    return value ? QString::asprintf(format, *value) : QString();
}

QString text(const ImageProperties &p, const QString &value)
{
    return p.readable ? value : QString();
}

// Zero, negative and NaN values fail the comparison and take the default too, so callers can
// divide by the result.
double dpiOrDefault(const std::optional<double> &dpi)
{
    return dpi && *dpi > 0 ? *dpi : defaultDpi;
}

// Whole seconds of arc, truncated; a hair of slack keeps 30" stored exactly from
// reading back as 29".
QString coordinateString(const std::optional<double> &value, const QString &ref)
{
    // The bound keeps the conversion to qint64 in range: 1e9 degrees are 3.6e12 seconds.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e9)
        return {};
    // The sign is dropped, so the direction shows only through ref. For example 48.858 gives
    // 175888 seconds: 48 degrees leave 3088, which is 51 minutes and 28 seconds.
    const qint64 seconds = qint64(std::fabs(*value) * 3600.0 + 1e-6);
    const qint64 degrees = seconds / 3600;
    const qint64 rest = seconds - degrees * 3600;
    QString result = QStringLiteral("%1° %2' %3\"").arg(degrees).arg(rest / 60).arg(rest % 60);
    if (!ref.isEmpty())
        result += QLatin1Char(' ') + ref;
    return result;
}

// The decimals are an upper limit, since localeStringFromFloat drops trailing zeros.
struct UnitText
{
    int decimals;
    const char *suffix;
};

} // namespace

QString localeStringFromFloat(double value, int digits, const QLocale &locale)
{
    if (!std::isfinite(value))
        return {};
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // A negative digit count is treated as 0, which rounds to a whole number.
    QString result = l.toString(value, 'f', std::max(digits, 0));
    // Trimming runs only when fraction digits were asked for; otherwise 100 would shrink to 1.
    // With two digits, 12.50 becomes 12.5, and 12.00 loses its zeros and then the point.
    if (digits > 0) {
        const QString point = l.decimalPoint();
        const QString zero = l.zeroDigit();
        if (result.contains(point)) {
            // The zero digit is the locale's own and may take two UTF-16 units, so its size is
            // chopped rather than one character.
            while (result.endsWith(zero))
                result.chop(zero.size());
            if (result.endsWith(point))
                result.chop(point.size());
        }
    }
    return result;
}

QString apertureString(const ImageProperties &p)
{
    return number(p.exif.apertureValue, "%.4g");
}

QString artistString(const ImageProperties &p)
{
    return p.iptc.byline.isEmpty() ? QString() : p.iptc.byline.first();
}

QString brightnessString(const ImageProperties &p)
{
    return number(p.exif.brightnessValue, "%.4g");
}

QString cameraMakeString(const ImageProperties &p)
{
    // The fallback is decided for make and model separately, so one may come from the lens while
    // the other comes from the camera.
    return p.tiff.make.isEmpty() ? p.exif.lensMake : p.tiff.make;
}

QString cameraModelString(const ImageProperties &p)
{
    return p.tiff.model.isEmpty() ? p.exif.lensModel : p.tiff.model;
}

QString cityString(const ImageProperties &p)
{
    return p.iptc.city;
}

QString colorSpaceString(const ImageProperties &p)
{
    return text(p, p.colorModel);
}

QString colorProfileString(const ImageProperties &p)
{
    return text(p, p.profileName);
}

QString copyrightString(const ImageProperties &p)
{
    return p.iptc.copyrightNotice;
}

QString countryString(const ImageProperties &p)
{
    return p.iptc.countryPrimaryLocationName;
}

QString exifDateTimeOriginal(const ImageProperties &p, const QLocale &locale)
{
    // The text must match this pattern in full; anything else, including an empty string, gives an
    // invalid date and no text.
    const QDateTime parsed = QDateTime::fromString(p.exif.dateTimeOriginal, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!parsed.isValid())
        return {};
    // The stored time has no zone: show it as it reads, whatever the zone here.
    const QDateTime wallClock(parsed.date(), parsed.time(), QTimeZone::utc());
    return platform::formatDateTime(wallClock, platform::DateStyle::Medium, platform::DateStyle::Medium, locale);
}

QString descriptionString(const ImageProperties &p)
{
    return p.iptc.captionAbstract;
}

QString formattedDimensionsString(const ImageProperties &p, int unitsType, bool useResolutionForDimensions,
                                  const QLocale &locale)
{
    // Indexed by unitsType, so the order must match the UnitsType values; the range check below
    // has to come before the lookup.
    constexpr UnitText units[] = {{1, "pt"}, {2, "pi"}, {2, "in"}, {2, "cm"}, {2, "mm"}, {0, "px"}};
    constexpr int pixels = int(UnitsType::Pixels);
    if (!p.readable || unitsType < 0 || unitsType > pixels)
        return {};
    double width = double(p.pixelWidth.value_or(0));
    double height = double(p.pixelHeight.value_or(0));
    // Here the pixel counts become points: 3000 pixels at 300 dpi are 3000 * 72 / 300 = 720
    // points. Without the option they count as 3000 points. The pixel unit skips this step, as its
    // result must not depend on the resolution.
    if (unitsType != pixels && useResolutionForDimensions) {
        width = width * 72.0 / dpiOrDefault(p.dpiWidth);
        height = height * 72.0 / dpiOrDefault(p.dpiHeight);
    }
    const UnitText &unit = units[unitsType];
    const double factor = pointsToUnitFactor(unitsType);
    auto side = [&](double value) {
        // A missing pixel size was turned into 0 above, so it shows as nothing rather than as a
        // zero length.
        if (value == 0)
            return QString();
        return localeStringFromFloat(value * factor, unit.decimals, locale) + QLatin1Char(' ')
               + QLatin1String(unit.suffix);
    };
    const QString w = side(width);
    const QString h = side(height);
    if (w.isEmpty() && h.isEmpty())
        return {};
    return QStringLiteral("%1 × %2").arg(w, h);
}

QString fNumberString(const ImageProperties &p)
{
    return number(p.exif.fNumber, "%.4g");
}

QString focalLengthString(const ImageProperties &p)
{
    // Unlike "%.4g", this keeps its two decimals: 50 reads "50.00mm".
    return number(p.exif.focalLength, "%.2fmm");
}

QString headlineString(const ImageProperties &p)
{
    return p.iptc.headline;
}

QString instructionsString(const ImageProperties &p)
{
    return p.iptc.specialInstructions;
}

QString isoSpeedString(const ImageProperties &p)
{
    // The property can hold several ratings; only the first is shown.
    return p.exif.isoSpeedRatings.isEmpty() ? QString() : QString::number(p.exif.isoSpeedRatings.first());
}

QString keywordsString(const ImageProperties &p)
{
    QString result;
    const QStringList &keywords = p.iptc.keywords;
    for (qsizetype i = 0; i < keywords.size() && i < maxKeywords; ++i) {
        // The test looks at the text so far, not the index, so an empty first keyword leaves no
        // leading comma.
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += keywords[i];
    }
    return result;
}

QString latitudeString(const ImageProperties &p)
{
    return coordinateString(p.gps.latitude, p.gps.latitudeRef);
}

QString longitudeString(const ImageProperties &p)
{
    return coordinateString(p.gps.longitude, p.gps.longitudeRef);
}

QString resolutionString(const ImageProperties &p, const QLocale &locale)
{
    if (!p.readable)
        return {};
    // The lower of the two resolutions is shown, each with its own fallback: 300 across and none
    // down gives 72.
    const double dpi = std::min(dpiOrDefault(p.dpiWidth), dpiOrDefault(p.dpiHeight));
    return localeStringFromFloat(dpi, 0, locale) + QStringLiteral(" dpi");
}

QString exposureString(const ImageProperties &p)
{
    const std::optional<double> &time = p.exif.exposureTime;
    // Zero and negative times are turned away before the division below.
    if (!time || !std::isfinite(*time) || *time <= 0)
        return {};
    // The reciprocal is rounded to a whole number: 0.004 gives 250 and reads "1/250". A time of
    // 0.7 gives 1.43, which rounds to 1, so it is shown as 0.7 seconds instead.
    const QString denominator = QString::asprintf("%.0f", 1.0 / *time);
    // "1/1" would hide how long the shutter stayed open: long exposures show seconds.
    if (*time >= 1.0 || denominator == QLatin1String("1"))
        return Texts::tr("%1 s").arg(QString::asprintf("%.4g", *time));
    return QStringLiteral("1/") + denominator;
}

QString softwareString(const ImageProperties &p)
{
    return p.tiff.software;
}

QString stateString(const ImageProperties &p)
{
    return p.iptc.provinceState;
}

QString titleString(const ImageProperties &p)
{
    return p.iptc.objectName;
}

QString whiteBalanceString(const ImageProperties &p)
{
    if (!p.exif.whiteBalance)
        return {};
    switch (*p.exif.whiteBalance) {
    case 0:
        return Texts::tr("Auto white balance");
    case 1:
        return Texts::tr("Manual white balance");
    default:
        return {};
    }
}

QString imageTokenValue(int code, const ImageProperties &p, const ImageTokenOptions &options)
{
    // Many of the formatters below don't look at readable themselves, so this check is what keeps
    // their tokens empty for an unreadable picture.
    if (!p.readable)
        return {};
    switch (code) {
    case 1: // "Aperture"
        return apertureString(p);
    case 2: // "Artist"
        return artistString(p);
    case 3: // "Brightness"
        return brightnessString(p);
    case 4: // "Camera make"
        return cameraMakeString(p);
    case 5: // "Camera model"
        return cameraModelString(p);
    case 6: // "City"
        return cityString(p);
    case 7: // "Color model"
        return colorSpaceString(p);
    case 8: // "Color profile"
        return colorProfileString(p);
    case 9: // "Copyright"
        return copyrightString(p);
    case 10: // "Country"
        return countryString(p);
    case 11: // "Date time original"
        return exifDateTimeOriginal(p, options.locale);
    case 12: // "Description"
        return descriptionString(p);
    case 13: // "Dimensions"
        return formattedDimensionsString(p, options.unitsType, options.useResolutionForDimensions, options.locale);
    case 14: // "F Number"
        return fNumberString(p);
    case 15: // "Focal length"
        return focalLengthString(p);
    case 16: // "Headline"
        return headlineString(p);
    case 17: // "Instructions"
        return instructionsString(p);
    case 18: // "ISO speed"
        return isoSpeedString(p);
    case 19: // "Keywords"
        return keywordsString(p);
    case 20: // "Latitude"
        return latitudeString(p);
    case 21: // "Longitude"
        return longitudeString(p);
    case 22: // "Resolution"
        return resolutionString(p, options.locale);
    case 23: // "Shutter speed"
        return exposureString(p);
    case 24: // "Software"
        return softwareString(p);
    case 25: // "State/Prov."
        return stateString(p);
    case 26: // "Title"
        return titleString(p);
    case 27: // "White balance"
        return whiteBalanceString(p);
    default:
        return {};
    }
}

} // namespace vellora::model::imagetokens
