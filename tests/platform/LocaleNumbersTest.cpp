/*
 * Checks that text becomes a number, and a number text, by the rules of the default QLocale, under
 * US English and then under German. That default is shared by the whole process, so the fixture
 * puts the earlier one back after each test.
 */
#include "platform/LocaleNumbers.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace vellora::platform;

namespace {

class LocaleNumbers : public ::testing::Test
{
protected:
    // m_saved is built with the fixture, before the test body runs, so it holds the default in
    // force until then.
    void TearDown() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

} // namespace

TEST_F(LocaleNumbers, ParsesInTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(numberFromStringConsideringLocale(QStringLiteral("1,234.5")), 1234.5);
    EXPECT_EQ(numberFromStringConsideringLocale(QStringLiteral(" 12.25 ")), 12.25);
    EXPECT_EQ(numberFromStringConsideringLocale(QStringLiteral("-3")), -3.0);
    // "1e999" overflows a double and gives 0 as unreadable text does, not infinity.
    for (const char *bad : {"", "abc", "12abc", "1e999"})
        EXPECT_EQ(numberFromStringConsideringLocale(QString::fromUtf8(bad)), 0.0) << bad;

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(numberFromStringConsideringLocale(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(numberFromStringConsideringLocale(QStringLiteral("1.234,5")), 1234.5);
}

TEST_F(LocaleNumbers, WritesInTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        double number;
        const char *text;
    };
    // At most three decimals are written: 1234.5678 rounds up to 1,234.568, and -0.0001 rounds to
    // nothing and drops its sign too.
    const Case english[] = {
        {1234.5678, "1,234.568"}, {2.0, "2"}, {0.5, "0.5"}, {-12.25, "-12.25"}, {-0.0001, "0"}, {0.0, "0"},
    };
    for (const Case &c : english)
        EXPECT_EQ(stringFromNumberConsideringLocale(c.number), QString::fromUtf8(c.text)) << c.number;

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(stringFromNumberConsideringLocale(1234.5), QStringLiteral("1.234,5"));
    EXPECT_EQ(numberFromStringConsideringLocale(stringFromNumberConsideringLocale(72.125)), 72.125);
}
