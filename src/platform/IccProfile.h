#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace vellora::platform {

// The description ('desc' tag) of an ICC colour profile, such as "sRGB IEC61966-2.1";
// "" when the bytes are no profile or carry no readable description. Reads only
// inside the given bytes, so it is safe on untrusted data.
QString iccProfileDescription(const QByteArray &profile);

// A colour given by its components in the space of an RGB ICC profile (red, green, blue
// in 0…1, then alpha if present), converted to sRGB; components beyond 0…1 are clamped.
// Nothing when the bytes are no RGB profile that can be applied or the components do
// not fit it.
std::optional<QColor> sRgbColorFromIccComponents(const QByteArray &profile, const std::vector<double> &components);

} // namespace vellora::platform
