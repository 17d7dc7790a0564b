#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vellora::model {

// The date as the picture list shows it: the locale's short date and short time; an
// invalid date, or one that gives no text, is "Unknown modified date".
// Caption composition and the export history use the same form.
QString formattedDateForList(const QDateTime &date, const QLocale &locale = QLocale());

} // namespace vellora::model
