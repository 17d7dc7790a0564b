#pragma once

#include <QByteArray>
#include <QString>

namespace vellora::platform {

// The description ('desc' tag) of an ICC colour profile, such as "sRGB IEC61966-2.1";
// "" when the bytes are no profile or carry no readable description. Reads only
// inside the given bytes, so it is safe on untrusted data.
QString iccProfileDescription(const QByteArray &profile);

} // namespace vellora::platform
