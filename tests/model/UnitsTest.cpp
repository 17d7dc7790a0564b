#include "model/Units.h"
#include "model/Preferences.h"
#include "model/keys/PreferencesKeys.h"
#include "support/ModelFixture.h"

#include <gtest/gtest.h>

using namespace vellora::model;

// The factors are rounded decimals, so round trips and known values must come out
// exactly as those constants give them, not as the exact fractions would.
TEST(Units, RoundTripOfHundredPointsKeepsTheRoundedConstants)
{
    struct Case
    {
        int unit;
        double expected;
    };
    const Case cases[] = {
        {0, 100.0}, {1, 100.0}, {2, 100.0}, {3, 100.0}, {4, 99.99999999999999}, {5, 100.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(measureInPoints(convertedMeasure(100.0, c.unit), c.unit), c.expected) << c.unit;
}

TEST(Units, ConvertsWithTheDecimalConstants)
{
    EXPECT_EQ(convertedMeasure(72.0, 2), 1.0000000008);
    EXPECT_NE(convertedMeasure(72.0, 2), 1.0);
    EXPECT_EQ(convertedMeasure(12.0, 1), 12.0 * 0.0833333333);
    EXPECT_EQ(convertedMeasure(100.0, 3), 3.52777778);
    EXPECT_EQ(convertedMeasure(100.0, 4), 100.0 * 0.352777778);
    EXPECT_EQ(measureInPoints(1.0, 2), 1.0 / 0.0138888889);
    EXPECT_EQ(convertedMeasure(123.25, 5), 123.25);
}

TEST(Units, UnknownUnitConvertsWithFactorOne)
{
    for (int unit : {-1, 6, 1000}) {
        EXPECT_EQ(convertedMeasure(42.5, unit), 42.5) << unit;
        EXPECT_EQ(measureInPoints(42.5, unit), 42.5) << unit;
    }
}

using PreferencesUnits = vellora::testing::ModelTest;

TEST_F(PreferencesUnits, FollowTheUnitsPreference)
{
    namespace prefs = vellora::model::keys::preferences;
    preferences().setGlobal(2, prefs::unitsType);
    EXPECT_DOUBLE_EQ(preferences().convertedMeasure(72.0), 72.0 * 0.0138888889);
    EXPECT_DOUBLE_EQ(preferences().measureInPoints(1.0), 1.0 / 0.0138888889);
    // A damaged stored value (the setter refuses text for a number).
    globals().getPreferencesValue()[prefs::unitsType] = QStringLiteral("junk");
    EXPECT_DOUBLE_EQ(preferences().convertedMeasure(72.0), 72.0);
}
