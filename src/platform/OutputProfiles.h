#pragma once

#include <QByteArray>

namespace vellora::platform {

// The ICC profiles written into image files, so that other programs show their pixels as
// the preview shows the page. Each is made once; any thread.

// sRGB, the space every page is drawn in (libvips' own sRGB profile).
const QByteArray &srgbOutputProfile();

// Gray pixels made from the sRGB drawing as its luminance, in sRGB's tone curve: a gray
// profile of that curve with the D50 white of the profile connection space, so a gray
// level shows as the sRGB neutral of the same number.
const QByteArray &grayOutputProfile();

} // namespace vellora::platform
