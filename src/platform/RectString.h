#pragma once

#include <QRectF>
#include <QString>

namespace vellora::platform {

// Rectangles as the document files store them: "{{x, y}, {w, h}}".
//
// Each number is written in its shortest general form of up to 15 significant digits
// ("%.15g": 36, 0.5, -12.25, 1e+20), or with 17 when 15 would not read back as the
// same double, so every finite rectangle round-trips exactly. A value that is not
// finite is written as 0. The decimal point is always '.', whatever the locale.
QString stringFromRect(const QRectF &rect);

// Reads the first four numbers of the text in order as x, y, width and height, passing
// over anything between them; numbers that are missing read as 0, so "" and text
// without numbers give the zero rectangle. Never fails.
QRectF rectFromString(const QString &text);

} // namespace vellora::platform
