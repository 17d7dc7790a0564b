#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vellora::platform {

// The locale's date and time styles, as the user's regional settings define them.
enum class DateStyle { None, Short, Medium, Long, Full };

// The moment in the given styles of the locale (None leaves that part out), in the
// moment's own time zone. "" when both styles are None or no formatter can be made.
QString formatDateTime(const QDateTime &moment, DateStyle dateStyle, DateStyle timeStyle,
                       const QLocale &locale = QLocale());

// The moment in a Unicode date-format pattern ("yyyy", "dd.MM.yy HH:mm"...) with the
// locale's symbols and digits. "" when no formatter can be made.
QString formatDatePattern(const QDateTime &moment, const QString &pattern, const QLocale &locale = QLocale());

} // namespace vellora::platform
