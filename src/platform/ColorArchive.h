#pragma once

#include <QByteArray>
#include <QColor>
#include <optional>

namespace vellora::platform {

// Colours are kept in the settings as archived data: a colour object in the keyed
// archive layout that the document files share with other desktop platforms.

// The archive of a colour (calibrated RGB with alpha); empty when the colour is invalid.
QByteArray archivedDataForObject(const QColor &color);

// Reads a keyed colour archive: RGB, white and CMYK colour spaces, named colours
// through their fallback colour, and components in a colour space (sRGB, Display P3,
// or an embedded RGB ICC profile, converted to sRGB). Nothing for empty or unreadable data.
std::optional<QColor> colorFromArchivedDataSecure(const QByteArray &data);

// Like colorFromArchivedDataSecure, falling back to the legacy stream archive form
// (RGB, white, CMYK and named colours).
std::optional<QColor> colorFromArchivedData(const QByteArray &data);

} // namespace vellora::platform
