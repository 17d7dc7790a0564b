#pragma once

#include <QString>
#include <QVariantMap>

namespace vellora::settings {

// The one-line summaries of the layout settings groups, rebuilt from the stored
// settings (the "Document" area) each time; nothing is cached. Numbers with a fraction
// follow the current locale's decimal separator. Out-of-range coded values give an
// empty piece of text. Widget-free.
namespace summaries {

// The named page type, or for a custom page the width and height in the display unit;
// then the orientation: "US Letter, portrait", "8.5×11.0 in, landscape".
QString pageSize(const QVariantMap &document, int unitsType);
// One length when the four margins are equal ("0.5 in"), else top, bottom, left, right
// ("36.0, 36.0, 18.0, 18.0 pt"); "; facing pages" when facing pages are used.
QString margins(const QVariantMap &document, int unitsType);
// "Elastic, 4×3, captions".
QString layout(const QVariantMap &document, bool addCaptions);
// "Rect, transparent", "Rounded, 80% fill, 5° random, 50% image".
QString pictureFormats(const QVariantMap &document);
// "Scale to fill, centered".
QString pictureFitting(const QVariantMap &document);
// "Solid 1.0 pt" (always in points), "Off", "n/a for Polaroid".
QString stroke(const QVariantMap &document);
// "315º, ⤡ 10pt, 75%, ◌ 15pt" (angle, offset, opacity, blur) or "Off".
QString shadow(const QVariantMap &document);
// "Color fill", "Image; bleed" or "Off".
QString background(const QVariantMap &document);
// A header, footer or watermark: "Off" when it is off; else the text composed for page 1
// without its bold and italic markers, or "<no text>" when nothing was composed.
QString pageText(bool on, const QString &composedForPageOne);

// Stand-ins for the symbols of the shadow summary's offset and blur.
inline constexpr char16_t shadowOffsetSymbol = u'\u2921';
inline constexpr char16_t shadowBlurSymbol = u'\u25CC';

} // namespace summaries
} // namespace vellora::settings
