// Rectangle strings as document files store them.
#include "platform/RectString.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace vellora::platform {
namespace {

struct WrittenCase
{
    QRectF rect;
    const char *text;
};

TEST(RectString, WritesShortestGeneralForm)
{
    // The strings are compared character by character, so spacing, the two-digit exponent and the
    // absence of trailing zeros are all part of the format. NaN and infinity are each written as 0
    // and leave the other numbers in place.
    const WrittenCase cases[] = {
        {QRectF(), "{{0, 0}, {0, 0}}"},
        {QRectF(36, 50.5, 150, 120), "{{36, 50.5}, {150, 120}}"},
        {QRectF(-12.25, -0.125, 0.1, 1234567), "{{-12.25, -0.125}, {0.1, 1234567}}"},
        {QRectF(1e20, 1e-7, 123456789012345.0, 0.0001), "{{1e+20, 1e-07}, {123456789012345, 0.0001}}"},
        // 15 digits would not read back as the same double: 17 are written.
        {QRectF(1.0 / 3.0, 0, 0, 0), "{{0.33333333333333331, 0}, {0, 0}}"},
        // Nothing but numbers ever goes in.
        {QRectF(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1, 2),
         "{{0, 0}, {1, 2}}"},
    };
    for (const WrittenCase &c : cases)
        EXPECT_EQ(stringFromRect(c.rect), QString::fromLatin1(c.text)) << c.text;
}

TEST(RectString, DecimalPointDoesNotFollowTheLocale)
{
    const QLocale saved;
    // German writes a decimal comma, which in this format would read as the separator between two
    // numbers.
    QLocale::setDefault(QLocale(QLocale::German));
    // Passing null only asks for the current locale. The answer is copied because a later
    // setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Where this locale isn't installed the call changes nothing, and only Qt's default locale is
    // put to the test.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where it exists
    EXPECT_EQ(stringFromRect(QRectF(0.5, 1.5, 2.5, 3.5)), QStringLiteral("{{0.5, 1.5}, {2.5, 3.5}}"));
    EXPECT_EQ(rectFromString(QStringLiteral("{{0.5, 1.5}, {2.5, 3.5}}")), QRectF(0.5, 1.5, 2.5, 3.5));
    std::setlocale(LC_NUMERIC, before.c_str());
    QLocale::setDefault(saved);
}

struct ParsedCase
{
    const char *text;
    QRectF rect;
};

TEST(RectString, ReadsNumbersInOrderAndFillsMissingOnesWithZero)
{
    // Braces and letters merely separate numbers, and anything after the fourth number is ignored.
    // An overflowing number such as 1e999 keeps its place as 0, while a lone "-" or "." takes no
    // place, so the 2 and 4 after them become x and y. An unfinished exponent is dropped: "1e"
    // reads as 1.
    const ParsedCase cases[] = {
        {"{{1, 2}, {3, 4}}", QRectF(1, 2, 3, 4)},
        {"{{-1.5,+2},{3e2, .5}}", QRectF(-1.5, 2, 300, 0.5)},
        {"{{10, 20}}", QRectF(10, 20, 0, 0)},
        {"{7}", QRectF(7, 0, 0, 0)},
        {"", QRectF()},
        {"no numbers here", QRectF()},
        {"{{1, 2}, {3, 4}, {5, 6}}", QRectF(1, 2, 3, 4)},
        {"x=1 y=2 w=3 h=4", QRectF(1, 2, 3, 4)},
        {"{{1e999, 2}, {3, 4}}", QRectF(0, 2, 3, 4)},
        {"{{-, 2}, {., 4}}", QRectF(2, 4, 0, 0)},
        {"{{1e, 2}, {3, 4}}", QRectF(1, 2, 3, 4)},
    };
    for (const ParsedCase &c : cases)
        EXPECT_EQ(rectFromString(QString::fromLatin1(c.text)), c.rect) << c.text;
}

TEST(RectString, EveryFiniteRectangleRoundTripsExactly)
{
    // The fixed seed gives the same rectangles on every run of a build, so a failure can be
    // repeated.
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    std::uniform_int_distribution<int> quarters(-4000, 4000);
    std::vector<QRectF> rects{QRectF(0.1, 0.2, 0.3, 0.7), QRectF(-0.0, -36.75, 1e-300, 1e300),
                              QRectF(612, 792, -150.5, -120.25)};
    for (int i = 0; i < 200; ++i) {
        rects.emplace_back(wide(random), wide(random), wide(random), wide(random));
        // Quarters from -1000 to 1000 are exact in binary and have short decimal forms; the wide
        // values above mostly need 16 or 17 digits.
        rects.emplace_back(quarters(random) / 4.0, quarters(random) / 4.0, quarters(random) / 4.0,
                           quarters(random) / 4.0);
    }
    for (const QRectF &rect : rects) {
        const QRectF back = rectFromString(stringFromRect(rect));
        // QRectF's own == tolerates small differences, so the four numbers are compared one by
        // one.
        EXPECT_EQ(back.x(), rect.x());
        EXPECT_EQ(back.y(), rect.y());
        EXPECT_EQ(back.width(), rect.width());
        EXPECT_EQ(back.height(), rect.height()) << stringFromRect(rect).toStdString();
    }
}

} // namespace
} // namespace vellora::platform
