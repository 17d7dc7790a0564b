#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The page-number and date texts of headers, footers and the watermark.
namespace vellora::model::layouttokens {

// Page-number formats of a header, footer or watermark template.
enum PageFormat { Decimal = 0, LowerLetters, UpperLetters, LowerRoman, UpperRoman };

// Date formats: the locale's date styles, time styles, both, or the year.
enum DateFormat {
    FullDate = 0,
    LongDate,
    MediumDate,
    ShortDate,
    ShortTime,
    MediumTime,
    MediumDateShortTime,
    Year,
};

// The page number in a page format: decimal for any number; letters (a ... z, aa ...)
// and roman numerals only from 1 up; "" for an unknown format.
QString pageNumberString(qint64 page, int pageFormat);

// Bijective base 26: 1 → a, 26 → z, 27 → aa, 702 → zz, 703 → aaa; "" below 1.
QString lettersFromInt(qint64 number, bool upperCase);

// Lower-case roman numerals, without an upper limit (4000 → mmmm); "" below 1.
QString romanNumeralsFromInt(qint32 number);

// The moment in a date format in the locale's styles (the year as four digits);
// "" for an unknown format.
QString dateString(int dateFormat, const QDateTime &moment, const QLocale &locale = QLocale());

} // namespace vellora::model::layouttokens
