/*
 * Turns page numbers and moments into text, chosen by a plain integer format code. A code outside
 * the enums gives an empty string instead of an error. Letters and numerals are built here, while
 * dates are passed to the platform formatter as a pair of date and time styles.
 */
#include "model/LayoutTokenFormatting.h"

#include "platform/DateFormat.h"

#include <limits>

namespace vellora::model::layouttokens {

QString lettersFromInt(qint64 number, bool upperCase)
{
    QString letters;
    const char16_t a = upperCase ? u'A' : u'a';
    while (number >= 1) {
        // Subtracting 1 first makes up for the missing zero digit: 28 gives q = 27, so "b" and 1
        // remain, then "a" is put in front, giving "ab".
        const qint64 q = number - 1;
        letters.prepend(QChar(char16_t(a + q % 26)));
        number = q / 26;
    }
    return letters;
}

QString romanNumeralsFromInt(qint32 number)
{
    struct Numeral
    {
        qint32 value;
        const char *symbol;
    };
    // The values must stay in descending order, with the subtractive pairs as entries of their
    // own: 1994 is taken as 1000, 900, 90 and 4, giving "mcmxciv".
    constexpr Numeral numerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    QString text;
    for (const Numeral &n : numerals) {
        while (number >= n.value) {
            text += QLatin1String(n.symbol);
            number -= n.value;
        }
    }
    return text;
}

QString pageNumberString(qint64 page, int pageFormat)
{
    switch (pageFormat) {
    case Decimal:
        return QString::number(page);
    case LowerLetters:
        return lettersFromInt(page, false);
    case UpperLetters:
        return lettersFromInt(page, true);
    case LowerRoman:
    case UpperRoman: {
        // Checked before the cast below, which would otherwise narrow a larger page number to a
        // different one.
        if (page < 1 || page > std::numeric_limits<qint32>::max())
            return {};
        const QString roman = romanNumeralsFromInt(qint32(page));
        return pageFormat == UpperRoman ? roman.toUpper() : roman;
    }
    default:
        return {};
    }
}

QString dateString(int dateFormat, const QDateTime &moment, const QLocale &locale)
{
    using platform::DateStyle;
    auto styled = [&](DateStyle date, DateStyle time) { return platform::formatDateTime(moment, date, time, locale); };
    switch (dateFormat) {
    case FullDate:
        return styled(DateStyle::Full, DateStyle::None);
    case LongDate:
        return styled(DateStyle::Long, DateStyle::None);
    case MediumDate:
        return styled(DateStyle::Medium, DateStyle::None);
    case ShortDate:
        return styled(DateStyle::Short, DateStyle::None);
    case ShortTime:
        return styled(DateStyle::None, DateStyle::Short);
    case MediumTime:
        return styled(DateStyle::None, DateStyle::Medium);
    case MediumDateShortTime:
        return styled(DateStyle::Medium, DateStyle::Short);
    case Year:
        return platform::formatDatePattern(moment, QStringLiteral("yyyy"), locale);
    default:
        return {};
    }
}

} // namespace vellora::model::layouttokens
