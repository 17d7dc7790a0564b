/*
 * Valid dates are converted to local time before formatting; invalid ones leave the text empty and
 * so reach the same fallback.
 */
#include "model/ListDateText.h"

#include <QCoreApplication>
#include <QLocale>

namespace vellora::model {

QString formattedDateForList(const QDateTime &date, const QLocale &locale)
{
    QString text;
    if (date.isValid())
        text = locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    if (text.isEmpty())
        return QCoreApplication::translate("PictureList", "Unknown modified date");
    return text;
}

} // namespace vellora::model
