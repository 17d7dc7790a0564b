/*
 * Checks how typed text becomes a number within a field's limits, how that number reaches a
 * settings store, and how it turns back into the text a field shows. The free reading functions
 * are tried on bare strings first. The entry tests then put a map-backed settings object behind a
 * NumericEntry, commit or step, and compare the returned outcome with the value left in the map.
 * Stored lengths are in points, while texts follow the display unit and the locale. Page sizes,
 * also in points, come last.
 */
#include "model/NumericEntry.h"
#include "model/PageSizes.h"

#include <QVariantMap>
#include <gtest/gtest.h>

#include <limits>

using namespace vellora::model;

namespace {

// A settings area of one controller, as the panels' controllers keep them.
struct FakeSettings
{
    QVariantMap values;
    // Counts calls of setGlobal only. Tests fill values directly, which leaves this at 0, so a
    // refused commit can be shown to write nothing.
    int writes = 0;
    QVariant getGlobal(const QString &key) const { return values.value(key); }
    void setGlobal(const QVariant &value, const QString &key)
    {
        values.insert(key, value);
        ++writes;
    }
};

const QString kKey = QStringLiteral("value");
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The store works on the caller's settings object, which must therefore outlive the entry. The
// units number is what the display unit callback returns: the cases below use 0 for points, 2 for
// inches and 3 for centimetres.
NumericEntry entryOn(FakeSettings &settings, NumericFormat format, int units = 0, QLocale locale = kEnglish)
{
    // Read ahead of the call below, because that call moves from format and the order in which its
    // arguments are evaluated is not fixed.
    const NumericKind kind = format.kind;
    return NumericEntry(
        std::move(format), settingStore(settings, kKey, kind), [units] { return units; }, locale);
}

// The two numbers after the kind are the lowest and highest value a field accepts. The text is the
// suffix shown after the number, so 50 in a percent field reads "50%".
const NumericFormat kRows{NumericKind::Integer, 1, 99999, {}, 1};
const NumericFormat kPercent{NumericKind::Integer, 0, 100, QStringLiteral("%"), 1};
const NumericFormat kMargin{NumericKind::Length, 0, 999999, {}, 1};
const NumericFormat kStroke{NumericKind::Float, 0, 99999, QStringLiteral(" pt"), 1};

} // namespace

TEST(NumericEntryReading, FindsTheFirstNumberInTypedText)
{
    // The two readers can take different numbers from one text. The integer reader accepts a minus
    // only right before a digit, so "-.5" gives 5 there and -0.5 as a decimal. "1e3" is 1 as an
    // integer, since reading stops at the letter, and 1000 as a decimal. Integers too long for
    // qint64 end at its limits.
    const struct
    {
        const char *text;
        std::optional<qint64> integer;
        std::optional<double> decimal; // English locale
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"x", std::nullopt, std::nullopt},
        {"a-5", -5, -5.0},
        {"a-b7", 7, 7.0},
        {"--5", -5, -5.0},
        {"12%", 12, 12.0},
        {"w 2.75in", 2, 2.75},
        {".5", 5, 0.5},
        {"-.5", 5, -0.5},
        {"1e3", 1, 1000.0},
        {"99999999999999999999999", std::numeric_limits<qint64>::max(), 1e23},
        {"-99999999999999999999999", std::numeric_limits<qint64>::min(), -1e23},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(firstIntegerInString(text), c.integer) << c.text;
        EXPECT_EQ(firstFloatInString(text, kEnglish), c.decimal) << c.text;
    }
    // The locale's decimal separator, and a leading one of either kind.
    EXPECT_EQ(firstFloatInString(QStringLiteral("2,5"), kGerman), 2.5);
    EXPECT_EQ(firstFloatInString(QStringLiteral(",5"), kGerman), 0.5);
    // In the English locale the comma is no decimal separator, so reading ends before it and gives
    // 2.
    EXPECT_EQ(firstFloatInString(QStringLiteral("2,5"), kEnglish), 2.0);
    // An exponent beyond the range of double gives the largest finite value, not infinity, so
    // later range checks still get a number.
    EXPECT_EQ(firstFloatInString(QStringLiteral("1e999"), kEnglish), std::numeric_limits<double>::max());
}

TEST(NumericEntryReading, SignsAndPointsAloneAreNoInputAndLeadingIntegersReadLikeAConversion)
{
    for (const char *text : {"", "  ", "-", "--", "+", "++", ".", "..", "-.", "+.", ","})
        EXPECT_FALSE(isAcceptableEditingInput(QString::fromLatin1(text))) << text;
    // Acceptable does not mean readable: "x" passes here, yet a commit of "abc" below finds no
    // number and is refused.
    for (const char *text : {"x", "-5", "1.", "a-"})
        EXPECT_TRUE(isAcceptableEditingInput(QString::fromLatin1(text))) << text;

    EXPECT_EQ(leadingInteger(QStringLiteral("12%")), 12);
    EXPECT_EQ(leadingInteger(QStringLiteral("  -3x")), -3);
    EXPECT_EQ(leadingInteger(QStringLiteral("+4")), 4);
    // Unlike firstIntegerInString, which finds the 7 in "a-b7", this reading has to begin with the
    // number, after optional spaces and a sign. Anything else gives 0.
    EXPECT_EQ(leadingInteger(QStringLiteral("x12")), 0);
}

TEST(NumericEntry, CommitRepairsRefusedTextThenStores)
{
    // A number outside the range is not a refusal: it is moved to the nearer end, stored and shown
    // without a beep. Only text without a number beeps, and then the stored value is shown again.
    // For inches, 36 stored points read 36 / 72 = 0.5.
    const struct
    {
        NumericFormat format;
        int units;
        double stored;
        const char *typed;
        const char *shown;
        bool beep;
        double storedAfter;
    } cases[] = {
        {kRows, 0, 4, "7", "7", false, 7},
        {kRows, 0, 4, "100000", "99999", false, 99999}, // above the range: the maximum
        {kRows, 0, 4, "0", "1", false, 1},              // below it: the minimum
        {kRows, 0, 4, "12.7", "12", false, 12},         // no fractions in a count
        {kRows, 0, 4, "abc", "4", true, 4},             // nothing to read: beep, stored value
        {kRows, 0, 4, "", "4", true, 4},
        {kRows, 0, 4, "+.", "4", true, 4},
        {kPercent, 0, 30, "50%", "50%", false, 50},
        {kPercent, 0, 30, "50", "50%", false, 50},
        {kPercent, 0, 30, "150 %", "100%", false, 100},
        {kMargin, 2, 36, "-", "0.5", true, 36}, // shown in inches, kept in points
        {kMargin, 2, 36, "1", "1", false, 1 / 0.0138888889},
        {kMargin, 0, 36, "-4", "0", false, 0},
        {kStroke, 0, 1, "2.5 pt", "2.5 pt", false, 2.5},
        {kStroke, 0, 1, "2.5", "2.5 pt", false, 2.5},
        {kStroke, 0, 1, "wide", "1 pt", true, 1},
    };
    for (const auto &c : cases) {
        FakeSettings settings;
        settings.values.insert(kKey, c.stored);
        NumericEntry entry = entryOn(settings, c.format, c.units);
        const NumericEntry::Outcome outcome = entry.commit(QString::fromLatin1(c.typed));
        EXPECT_EQ(outcome.text, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(outcome.beep, c.beep) << c.typed;
        EXPECT_EQ(outcome.stored, !c.beep) << c.typed;
        // Compared as floats because lengths are stored in that kind. One inch becomes 1 /
        // 0.0138888889, just under 72, which equals 72 at float precision.
        EXPECT_FLOAT_EQ(settings.values.value(kKey).toFloat(), float(c.storedAfter)) << c.typed;
        if (c.beep) { // a refused entry writes nothing, so it records no change
            EXPECT_EQ(settings.writes, 0) << c.typed;
        }
    }
}

TEST(NumericEntry, StoresTheSettingsNumberKinds)
{
    FakeSettings settings;
    entryOn(settings, kRows).commit(QStringLiteral("3"));
    EXPECT_EQ(settings.values.value(kKey).typeId(), QMetaType::Int);
    entryOn(settings, kMargin, 3).commit(QStringLiteral("2"));
    EXPECT_EQ(settings.values.value(kKey).typeId(), QMetaType::Float);
}

TEST(NumericEntry, LengthsFollowTheLocaleAndTheDisplayUnit)
{
    FakeSettings settings;
    settings.values.insert(kKey, 36.0f);
    NumericEntry centimetres = entryOn(settings, kMargin, 3, kGerman);
    const auto outcome = centimetres.commit(QStringLiteral("2,5"));
    EXPECT_EQ(outcome.text, QStringLiteral("2,5"));
    // 2.5 cm are 2.5 / 2.54 * 72 = 70.866 points.
    EXPECT_NEAR(settings.values.value(kKey).toDouble(), 70.866, 0.001);
    // No grouping: a thousands separator is refused and the number before it kept.
    EXPECT_EQ(entryOn(settings, kMargin, 0, kEnglish).commit(QStringLiteral("1,200")).text, QStringLiteral("1"));
    EXPECT_EQ(entryOn(settings, kMargin, 0, kGerman).text(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(entryOn(settings, kMargin, 0, kEnglish).text(595.2755901762043), QStringLiteral("595.276"));
    // A value that rounds to zero must not keep its minus sign and show as "-0".
    EXPECT_EQ(entryOn(settings, kMargin, 0, kEnglish).text(-0.0001), QStringLiteral("0"));

    // A damaged setting shows as 0.
    settings.values.insert(kKey, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(entryOn(settings, kMargin).text(), QStringLiteral("0"));
}

TEST(NumericEntry, StepperCommitsPendingTypingFirstAndStaysInRange)
{
    FakeSettings settings;
    settings.values.insert(kKey, 500.0f);
    NumericEntry width = entryOn(settings, kMargin, 0);
    // 12 typed but not committed, then one click up: 13, not 501.
    auto outcome = width.step(1, QStringLiteral("12"));
    EXPECT_EQ(outcome.text, QStringLiteral("13"));
    EXPECT_FLOAT_EQ(settings.values.value(kKey).toFloat(), 13.0f);

    // A refused pending entry beeps, and the step adds to the stored value.
    outcome = width.step(-1, QStringLiteral("--"));
    EXPECT_TRUE(outcome.beep);
    // The refused "--" leaves the 13 from the step before, and the step down makes it 12. The beep
    // is still reported although the step itself succeeded.
    EXPECT_FLOAT_EQ(settings.values.value(kKey).toFloat(), 12.0f);

    // Inches step by a tenth.
    settings.values.insert(kKey, 36.0f);
    // 36 points show as 0.5 inches, and one step up makes 0.6.
    EXPECT_EQ(entryOn(settings, kMargin, 2).step(1).text, QStringLiteral("0.6"));

    // Every kind stops at the ends of its range.
    const struct
    {
        NumericFormat format;
        double stored;
        // A signed number of steps, not an amount. With a step size of 0.5, one step from 9.8
        // would reach 10.3 and ends at the maximum of 10.
        double steps;
        double storedAfter;
    } ends[] = {
        {kRows, 99999, 1, 99999},
        {kRows, 1, -1, 1},
        {kPercent, 100, 5, 100},
        {{NumericKind::Float, 1, 10, {}, 0.5}, 9.8, 1, 10},
        {{NumericKind::Length, 0, 20, {}, 1}, 19.5, 1, 20},
        {kMargin, 0.5, -1, 0},
    };
    for (const auto &c : ends) {
        settings.values.insert(kKey, c.stored);
        const auto stepped = entryOn(settings, c.format).step(c.steps);
        EXPECT_FLOAT_EQ(settings.values.value(kKey).toFloat(), float(c.storedAfter)) << c.stored;
        EXPECT_FLOAT_EQ(float(stepped.value), float(c.storedAfter)) << c.stored;
    }
}

TEST(NumericEntry, FieldWithoutStoreKeepsItsNumberAndFallsBackToOne)
{
    // Without a store and a unit callback the entry holds the number itself and starts at 1.
    NumericEntry pages({NumericKind::Integer, 1, 99999, {}, 1}, {}, {}, kEnglish);
    EXPECT_EQ(pages.text(), QStringLiteral("1"));
    EXPECT_EQ(pages.commit(QStringLiteral("7")).value, 7);
    EXPECT_EQ(pages.value(), 7);
    // Empty or unreadable: back to 1, not to the number shown before.
    auto outcome = pages.commit(QString());
    EXPECT_TRUE(outcome.beep);
    EXPECT_EQ(outcome.text, QStringLiteral("1"));
    EXPECT_EQ(pages.value(), 1);
    // The kept 9 must not come back after unreadable text, which shows that the fallback is a
    // fixed 1.
    pages.setKeptValue(9);
    EXPECT_EQ(pages.commit(QStringLiteral("many")).text, QStringLiteral("1"));
    EXPECT_EQ(pages.commit(QStringLiteral("200000")).text, QStringLiteral("99999"));
}

TEST(PageSizes, StandardTypesOrientedAndUnknownIndexesAsLetter)
{
    EXPECT_EQ(standardPageSize(2), (PageSize{595.2755901762043, 841.8897632492034}));
    EXPECT_EQ(standardPageSize(4), (PageSize{792, 1224}));
    // Unknown indexes, and the custom type, which has no size of its own here, give Letter: 612 x
    // 792 points.
    for (int index : {-1, 0, kCustomPageType, 99})
        EXPECT_EQ(standardPageSize(index), (PageSize{612, 792})) << index;
    EXPECT_EQ(pageTypeTitle(3), QStringLiteral("B5 Letter"));
    EXPECT_EQ(pageTypeTitle(kCustomPageType), QStringLiteral("Custom"));
    EXPECT_TRUE(pageTypeTitle(6).isEmpty());

    // The sides are swapped only when they do not yet match the orientation asked for, so applying
    // it twice changes nothing. A square page stays as it is.
    EXPECT_EQ(orientedPageSize({612, 792}, true), (PageSize{792, 612}));
    EXPECT_EQ(orientedPageSize({792, 612}, true), (PageSize{792, 612}));
    EXPECT_EQ(orientedPageSize({792, 612}, false), (PageSize{612, 792}));
    EXPECT_EQ(orientedPageSize({500, 500}, true), (PageSize{500, 500}));
}
