#pragma once

#include <QCollator>

namespace vellora::platform {

// Collators of the user's locale for ordering names as a file manager does. The "C"
// locale collates by code point and ignores numeric mode, so it is replaced by English.

// Numbers by value, case ignored: "IMG_2" before "IMG_10", "a" beside "A".
QCollator naturalCollator();

// Case ignored, digits as characters.
QCollator caselessCollator();

} // namespace vellora::platform
