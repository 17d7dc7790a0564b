#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace vellora::platform {

// The properties of one picture file, read without decoding its pixels. The groups
// mirror the usual metadata dictionaries (top level, Exif, TIFF, IPTC, GPS, raw);
// an absent value is an empty optional, an empty string or an empty list.
struct ImageProperties
{
    // False when nothing could be read: a missing, unreadable or non-picture file.
    bool readable = false;
    // True for a PDF file: its first page gives the size, there is no metadata.
    bool isPdf = false;

    // Top level. Pixel size as stored (before orientation); for a PDF, the first
    // page's size in points.
    std::optional<qint64> pixelWidth;
    std::optional<qint64> pixelHeight;
    // Dots per inch; absent when the file does not say (a stored 25.4 dpi, which is
    // what "no density" reads as, counts as absent).
    std::optional<double> dpiWidth;
    std::optional<double> dpiHeight;
    std::optional<int> orientation; // 1 to 8
    QString colorModel;             // "RGB", "Gray", "CMYK", "Lab" or ""
    std::optional<int> depth;       // bits per sample
    QString profileName;            // description of the embedded ICC profile

    struct Exif
    {
        std::optional<double> apertureValue; // APEX
        std::optional<double> brightnessValue;
        std::optional<double> exposureTime; // seconds
        std::optional<double> fNumber;
        std::optional<double> focalLength; // millimetres
        QList<qint64> isoSpeedRatings;
        std::optional<int> whiteBalance;
        QString dateTimeOriginal; // as stored, "yyyy:MM:dd HH:mm:ss"
        QString lensMake;
        QString lensModel;
    } exif;

    struct Tiff
    {
        QString make;
        QString model;
        QString software;
    } tiff;

    struct Iptc
    {
        QStringList byline;
        QStringList keywords; // XMP dc:subject when the file has no IPTC keywords
        QString captionAbstract;
        QString city;
        QString copyrightNotice;
        QString countryPrimaryLocationName;
        QString headline;
        QString objectName;
        QString provinceState;
        QString specialInstructions;
    } iptc;

    struct Gps
    {
        // Decimal degrees, negative south of the equator and west of Greenwich
        // (the sign comes from the reference tags); the references as stored.
        std::optional<double> latitude;
        std::optional<double> longitude;
        QString latitudeRef;
        QString longitudeRef;
    } gps;

    struct Raw
    {
        // The crop a raw converter applies by default (DNG DefaultCropSize).
        std::optional<double> defaultCropWidth;
        std::optional<double> defaultCropHeight;
    } raw;
};

// The most pixels a picture may declare. A header costs a few bytes while its pixels
// cost time and memory in proportion, so a picture declaring more is refused before
// anything decodes it. 500 megapixels lets through the largest real pictures (stitched
// panoramas, the 400-megapixel files of pixel-shift cameras, 150-megapixel backs) and
// keeps a decode to seconds and a few gigabytes at most.
constexpr qint64 kMaxPicturePixels = 500'000'000;

// The longest page side a PDF picture may declare, in points (about 350 metres). A PDF
// page is drawn at the size it is asked for, so its size costs nothing by itself; the
// bound keeps page sizes and the pixel counts made from them within whole numbers.
constexpr double kMaxPdfPageSide = 1'000'000;

// True when a picture of that size is beyond kMaxPicturePixels (any side not positive
// declares no pixels at all and is left to the caller).
bool exceedsPixelBudget(qint64 width, qint64 height);

// Reads the properties of the picture or PDF file at path, once per call: the
// header only, never the pixels. Never throws; a file that cannot be read, or whose
// header declares more pixels than kMaxPicturePixels, gives properties with readable
// false and every value absent. Safe to call from any
// thread once the libraries are initialised (each call opens its own handles).
ImageProperties readImageProperties(const QString &path);

} // namespace vellora::platform
