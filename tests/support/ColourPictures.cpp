/*
 * Builds single-colour test pictures and the sRGB colour a viewer should show for them. Qt and
 * Little CMS make the ICC profiles in memory, and the expected colours come from Little CMS or
 * from libvips' default CMYK conversion. The picture table ties profile, device values and
 * expected colour together. The writer then renders a table entry with libvips, and passes the
 * saved file to Exiv2 when its profile is one that libvips would not embed.
 */
#include "support/ColourPictures.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>
#include <vips/vips8>

#include <cstdlib>
#include <memory>

namespace vellora::testing {

namespace {

// Takes over the handle and closes it whatever happens, so callers must not use or close it
// afterwards. A null profile or a failed save gives an empty array.
QByteArray saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // The first call, without a buffer, just reports the size needed; the second fills the buffer.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// The simple ink model: each ink takes away its share of one primary, black of all.
cmsInt32Number simpleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void *toLab)
{
    // For inks 0, 200, 200, 30 of 255, black leaves 225/255 of the light, so red is about 225 and
    // green and blue about 55 × 225/255 = 48.5, on the same scale.
    const double k = 1.0 - in[3] / 65535.0;
    const cmsUInt16Number rgb[3] = {cmsUInt16Number(65535.0 * (1.0 - in[0] / 65535.0) * k),
                                    cmsUInt16Number(65535.0 * (1.0 - in[1] / 65535.0) * k),
                                    cmsUInt16Number(65535.0 * (1.0 - in[2] / 65535.0) * k)};
    cmsDoTransform(static_cast<cmsHTRANSFORM>(toLab), rgb, out, 1);
    // A zero here would stop the sampling of the grid.
    return 1;
}

// The 16-bit layouts match the cmsUInt16Number buffer that srgbThroughProfile fills. A space other
// than grey or CMYK is treated as RGB.
cmsUInt32Number formatOf(cmsColorSpaceSignature space)
{
    switch (space) {
    case cmsSigGrayData:
        return TYPE_GRAY_16;
    case cmsSigCmykData:
        return TYPE_CMYK_16;
    default:
        return TYPE_RGB_16;
    }
}

bool embedWithExiv2(const QString &path, const QByteArray &profile)
{
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        image->readMetadata();
        Exiv2::DataBuf bytes(reinterpret_cast<const Exiv2::byte *>(profile.constData()), long(profile.size()));
        // False turns off Exiv2's validity check, which could otherwise refuse the damaged
        // profile.
        image->setIccProfile(bytes, false);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError &) {
        return false;
    }
}

} // namespace

QByteArray adobeRgbProfile()
{
    return QColorSpace(QColorSpace::AdobeRgb).iccProfile();
}

QByteArray displayP3Profile()
{
    return QColorSpace(QColorSpace::DisplayP3).iccProfile();
}

QByteArray proPhotoProfile()
{
    return QColorSpace(QColorSpace::ProPhotoRgb).iccProfile();
}

QByteArray srgbProfile()
{
    return QColorSpace(QColorSpace::SRgb).iccProfile();
}

// With gamma 1.0 the value is proportional to light: 100 of 255 is 0.39 of white, which sRGB codes
// as about 168. The curve can be freed once the profile holds its own copy.
QByteArray linearGreyProfile()
{
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    const QByteArray bytes = saved(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    cmsFreeToneCurve(linear);
    return bytes;
}

// The profile converts from CMYK to Lab and has no table for the way back, so it can serve as a
// transform's source but not as its destination.
QByteArray simpleCmykProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline *table = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine points on four axes make 6561 nodes, filled by simpleInks; colours between them are
    // interpolated. The toLab transform must stay open until sampling ends.
    cmsStage *grid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grid, simpleInks, toLab, 0);
    // Null curves are identities. They stand on both sides of the grid because a version 4 lookup
    // tag with a grid is laid out as curves, grid, curves. The pipeline owns its inserted stages,
    // so freeing it frees them too.
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(table, cmsAT_END, grid);
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, table);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU *name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", "Simple inks");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
    cmsMLUfree(name);
    cmsPipelineFree(table);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return saved(profile);
}

// An ICC profile has a 128-byte header, a tag count, then 12-byte entries of signature, offset and
// size from byte 132. Overwriting the offsets, the first at bytes 136 to 139, leaves the header
// and total length intact.
QByteArray damagedProfile()
{
    QByteArray bytes = adobeRgbProfile();
    if (bytes.size() < 132)
        return bytes;
    const quint32 count = qFromBigEndian<quint32>(bytes.constData() + 128);
    for (quint32 i = 0; i < count && 132 + 12 * (i + 1) <= quint32(bytes.size()); ++i)
        qToBigEndian<quint32>(0x7ffffff0u, bytes.data() + 132 + 12 * i + 4);
    return bytes;
}

// Returns an invalid QColor when the profile can't be opened or the transform can't be made.
QColor srgbThroughProfile(const QByteArray &profile, const std::vector<int> &values)
{
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!in)
        return {};
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The profile from simpleCmykProfile has just the perceptual table, so it takes the second
    // branch; matrix and grey profiles take the first.
    const cmsUInt32Number intent = cmsIsIntentSupported(in, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT)
                                       ? INTENT_RELATIVE_COLORIMETRIC
                                       : INTENT_PERCEPTUAL;
    cmsHTRANSFORM transform = cmsCreateTransform(in, formatOf(cmsGetColorSpace(in)), srgb, TYPE_RGB_8, intent,
                                                 cmsFLAGS_BLACKPOINTCOMPENSATION);
    QColor colour;
    if (transform) {
        cmsUInt16Number device[4] = {};
        // Multiplying by 257 maps 0-255 exactly onto 0-65535: 255 becomes 65535 and 200 becomes
        // 51400. Values past the fourth are ignored.
        for (std::size_t i = 0; i < values.size() && i < 4; ++i)
            device[i] = cmsUInt16Number(values[i] * 257);
        cmsUInt8Number out[3] = {};
        cmsDoTransform(transform, device, out, 1);
        colour = QColor(out[0], out[1], out[2]);
        cmsDeleteTransform(transform);
    }
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
    return colour;
}

QColor srgbThroughDefaultCmyk(const std::vector<int> &values)
{
    const vips::VImage cmyk = (vips::VImage::black(1, 1, vips::VImage::option()->set("bands", 4))
                               + std::vector<double>(values.begin(), values.end()))
                                  .cast(VIPS_FORMAT_UCHAR)
                                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
    // libvips computes lazily; copy_memory renders the pixel so that data() can point at it, for
    // as long as rgb lives.
    const vips::VImage rgb = cmyk.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR).copy_memory();
    const auto *pixel = static_cast<const unsigned char *>(rgb.data());
    return QColor(pixel[0], pixel[1], pixel[2]);
}

// Entries that warn expect the colour of the same values untagged: plain sRGB for the damaged
// profile, the default CMYK conversion for the RGB profile on inks.
std::vector<ColourPicture> colourPictures()
{
    const std::vector<int> red{200, 0, 0};
    const std::vector<int> inks{0, 200, 200, 30};
    const QByteArray cmyk = simpleCmykProfile();
    const QByteArray adobe = adobeRgbProfile();
    const QByteArray p3 = displayP3Profile();
    const QByteArray proPhoto = proPhotoProfile();
    const QByteArray grey = linearGreyProfile();
    return {
        {"Adobe RGB JPEG", "adobe.jpg", red, adobe, srgbThroughProfile(adobe, red), false},
        {"Display P3 PNG", "p3.png", {200, 60, 40}, p3, srgbThroughProfile(p3, {200, 60, 40}), false},
        {"ProPhoto 16-bit TIFF",
         "prophoto.tif",
         {120, 140, 60},
         proPhoto,
         srgbThroughProfile(proPhoto, {120, 140, 60}),
         false,
         true},
        {"grey JPEG, linear grey profile", "grey.jpg", {100}, grey, srgbThroughProfile(grey, {100}), false},
        {"CMYK JPEG, its own profile", "cmyk.jpg", inks, cmyk, srgbThroughProfile(cmyk, inks), false},
        {"sRGB-tagged PNG", "srgb.png", red, srgbProfile(), QColor(200, 0, 0), false},
        {"damaged profile", "damaged.jpg", red, damagedProfile(), QColor(200, 0, 0), true},
        {"RGB profile on CMYK", "cmyk-rgb-profile.jpg", inks, adobe, srgbThroughDefaultCmyk(inks), true},
        {"untagged RGB", "untagged.png", red, {}, QColor(200, 0, 0), false},
        {"untagged CMYK", "untagged-cmyk.jpg", inks, {}, srgbThroughDefaultCmyk(inks), false},
    };
}

bool writeColourPicture(const QString &folder, const ColourPicture &picture, int width, int height)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(picture.fileName));
    const int bands = int(picture.values.size());
    const bool cmyk = bands == 4;
    try {
        std::vector<double> values(picture.values.begin(), picture.values.end());
        if (picture.sixteenBit)
            for (double &v : values)
                v *= 257;
        VipsInterpretation interpretation = bands == 1 ? VIPS_INTERPRETATION_B_W
                                            : cmyk     ? VIPS_INTERPRETATION_CMYK
                                                       : VIPS_INTERPRETATION_sRGB;
        if (picture.sixteenBit)
            interpretation = bands == 1 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
        vips::VImage image = (vips::VImage::black(width, height, vips::VImage::option()->set("bands", bands)) + values)
                                 .cast(picture.sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR)
                                 .copy(vips::VImage::option()->set("interpretation", interpretation));
        // libvips writes only a profile that fits the pixels; a misfit or damaged one is
        // put in the file afterwards, byte for byte.
        const bool fits = !picture.warns;
        if (fits && !picture.profile.isEmpty()) {
            // Metadata is set on a fresh copy, since libvips images can be shared. The null free
            // function leaves the bytes with picture.profile, which must outlive the image.
            image = image.copy();
            image.set(VIPS_META_ICC_NAME, nullptr, const_cast<char *>(picture.profile.constData()),
                      size_t(picture.profile.size()));
        }
        const QByteArray name = QFile::encodeName(path);
        // Quality 100 keeps JPEG loss within a small colour tolerance; other formats follow from
        // the file's extension.
        if (path.endsWith(QLatin1String(".jpg")))
            image.jpegsave(name.constData(), vips::VImage::option()->set("Q", 100));
        else
            image.write_to_file(name.constData());
    } catch (const vips::VError &) {
        // libvips collects error text in a global buffer, which would otherwise turn up in a later
        // message.
        vips_error_clear();
        return false;
    }
    // Exiv2 rewrites an existing file, so this has to follow the save.
    return picture.warns ? embedWithExiv2(path, picture.profile) : true;
}

// The limit is inclusive: with a slack of 3, 203 matches 200 and 204 does not. Alpha is ignored,
// and an invalid colour compares as black.
bool sameColour(QRgb pixel, const QColor &colour, int slack)
{
    return std::abs(qRed(pixel) - colour.red()) <= slack && std::abs(qGreen(pixel) - colour.green()) <= slack
           && std::abs(qBlue(pixel) - colour.blue()) <= slack;
}

} // namespace vellora::testing
