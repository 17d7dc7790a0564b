#pragma once

#include "platform/ImageProperties.h"

#include <QLocale>
#include <QString>

// The texts that the image tokens of captions (and the image information report)
// show for a picture, computed from its properties. Every text is "" when the
// properties could not be read or the value is absent, except the resolution,
// which takes a missing DPI value as 72.
namespace vellora::model::imagetokens {

using platform::ImageProperties;

// What the texts need beyond the picture itself.
struct ImageTokenOptions
{
    int unitsType = 0;                       // display unit of lengths (0 pt ... 5 px)
    bool useResolutionForDimensions = false; // sizes from pixels and DPI, not one pixel per point
    QLocale locale;                          // numbers and dates
};

// The text of the image token with that code (its index in the caption's image-token
// names, 1 "Aperture" to 27 "White balance"); "" for any other code.
QString imageTokenValue(int code, const ImageProperties &properties, const ImageTokenOptions &options);

// A number in the locale's decimal style with at most `digits` fraction digits
// (trailing zeros dropped) and no grouping separator.
QString localeStringFromFloat(double value, int digits, const QLocale &locale = QLocale());

QString apertureString(const ImageProperties &p);
QString artistString(const ImageProperties &p);
QString brightnessString(const ImageProperties &p);
// The camera's make and model; the lens maker's values only when the camera's are absent.
QString cameraMakeString(const ImageProperties &p);
QString cameraModelString(const ImageProperties &p);
QString cityString(const ImageProperties &p);
QString colorSpaceString(const ImageProperties &p);
QString colorProfileString(const ImageProperties &p);
QString copyrightString(const ImageProperties &p);
QString countryString(const ImageProperties &p);
// The original date and time in the locale's medium date and time styles.
QString exifDateTimeOriginal(const ImageProperties &p, const QLocale &locale = QLocale());
QString descriptionString(const ImageProperties &p);
// Width and height in the display unit, "w × h".
QString formattedDimensionsString(const ImageProperties &p, int unitsType, bool useResolutionForDimensions,
                                  const QLocale &locale = QLocale());
QString fNumberString(const ImageProperties &p);
QString focalLengthString(const ImageProperties &p);
QString headlineString(const ImageProperties &p);
QString instructionsString(const ImageProperties &p);
QString isoSpeedString(const ImageProperties &p);
QString keywordsString(const ImageProperties &p);
// Degrees, minutes and seconds with the hemisphere letter: 48° 51' 29" N.
QString latitudeString(const ImageProperties &p);
QString longitudeString(const ImageProperties &p);
QString resolutionString(const ImageProperties &p, const QLocale &locale = QLocale());
// "1/250" for short exposures, "2 s" for a second or more.
QString exposureString(const ImageProperties &p);
QString softwareString(const ImageProperties &p);
QString stateString(const ImageProperties &p);
QString titleString(const ImageProperties &p);
QString whiteBalanceString(const ImageProperties &p);

} // namespace vellora::model::imagetokens
