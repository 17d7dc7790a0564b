#pragma once

#include <QString>

namespace vellora::platform {

// Numbers as the user types and reads them, in the current locale (QLocale()).

// The number in the text, decimal style with the locale's separators; 0.0 when
// the text does not parse.
double numberFromStringConsideringLocale(const QString &text);

// The number as decimal text in the locale: grouping separators, at most three
// fraction digits, no trailing zeros.
QString stringFromNumberConsideringLocale(double number);

} // namespace vellora::platform
