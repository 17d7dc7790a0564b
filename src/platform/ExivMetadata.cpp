/*
 * Extracts a picture's embedded metadata with Exiv2 and copies it into the caller's structures.
 * readExivMetadata opens and parses the file, then passes the parsed Exif and IPTC sets to
 * readExif and readIptc, which fetch each tag through small per-key helpers. The helpers turn an
 * absent tag or an unusable number into an empty optional, string or list, so one such tag does
 * not stop the others from being read. Exceptions thrown on the way end in readExivMetadata, which
 * then returns false with both outputs untouched.
 */
#include "platform/ExivMetadata.h"

#include <QFile>
#include <QStringDecoder>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace vellora::platform {

namespace {

// Longest text kept from one metadata value; longer values are cut.
constexpr qsizetype maxTextLength = qsizetype(64) << 10;
// Most elements kept from one repeated or list value.
constexpr long maxListLength = 1000;

// Metadata texts are meant to be ASCII or UTF-8; old IPTC records are often Latin-1.
QString decodeText(std::string bytes)
{
    // Text fields may be padded with NUL bytes; cutting at the first one keeps the padding out of
    // the QString, where trimmed() would not remove it.
    if (const auto nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);
    if (bytes.size() > size_t(maxTextLength))
        bytes.resize(size_t(maxTextLength));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work on conversion to QString, so the result must be stored in one
    // before hasError() can tell anything.
    QString text = utf8(QByteArray::fromStdString(bytes));
    // Latin-1 gives every byte a character, so this second attempt cannot fail: a lone byte 0xE9
    // is invalid UTF-8 but becomes "é" here.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return text.trimmed();
}

// Turns infinities and NaN into "no value", so that callers can calculate with whatever they get.
std::optional<double> finite(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// The n-th component of a numeric value; rationals are divided exactly, and a zero
// denominator gives no value.
std::optional<double> numberAt(const Exiv2::Value &value, long n)
{
    // This range check guards the at() calls below, which would otherwise throw and end the whole
    // read instead of leaving one field empty.
    if (n < 0 || n >= value.count())
        return std::nullopt;
    // The cast gives access to the stored pair. 28/10 divided as doubles gives 2.8, while the
    // toFloat() path further down would give about 2.79999995.
    if (const auto *u = dynamic_cast<const Exiv2::URationalValue *>(&value)) {
        const auto &r = u->value_.at(size_t(n));
        if (r.second == 0)
            return std::nullopt;
        return finite(double(r.first) / double(r.second));
    }
    if (const auto *s = dynamic_cast<const Exiv2::RationalValue *>(&value)) {
        const auto &r = s->value_.at(size_t(n));
        if (r.second == 0)
            return std::nullopt;
        return finite(double(r.first) / double(r.second));
    }
    const float f = value.toFloat(n);
    // ok() reports on the latest conversion, so it has to be asked after toFloat(), not before.
    if (!value.ok())
        return std::nullopt;
    return finite(double(f));
}

// Integer counterpart of numberAt, with the same rule: an index out of range or a failed
// conversion gives no value.
std::optional<qint64> integerAt(const Exiv2::Value &value, long n)
{
    if (n < 0 || n >= value.count())
        return std::nullopt;
    const long v = value.toLong(n);
    if (!value.ok())
        return std::nullopt;
    return qint64(v);
}

// The returned pointer belongs to exif and stays valid only while that set is alive and unchanged.
// Null means the tag is absent.
const Exiv2::Value *exifValue(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return nullptr;
    return &it->value();
}

std::optional<double> exifNumber(const Exiv2::ExifData &exif, const char *key, long n = 0)
{
    const Exiv2::Value *value = exifValue(exif, key);
    return value ? numberAt(*value, n) : std::nullopt;
}

std::optional<qint64> exifInteger(const Exiv2::ExifData &exif, const char *key, long n = 0)
{
    const Exiv2::Value *value = exifValue(exif, key);
    return value ? integerAt(*value, n) : std::nullopt;
}

QString exifText(const Exiv2::ExifData &exif, const char *key)
{
    const Exiv2::Value *value = exifValue(exif, key);
    return value ? decodeText(value->toString()) : QString();
}

// Degrees, minutes and seconds as stored; the hemisphere comes from the reference.
std::optional<double> gpsCoordinate(const Exiv2::ExifData &exif, const char *key, const QString &ref,
                                    const char *negativeRef)
{
    // The first component is required, but minutes and seconds may be missing: a value holding
    // degrees alone is accepted.
    const Exiv2::Value *value = exifValue(exif, key);
    if (!value || value->count() < 1)
        return std::nullopt;
    double degrees = 0;
    const double divisors[] = {1, 60, 3600};
    for (long i = 0; i < 3 && i < value->count(); ++i) {
        const auto part = numberAt(*value, i);
        // A component that is present but unusable, such as one with a zero denominator, discards
        // the whole coordinate; skipping it would give a plausible but wrong position.
        if (!part)
            return std::nullopt;
        // 48, 51 and 30 add up as 48 + 51/60 + 30/3600, about 48.8583.
        degrees += *part / divisors[i];
    }
    // Negating the absolute value keeps a coordinate that is already negative from turning
    // positive. With an empty reference the sign stays as stored.
    if (ref.startsWith(QLatin1String(negativeRef), Qt::CaseInsensitive))
        degrees = -std::fabs(degrees);
    return degrees;
}

// Takes the first record when the dataset is repeated; iptcList collects them all.
QString iptcText(const Exiv2::IptcData &iptc, const char *key)
{
    const auto it = iptc.findKey(Exiv2::IptcKey(key));
    return it == iptc.end() ? QString() : decodeText(it->value().toString());
}

// Every record of a repeatable dataset, in file order.
QStringList iptcList(const Exiv2::IptcData &iptc, const char *key)
{
    QStringList list;
    const std::string wanted(key);
    for (const auto &datum : iptc) {
        if (datum.key() != wanted)
            continue;
        list.append(decodeText(datum.value().toString()));
        if (list.size() >= maxListLength)
            break;
    }
    return list;
}

// Reads the elements of one XMP property, unlike iptcList, which gathers separate records sharing
// a key. An absent property gives an empty list.
QStringList xmpList(const Exiv2::XmpData &xmp, const char *key)
{
    QStringList list;
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end())
        return list;
    const Exiv2::Value &value = it->value();
    const long count = std::min(value.count(), maxListLength);
    for (long i = 0; i < count; ++i)
        list.append(decodeText(value.toString(i)));
    return list;
}

// Plain assignments overwrite what props held, even with an empty value when the tag is absent.
// White balance, orientation and crop size are instead set only when a usable value was found.
void readExif(const Exiv2::ExifData &exif, ImageProperties &props, ExivFallbacks &fallbacks)
{
    auto &e = props.exif;
    e.apertureValue = exifNumber(exif, "Exif.Photo.ApertureValue");
    e.brightnessValue = exifNumber(exif, "Exif.Photo.BrightnessValue");
    e.exposureTime = exifNumber(exif, "Exif.Photo.ExposureTime");
    e.fNumber = exifNumber(exif, "Exif.Photo.FNumber");
    e.focalLength = exifNumber(exif, "Exif.Photo.FocalLength");
    if (const auto wb = exifInteger(exif, "Exif.Photo.WhiteBalance"))
        e.whiteBalance = int(*wb);
    if (const Exiv2::Value *iso = exifValue(exif, "Exif.Photo.ISOSpeedRatings")) {
        const long count = std::min(iso->count(), maxListLength);
        for (long i = 0; i < count; ++i) {
            // A rating that cannot be converted is left out, so positions in the list need not
            // match those in the file.
            if (const auto v = integerAt(*iso, i))
                e.isoSpeedRatings.append(*v);
        }
    }
    e.dateTimeOriginal = exifText(exif, "Exif.Photo.DateTimeOriginal");
    e.lensMake = exifText(exif, "Exif.Photo.LensMake");
    e.lensModel = exifText(exif, "Exif.Photo.LensModel");

    props.tiff.make = exifText(exif, "Exif.Image.Make");
    props.tiff.model = exifText(exif, "Exif.Image.Model");
    props.tiff.software = exifText(exif, "Exif.Image.Software");

    // Exif defines orientations 1 to 8; any other number leaves the orientation props came with.
    if (const auto o = exifInteger(exif, "Exif.Image.Orientation"); o && *o >= 1 && *o <= 8)
        props.orientation = int(*o);

    auto &g = props.gps;
    // The references must be read before the coordinates, which take their sign from them.
    g.latitudeRef = exifText(exif, "Exif.GPSInfo.GPSLatitudeRef");
    g.longitudeRef = exifText(exif, "Exif.GPSInfo.GPSLongitudeRef");
    g.latitude = gpsCoordinate(exif, "Exif.GPSInfo.GPSLatitude", g.latitudeRef, "S");
    g.longitude = gpsCoordinate(exif, "Exif.GPSInfo.GPSLongitude", g.longitudeRef, "W");

    const auto cropW = exifNumber(exif, "Exif.Image.DefaultCropSize", 0);
    const auto cropH = exifNumber(exif, "Exif.Image.DefaultCropSize", 1);
    // Width and height are stored together or not at all, so a file giving one component never
    // yields half a crop size.
    if (cropW && cropH) {
        props.raw.defaultCropWidth = cropW;
        props.raw.defaultCropHeight = cropH;
    }

    // Resolution as the metadata states it, for files the pixel reader cannot open.
    const auto unit = exifInteger(exif, "Exif.Image.ResolutionUnit").value_or(2);
    // Unit 3 is the centimetre, so 118.11 pixels per centimetre times 2.54 gives about 300 dpi.
    // Unit 2, also assumed when the tag is missing, is the inch. Any other unit gives 0, which
    // skips the resolution below.
    const double perInch = unit == 3 ? 2.54 : unit == 2 ? 1.0 : 0.0;
    const auto xres = exifNumber(exif, "Exif.Image.XResolution");
    const auto yres = exifNumber(exif, "Exif.Image.YResolution");
    if (perInch > 0 && xres && yres && *xres > 0 && *yres > 0) {
        fallbacks.dpiWidth = *xres * perInch;
        fallbacks.dpiHeight = *yres * perInch;
    }
}

// Keywords found here take precedence: readExivMetadata turns to XMP only when this list stays
// empty.
void readIptc(const Exiv2::IptcData &iptc, ImageProperties &props)
{
    auto &i = props.iptc;
    i.byline = iptcList(iptc, "Iptc.Application2.Byline");
    i.keywords = iptcList(iptc, "Iptc.Application2.Keywords");
    i.captionAbstract = iptcText(iptc, "Iptc.Application2.Caption");
    i.city = iptcText(iptc, "Iptc.Application2.City");
    i.copyrightNotice = iptcText(iptc, "Iptc.Application2.Copyright");
    i.countryPrimaryLocationName = iptcText(iptc, "Iptc.Application2.CountryName");
    i.headline = iptcText(iptc, "Iptc.Application2.Headline");
    i.objectName = iptcText(iptc, "Iptc.Application2.ObjectName");
    i.provinceState = iptcText(iptc, "Iptc.Application2.ProvinceState");
    i.specialInstructions = iptcText(iptc, "Iptc.Application2.SpecialInstructions");
}

} // namespace

bool readExivMetadata(const QString &path, ImageProperties &props, ExivFallbacks &fallbacks)
{
    // Filled aside and kept only when the whole read succeeds.
    ImageProperties read = props;
    ExivFallbacks found;
    try {
        // A plain file reader: the path is never taken for a URL, "-" or a data URI.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(std::string(QFile::encodeName(path).constData())));
        // open() takes over ownership of io, which must not be used afterwards.
        auto image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return false;
        // The Exif, IPTC and XMP sets, the pixel size and the colour profile are filled by this
        // call, so everything below depends on it.
        image->readMetadata();

        readExif(image->exifData(), read, found);
        readIptc(image->iptcData(), read);
        // Keywords kept only in XMP (as many programs write them today) still count.
        if (read.iptc.keywords.isEmpty())
            read.iptc.keywords = xmpList(image->xmpData(), "Xmp.dc.subject");

        // A size of zero or less means unknown and leaves the optional empty.
        if (const int w = image->pixelWidth(); w > 0)
            found.pixelWidth = w;
        if (const int h = image->pixelHeight(); h > 0)
            found.pixelHeight = h;
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf *icc = image->iccProfile();
            // QByteArray copies the bytes here, which it must, since the buffer belongs to image
            // and goes away with it.
            if (icc && icc->pData_ && icc->size_ > 0)
                found.iccProfile = QByteArray(reinterpret_cast<const char *>(icc->pData_), icc->size_);
        }
        // Handed over last, after every step that reads the file. fallbacks is replaced as a
        // whole, so nothing from an earlier file remains in it.
        props = std::move(read);
        fallbacks = std::move(found);
        return true;
    } catch (const Exiv2::AnyError &) {
        return false;
    } catch (const std::exception &) {
        // Covers exceptions from outside Exiv2, such as a failed allocation, to keep the promise
        // of never throwing.
        return false;
    }
}

} // namespace vellora::platform
