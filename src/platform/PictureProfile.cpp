/*
 * Judges how the colour profile embedded in a picture is to be used and remembers the judgement.
 * profileVerdict() makes a key of the profile bytes and the pixel colours and looks it up in a
 * table shared by the threads under a mutex. On a miss, judge() opens the profile with lcms2,
 * compares its colour space with that of the pixels, builds a transform to sRGB and probes it with
 * sample colours. A profile that fails a step gets an Ignored verdict with the reason, and that
 * verdict is remembered too.
 */
#include "platform/PictureProfile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <lcms2.h>

namespace vellora::platform {

namespace {

// Pictures of one folder mostly share one or two profiles.
constexpr qsizetype kKeptVerdicts = 32;
// Profiles are a few kB; a larger one (a press profile) is still read, but a file
// claiming more is not a profile worth trusting.
constexpr std::size_t kMaxProfileBytes = std::size_t(64) << 20;

// Owns the lcms2 objects of one judgement, so that judge() can return at any step without freeing
// anything itself. Members not reached yet are null and skipped; the context goes last because the
// others were created in it.
struct Handles
{
    cmsContext context = nullptr;
    cmsHPROFILE profile = nullptr;
    cmsHPROFILE srgb = nullptr;
    cmsHTRANSFORM transform = nullptr;
    ~Handles()
    {
        if (transform)
            cmsDeleteTransform(transform);
        if (srgb)
            cmsCloseProfile(srgb);
        if (profile)
            cmsCloseProfile(profile);
        if (context)
            cmsDeleteContext(context);
    }
};

cmsColorSpaceSignature spaceFor(PictureColours colours)
{
    switch (colours) {
    case PictureColours::Rgb:
        return cmsSigRgbData;
    case PictureColours::Grey:
        return cmsSigGrayData;
    case PictureColours::Cmyk:
        return cmsSigCmykData;
    case PictureColours::Other:
        break;
    }
    return cmsColorSpaceSignature(0);
}

QString kindName(cmsColorSpaceSignature space)
{
    switch (space) {
    case cmsSigRgbData:
        return QStringLiteral("RGB");
    case cmsSigGrayData:
        return QStringLiteral("grey");
    case cmsSigCmykData:
        return QStringLiteral("CMYK");
    case cmsSigLabData:
        return QStringLiteral("Lab");
    default:
        return QStringLiteral("other");
    }
}

ProfileVerdict ignored(const QString &problem)
{
    ProfileVerdict verdict;
    verdict.use = ProfileUse::Ignored;
    verdict.problem = problem;
    return verdict;
}

// True when the transform maps every sample as the pixels read untagged: as sRGB
// (RGB), or as sRGB's grey (grey), within one unit.
bool mapsAsSrgb(cmsHTRANSFORM transform, PictureColours colours)
{
    if (colours == PictureColours::Rgb) {
        // Seven levels per channel make 343 colours, mixed ones included, since a profile with
        // other primaries can leave greys unchanged and still move saturated colours. A result of
        // 129 for an input of 128 passes, 130 does not.
        constexpr int levels[] = {0, 32, 64, 128, 192, 224, 255};
        for (int r : levels)
            for (int g : levels)
                for (int b : levels) {
                    const cmsUInt8Number in[3] = {cmsUInt8Number(r), cmsUInt8Number(g), cmsUInt8Number(b)};
                    cmsUInt8Number out[3] = {};
                    cmsDoTransform(transform, in, out, 1);
                    for (int i = 0; i < 3; ++i)
                        if (std::abs(int(out[i]) - int(in[i])) > 1)
                            return false;
                }
        return true;
    }
    if (colours == PictureColours::Grey) {
        // Steps of 15 give 18 levels that include both ends, 0 and 255. All three outputs must
        // stay near the one grey input, so a tinted grey fails.
        for (int level = 0; level <= 255; level += 15) {
            const cmsUInt8Number in = cmsUInt8Number(level);
            cmsUInt8Number out[3] = {};
            cmsDoTransform(transform, &in, out, 1);
            for (int i = 0; i < 3; ++i)
                if (std::abs(int(out[i]) - level) > 1)
                    return false;
        }
        return true;
    }
    return false; // CMYK always converts
}

ProfileVerdict judge(const void *bytes, std::size_t size, PictureColours colours)
{
    const QString unusable = QStringLiteral("the profile cannot be used");
    Handles h;
    h.context = cmsCreateContext(nullptr, nullptr);
    if (!h.context)
        return ignored(unusable);
    // What the library says of a damaged profile is told as our own warning.
    cmsSetLogErrorHandlerTHR(h.context, [](cmsContext, cmsUInt32Number, const char *) {});
    // The size is checked before the bytes are opened, and its upper bound also keeps the cast to
    // 32 bits from cutting it.
    if (size < 128 || size > kMaxProfileBytes
        || !(h.profile = cmsOpenProfileFromMemTHR(h.context, bytes, cmsUInt32Number(size))))
        return ignored(QStringLiteral("the profile is damaged"));
    const cmsColorSpaceSignature space = cmsGetColorSpace(h.profile);
    const cmsProfileClassSignature kind = cmsGetDeviceClass(h.profile);
    if (space != spaceFor(colours) || kind == cmsSigLinkClass || kind == cmsSigAbstractClass
        || kind == cmsSigNamedColorClass)
        return ignored(QStringLiteral("it is a %1 profile and the pixels are %2")
                           .arg(kindName(space), kindName(spaceFor(colours))));

    ProfileVerdict verdict;
    verdict.use = ProfileUse::Convert;
    // Relative colorimetric keeps the colours the sRGB gamut holds as they are, and the
    // black point compensation maps the profile's black to sRGB's, as photo editors
    // do. A table-based profile without a colorimetric table is read perceptually.
    cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC;
    if (!cmsIsIntentSupported(h.profile, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT)) {
        if (!cmsIsIntentSupported(h.profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
            return ignored(unusable);
        intent = INTENT_PERCEPTUAL;
        verdict.perceptual = true;
    }
    h.srgb = cmsCreate_sRGBProfileTHR(h.context);
    const cmsUInt32Number format = colours == PictureColours::Rgb    ? TYPE_RGB_8
                                   : colours == PictureColours::Grey ? TYPE_GRAY_8
                                                                     : TYPE_CMYK_8;
    // Without the sRGB profile the transform stays null, so the one check below covers both
    // failures.
    if (h.srgb)
        h.transform = cmsCreateTransformTHR(h.context, h.profile, format, h.srgb, TYPE_RGB_8, intent,
                                            cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    if (!h.transform)
        return ignored(unusable);
    if (mapsAsSrgb(h.transform, colours))
        verdict.use = ProfileUse::Srgb;
    return verdict;
}

// Both containers hold the same keys and change together under the mutex; the list only tells
// which verdict leaves first.
struct Verdicts
{
    QMutex mutex;
    QHash<QByteArray, ProfileVerdict> kept;
    QList<QByteArray> order; // oldest first
};

Verdicts &verdicts()
{
    static Verdicts instance;
    return instance;
}

} // namespace

QString profileWarning(const QString &problem)
{
    return problem.isEmpty() ? QString() : QStringLiteral("Drawn without its colour profile: %1.").arg(problem);
}

ProfileVerdict profileVerdict(const void *bytes, std::size_t size, PictureColours colours)
{
    // No profile, or pixels of a kind that is not judged, gives the default verdict, None, which
    // carries no warning.
    if (!bytes || size == 0 || colours == PictureColours::Other)
        return {};
    const QByteArray view = QByteArray::fromRawData(static_cast<const char *>(bytes), qsizetype(size));
    QByteArray key = QCryptographicHash::hash(view, QCryptographicHash::Sha1);
    // The same profile can suit RGB pixels and be ignored for grey ones, so the colours are part
    // of the key.
    key.append(char(colours));
    Verdicts &cache = verdicts();
    {
        const QMutexLocker lock(&cache.mutex);
        const auto it = cache.kept.constFind(key);
        if (it != cache.kept.constEnd())
            return it.value();
    }
    // Judged with the lock released, so that other threads can look up meanwhile. Two threads may
    // judge the same profile at once; the second then finds the key present and leaves the table
    // alone, which keeps the list free of duplicates.
    const ProfileVerdict verdict = judge(bytes, size, colours);
    const QMutexLocker lock(&cache.mutex);
    if (!cache.kept.contains(key)) {
        // With 32 verdicts kept, the next new one pushes out the one inserted first; a look-up
        // does not renew an entry's place.
        if (cache.order.size() >= kKeptVerdicts)
            cache.kept.remove(cache.order.takeFirst());
        cache.kept.insert(key, verdict);
        cache.order.append(key);
    }
    return verdict;
}

} // namespace vellora::platform
