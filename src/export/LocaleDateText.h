#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vellora::exporting {

// Dates as text in the locale's own styles and in Unicode date-format patterns,
// through ICU (Qt has no medium or full style). Safe on any thread: every call makes
// its own formatter.

enum class DateTextStyle { None, Short, Medium, Long, Full };

// The moment in the locale's date and time styles (None leaves that part out), in
// the moment's own time zone. "" when both are None or no formatter can be made.
QString dateTextInStyles(const QDateTime &moment, DateTextStyle dateStyle, DateTextStyle timeStyle,
                         const QLocale &locale);

// The moment in a Unicode date-format pattern with the locale's names and digits, in
// the moment's own time zone. "" when no formatter can be made.
QString dateTextInPattern(const QDateTime &moment, const QString &pattern, const QLocale &locale);

} // namespace vellora::exporting
