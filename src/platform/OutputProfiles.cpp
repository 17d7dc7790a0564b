/*
 * Supplies two ICC profiles as bytes, the sRGB one loaded from libvips and the gray one built with
 * Little CMS. Each is kept in a function-local static, which C++ initialises once even when
 * several threads call together. A failure is kept as well: the array then stays empty for the
 * life of the process.
 */
#include "platform/OutputProfiles.h"

#include <lcms2.h>
#include <vips/vips.h>

namespace vellora::platform {

namespace {

QByteArray builtInProfile(const char *name)
{
    VipsBlob *blob = nullptr;
    if (vips_profile_load(name, &blob, nullptr) != 0 || !blob) {
        vips_error_clear();
        return {};
    }
    size_t length = 0;
    const void *data = vips_blob_get(blob, &length);
    QByteArray bytes(static_cast<const char *>(data), qsizetype(length));
    // QByteArray has copied the data, so the blob can go.
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

bool setText(cmsHPROFILE profile, cmsTagSignature tag, const char *text)
{
    cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
    // cmsWriteTag stores its own duplicate of the text, so the MLU is freed on success and failure
    // alike.
    const bool set = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return set;
}

QByteArray makeGrayProfile()
{
    // sRGB's curve: a power of 2.4 with a straight piece near black (IEC 61966-2-1).
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    // Type 4 takes its parameters as g, a, b, c, d: (aX + b)^g from d upwards and cX below. An
    // input of 0.5 gives about 0.214.
    cmsToneCurve *curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    if (!curve)
        return {};
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    // Version 2, which every reader takes; its curve is stored as a table.
    cmsSetProfileVersion(profile, 2.1);
    QByteArray bytes;
    cmsUInt32Number length = 0;
    // Saving to a null buffer only reports the length; the second save fills the array sized from
    // it.
    if (setText(profile, cmsSigProfileDescriptionTag, "Gray, sRGB tone curve, D50")
        && setText(profile, cmsSigCopyrightTag, "No copyright, use freely")
        && cmsSaveProfileToMem(profile, nullptr, &length) && length > 0) {
        bytes.resize(qsizetype(length));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &length))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace

const QByteArray &srgbOutputProfile()
{
    static const QByteArray profile = builtInProfile("srgb");
    return profile;
}

const QByteArray &grayOutputProfile()
{
    static const QByteArray profile = makeGrayProfile();
    return profile;
}

} // namespace vellora::platform
