/*
 * Reads and prints decimal numbers with the separators, digits and minus sign of the default
 * QLocale.
 */
#include "platform/LocaleNumbers.h"

#include <QLocale>

#include <cmath>

namespace vellora::platform {

double numberFromStringConsideringLocale(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // QLocale can parse text such as "inf" or "nan" successfully, so the result is also tested to
    // be finite.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString stringFromNumberConsideringLocale(double number)
{
    if (!std::isfinite(number))
        return QLocale().toString(number);
    const QLocale locale;
    QString text = locale.toString(number, 'f', 3);
    const QString decimal = locale.decimalPoint();
    const qsizetype point = text.lastIndexOf(decimal);
    if (point >= 0) {
        qsizetype end = text.size();
        // "1.500" ends as "1.5". For "2.000" the loop stops right behind the decimal point, which
        // the next test then removes too.
        while (end > point + decimal.size() && text.at(end - 1) == locale.zeroDigit().at(0))
            --end;
        if (end == point + decimal.size())
            end = point;
        text.truncate(end);
    }
    if (text == locale.negativeSign() + locale.zeroDigit())
        text = locale.zeroDigit(); // -0.0004 rounds to "0", not "-0"
    return text;
}

} // namespace vellora::platform
