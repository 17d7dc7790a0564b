/*
 * Checks the text made from a date and time, either by a locale's own styles or by an explicit
 * pattern. One fixed UTC moment runs through the tests and is shifted by a day or to another zone
 * where that matters, so the expected texts are literals. The last test repeats a mixture of
 * calls, so that a format kept from one call and wrongly used for another shows up as a wrong
 * text.
 */
#include "platform/DateFormat.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using vellora::platform::DateStyle;
using vellora::platform::formatDatePattern;
using vellora::platform::formatDateTime;

namespace {

// A Tuesday. The one-digit month, day, minute and second show where zeros are padded, and the hour
// 14 tells 24-hour text from 12-hour text.
const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
const QString narrowSpace(QChar(0x202F)); // between the time and AM/PM in current CLDR data

} // namespace

TEST(DateFormat, LocaleStylesInUnitedStatesEnglish)
{
    const QLocale us(QStringLiteral("en_US"));
    struct Case
    {
        DateStyle date;
        DateStyle time;
        QString expected;
    };
    // None leaves out that half of the text, and None for both gives an empty string rather than
    // some default style.
    const Case cases[] = {
        {DateStyle::Full, DateStyle::None, QStringLiteral("Tuesday, March 5, 2024")},
        {DateStyle::Long, DateStyle::None, QStringLiteral("March 5, 2024")},
        {DateStyle::Medium, DateStyle::None, QStringLiteral("Mar 5, 2024")},
        {DateStyle::Short, DateStyle::None, QStringLiteral("3/5/24")},
        {DateStyle::None, DateStyle::Short, QStringLiteral("2:07") + narrowSpace + QStringLiteral("PM")},
        {DateStyle::None, DateStyle::Medium, QStringLiteral("2:07:09") + narrowSpace + QStringLiteral("PM")},
        {DateStyle::Medium, DateStyle::Short, QStringLiteral("Mar 5, 2024, 2:07") + narrowSpace + QStringLiteral("PM")},
        {DateStyle::None, DateStyle::None, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(formatDateTime(moment, c.date, c.time, us), c.expected);
    }
}

TEST(DateFormat, LocaleAndZoneOfTheMomentDecide)
{
    EXPECT_EQ(formatDateTime(moment, DateStyle::Short, DateStyle::Short, QLocale(QStringLiteral("de_DE"))),
              QStringLiteral("05.03.24, 14:07"));
    // The same moment an hour and a half east of Greenwich.
    const QDateTime east = moment.toOffsetFromUtc(90 * 60);
    // The zone carried by the value decides, not the machine's: 14:07 plus 1:30 is 15:37.
    EXPECT_EQ(formatDateTime(east, DateStyle::None, DateStyle::Short, QLocale(QStringLiteral("de_DE"))),
              QStringLiteral("15:37"));
    // Paris is one hour ahead of UTC on 5 March, before summer time begins, hence 15:07 and not
    // 16:07.
    const QDateTime paris = moment.toTimeZone(QTimeZone("Europe/Paris"));
    EXPECT_EQ(formatDateTime(paris, DateStyle::None, DateStyle::Short, QLocale(QStringLiteral("de_DE"))),
              QStringLiteral("15:07"));
}

TEST(DateFormat, Patterns)
{
    const QLocale us(QStringLiteral("en_US"));
    EXPECT_EQ(formatDatePattern(moment, QStringLiteral("yyyy"), us), QStringLiteral("2024"));
    EXPECT_EQ(formatDatePattern(moment, QStringLiteral("yyyy-MM-dd HH.mm"), us), QStringLiteral("2024-03-05 14.07"));
    EXPECT_EQ(formatDatePattern(moment, QString(), us), QString());
    // An invalid date gives an empty text even with a usable pattern.
    EXPECT_EQ(formatDatePattern(QDateTime(), QStringLiteral("yyyy"), us), QString());
}

// Neighbouring calls differ in little, such as only the day, the style, the zone or the pattern,
// so a kept format looked up by too few of these gives a wrong text. The second round asks again
// when every format has already been used once.
TEST(DateFormat, AKeptFormatServesOnlyItsOwnStyleLocaleZoneAndPattern)
{
    const QLocale us(QStringLiteral("en_US"));
    const QLocale de(QStringLiteral("de_DE"));
    const QDateTime east = moment.toOffsetFromUtc(90 * 60);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(formatDateTime(moment, DateStyle::Medium, DateStyle::None, us), QStringLiteral("Mar 5, 2024"));
        // Same style, locale and zone as the call before, but another day: a format may be reused,
        // its finished text may not.
        EXPECT_EQ(formatDateTime(moment.addDays(1), DateStyle::Medium, DateStyle::None, us),
                  QStringLiteral("Mar 6, 2024"));
        EXPECT_EQ(formatDateTime(moment, DateStyle::Long, DateStyle::None, us), QStringLiteral("March 5, 2024"));
        EXPECT_EQ(formatDateTime(moment, DateStyle::Short, DateStyle::Short, de), QStringLiteral("05.03.24, 14:07"));
        EXPECT_EQ(formatDateTime(moment, DateStyle::Short, DateStyle::None, de), QStringLiteral("05.03.24"));
        EXPECT_EQ(formatDateTime(east, DateStyle::None, DateStyle::Short, de), QStringLiteral("15:37"));
        EXPECT_EQ(formatDateTime(moment, DateStyle::None, DateStyle::Short, de), QStringLiteral("14:07"));
        EXPECT_EQ(formatDatePattern(moment, QStringLiteral("yyyy"), us), QStringLiteral("2024"));
        EXPECT_EQ(formatDatePattern(moment, QStringLiteral("HH.mm"), us), QStringLiteral("14.07"));
    }
}
