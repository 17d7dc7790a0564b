#pragma once

#include <QString>

#include <cstddef>

namespace vellora::platform {

// The colours a picture file stores its pixels in.
enum class PictureColours {
    Other, // Lab, multiband and the like: drawn as libvips converts them
    Rgb,
    Grey,
    Cmyk,
};

// What drawing does with the colour profile embedded in a picture.
enum class ProfileUse {
    None,    // no profile: RGB and grey are taken as sRGB, CMYK through the default CMYK profile
    Srgb,    // a profile that maps the pixels as sRGB does: nothing to convert
    Convert, // converted through the profile to sRGB
    Ignored, // damaged, of another kind than the pixels, or refused: drawn as if untagged
};

struct ProfileVerdict
{
    ProfileUse use = ProfileUse::None;
    // Relative colorimetric with black-point compensation, unless the profile has no
    // colorimetric table to read the pixels with (then perceptual, its own table).
    bool perceptual = false;
    QString problem; // why an embedded profile is ignored ("the profile is damaged")
};

// What a picture drawn without its embedded profile tells the user (empty: nothing).
QString profileWarning(const QString &problem);

// How the embedded profile `bytes` serves pixels of `colours`. The verdicts of the last
// profiles seen are kept (keyed by the bytes), so that pictures sharing a profile, sRGB
// above all, cost one look-up after the first. Any thread.
ProfileVerdict profileVerdict(const void *bytes, std::size_t size, PictureColours colours);

} // namespace vellora::platform
