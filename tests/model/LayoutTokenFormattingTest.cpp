/*
 * Checks how page numbers and dates become text for a given format number. Tables pair inputs with
 * exact strings, and a format number outside the known ones gives an empty string, not a fallback
 * format. Moment and locale are passed in, so the results do not hang on the machine's settings.
 */
#include "model/LayoutTokenFormatting.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vellora::model::layouttokens;

// Letters count without a zero digit: 26 is z, 27 is aa, and 703 = 26 × 26 + 26 + 1 is aaa. Zero
// and negative pages have no letter or Roman form and give an empty string, while decimal prints
// them.
TEST(LayoutTokenFormatting, PageNumbersInEveryFormat)
{
    struct Case
    {
        qint64 page;
        int format;
        const char *expected;
    };
    const Case cases[] = {
        {0, Decimal, "0"},
        {-3, Decimal, "-3"},
        {12, Decimal, "12"},
        {1, LowerLetters, "a"},
        {26, LowerLetters, "z"},
        {27, LowerLetters, "aa"},
        {28, LowerLetters, "ab"},
        {52, LowerLetters, "az"},
        {53, LowerLetters, "ba"},
        {702, LowerLetters, "zz"},
        {703, LowerLetters, "aaa"},
        {18278, LowerLetters, "zzz"},
        {703, UpperLetters, "AAA"},
        {0, LowerLetters, ""},
        {-5, UpperLetters, ""},
        {1994, UpperRoman, "MCMXCIV"},
        {1994, LowerRoman, "mcmxciv"},
        {0, LowerRoman, ""},
        {-1, UpperRoman, ""},
        {4000, LowerRoman, "mmmm"},
        {12, 5, ""},
        {12, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " in format " << c.format);
        EXPECT_EQ(pageNumberString(c.page, c.format), QString::fromLatin1(c.expected));
    }
}

// Tens and units are written separately, so 49 is xl followed by ix, not il.
TEST(LayoutTokenFormatting, RomanNumerals)
{
    const std::pair<qint32, const char *> cases[] = {
        {1, "i"},   {3, "iii"},  {4, "iv"},   {9, "ix"},        {14, "xiv"},         {40, "xl"}, {49, "xlix"},
        {90, "xc"}, {400, "cd"}, {900, "cm"}, {2024, "mmxxiv"}, {3999, "mmmcmxcix"}, {0, ""},    {-7, ""},
    };
    for (const auto &[number, expected] : cases)
        EXPECT_EQ(romanNumeralsFromInt(number), QString::fromLatin1(expected)) << number;
}

TEST(LayoutTokenFormatting, DateFormatsInThePinnedLocale)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    const QLocale us(QStringLiteral("en_US"));
    // A narrow no-break space joins the time and PM; an ordinary space would not match.
    const QString pm = QString(QChar(0x202F)) + QStringLiteral("PM");
    const std::pair<int, QString> cases[] = {
        {FullDate, QStringLiteral("Tuesday, March 5, 2024")},
        {LongDate, QStringLiteral("March 5, 2024")},
        {MediumDate, QStringLiteral("Mar 5, 2024")},
        {ShortDate, QStringLiteral("3/5/24")},
        {ShortTime, QStringLiteral("2:07") + pm},
        {MediumTime, QStringLiteral("2:07:09") + pm},
        {MediumDateShortTime, QStringLiteral("Mar 5, 2024, 2:07") + pm},
        {Year, QStringLiteral("2024")},
        {8, QString()},
        {-1, QString()},
    };
    for (const auto &[format, expected] : cases)
        EXPECT_EQ(dateString(format, moment, us), expected) << "format " << format;
}
