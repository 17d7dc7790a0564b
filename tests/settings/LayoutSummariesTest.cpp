/*
 * Checks the one-line texts that the settings panel shows for the document's margins, page size,
 * grid, picture formats, fitting, stroke, shadow, background and page texts. A table pairs a
 * function that fills an empty settings map with the summary call to run on it and the exact text
 * expected, and one test walks that table. Two further tests cover the page texts and a locale
 * with a decimal comma. The default QLocale is shared by the whole process, so the tests that
 * change it set it before composing a text and hand back the system locale at the end.
 */
#include "settings/LayoutSummaries.h"
#include "model/Schema.h"
#include "model/SettingsAccess.h"

#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
using model::UnitsType;
using model::access::set;

// Summaries read the stored settings; absent keys read as their defaults.
struct SummaryCase
{
    const char *name;
    // May be null. The map then stays empty and the case checks the text composed from the
    // defaults.
    std::function<void(QVariantMap &)> store;
    // Runs inside the test, not while the table is built, so the locale set there applies to the
    // numbers.
    std::function<QString(const QVariantMap &)> summary;
    QString expected;
};

// The summary functions take the unit as a plain int, so the enum values are converted once here.
constexpr int points = int(UnitsType::Points);
constexpr int inches = int(UnitsType::Inches);

// Takes the sides clockwise from the top, in points, while the summary lists them in another
// order. Mixing the two up would go unnoticed with equal values, hence the unequal case in the
// table.
void margins(QVariantMap &m, float top, float right, float bottom, float left)
{
    set(m, doc::topMargin, top);
    set(m, doc::rightMargin, right);
    set(m, doc::bottomMargin, bottom);
    set(m, doc::leftMargin, left);
}

// Binds the unit so that a two-argument summary fits the one-argument signature of the table.
const auto marginsIn = [](int units) { return [units](const QVariantMap &m) { return summaries::margins(m, units); }; };
const auto pageSizeIn = [](int units) {
    return [units](const QVariantMap &m) { return summaries::pageSize(m, units); };
};

// Lengths are stored in points whatever unit is shown: 36 points are 36 / 72 = 0.5 in, and the
// default custom page height of 792 points reads as 11.0 in. Page type 5 prints its measurements,
// type 2 its name, and the unknown type 9 leaves the name empty but keeps the comma and the
// orientation. Grids read rows before columns, so 2 rows and 5 columns give 2×5.
const SummaryCase summaryCases[] = {
    {"EqualMarginsOnceInTheUnit", [](QVariantMap &m) { margins(m, 36, 36, 36, 36); }, marginsIn(inches),
     QStringLiteral("0.5 in")},
    // Listed top, bottom, left, right, whatever order they are stored in.
    {"UnequalMarginsTopBottomLeftRight", [](QVariantMap &m) { margins(m, 36, 18, 36, 18); }, marginsIn(points),
     QStringLiteral("36.0, 36.0, 18.0, 18.0 pt")},
    {"FacingPages",
     [](QVariantMap &m) {
         margins(m, 36, 36, 36, 36);
         set(m, doc::useFacingPages, true);
     },
     marginsIn(inches), QStringLiteral("0.5 in; facing pages")},
    {"CustomPageInTheUnit",
     [](QVariantMap &m) {
         set(m, doc::pageType, 5);
         set(m, doc::portrait, false);
     },
     pageSizeIn(inches), QStringLiteral("8.5×11.0 in, landscape")},
    // Large numbers take no group separator.
    {"CustomPageInPoints",
     [](QVariantMap &m) {
         set(m, doc::pageType, 5);
         set(m, doc::width, 1500.0f);
     },
     pageSizeIn(points), QStringLiteral("1500.0×792.0 pt, portrait")},
    {"NamedPageOnlyItsName", [](QVariantMap &m) { set(m, doc::pageType, 2); }, pageSizeIn(inches),
     QStringLiteral("A4 Letter, portrait")},
    {"UnknownPageType", [](QVariantMap &m) { set(m, doc::pageType, 9); }, pageSizeIn(inches),
     QStringLiteral(", portrait")},
    {"ElasticGridWithCaptions", nullptr, [](const QVariantMap &m) { return summaries::layout(m, true); },
     QStringLiteral("Elastic, 4×3, captions")},
    {"FixedGridWithoutCaptions",
     [](QVariantMap &m) {
         set(m, doc::layoutType, 1);
         set(m, doc::rowCount, 2);
         set(m, doc::columnCount, 5);
     },
     [](const QVariantMap &m) { return summaries::layout(m, false); }, QStringLiteral("Fixed, 2×5, no captions")},
    {"DefaultFormats", nullptr, summaries::pictureFormats, QStringLiteral("Rect, transparent")},
    {"FormatsWithFillAngleAndOpacity",
     [](QVariantMap &m) {
         set(m, doc::pictureShapeType, model::PictureShapeType::Rounded);
         set(m, doc::pictureBoxHasColorFill, true);
         set(m, doc::pictureBoxOpacity, 80);
         set(m, doc::pictureFrameAngle, 5);
         set(m, doc::pictureFrameAngleRandomize, true);
         set(m, doc::imageOpacity, 50);
     },
     summaries::pictureFormats, QStringLiteral("Rounded, 80% fill, 5\u00B0 random, 50% image")},
    {"PolaroidFormats",
     [](QVariantMap &m) {
         set(m, doc::pictureShapeType, model::PictureShapeType::Polaroid);
         set(m, doc::pictureFrameAngle, -7);
     },
     summaries::pictureFormats, QStringLiteral("Polaroid, transparent, -7\u00B0")},
    {"DefaultFitting", nullptr, summaries::pictureFitting, QStringLiteral("Scale to fill, centered")},
    {"FittingWithUnknownPositioning",
     [](QVariantMap &m) {
         set(m, doc::pictureFittingType, model::PictureFittingType::FixedScale);
         // Inserted under the raw key because 9 is no value of the enum. The summary then drops
         // the positioning together with its comma.
         m.insert(model::keys::document::imagePositioningType, 9);
     },
     summaries::pictureFitting, QStringLiteral("Fixed scale")},
    {"StrokeOff", nullptr, summaries::stroke, QStringLiteral("Off")},
    {"StrokeAlwaysInPoints",
     [](QVariantMap &m) {
         set(m, doc::picStrokeOn, true);
         set(m, doc::picStrokeType, model::StrokeType::Dashed);
         set(m, doc::strokeWidth, 2.5f);
     },
     summaries::stroke, QStringLiteral("Dashed 2.5 pt")},
    {"PolaroidHasNoStroke",
     [](QVariantMap &m) {
         set(m, doc::picStrokeOn, true);
         set(m, doc::pictureShapeType, model::PictureShapeType::Polaroid);
     },
     summaries::stroke, QStringLiteral("n/a for Polaroid")},
    {"ShadowOff", nullptr, summaries::shadow, QStringLiteral("Off")},
    // The angle carries the masculine ordinal indicator, not the degree sign.
    {"Shadow", [](QVariantMap &m) { set(m, doc::picFrameShadowOn, true); }, summaries::shadow,
     QStringLiteral("315\u00BA, \u2921 10pt, 75%, \u25CC 15pt")},
    {"BackgroundOff", [](QVariantMap &m) { set(m, doc::bleed, true); }, summaries::background, QStringLiteral("Off")},
    {"BackgroundPictureWithBleed",
     [](QVariantMap &m) {
         set(m, doc::backgroundOn, true);
         set(m, doc::backgroundType, model::BackgroundType::Picture);
         set(m, doc::bleed, true);
     },
     summaries::background, QStringLiteral("Image; bleed")},
};

TEST(LayoutSummaries, ReadTheStoredSettings)
{
    // The expected texts use a decimal point, so the result must not depend on the locale of the
    // machine.
    QLocale::setDefault(QLocale::c());
    for (const SummaryCase &c : summaryCases) {
        // A fresh map for each case keeps the settings of one from leaking into the next.
        QVariantMap document;
        if (c.store)
            c.store(document);
        // EXPECT rather than ASSERT: a failing case must not leave the test early, because the
        // remaining cases and the locale reset below still have to run.
        EXPECT_EQ(c.summary(document), c.expected) << c.name;
    }
    QLocale::setDefault(QLocale::system());
}

TEST(LayoutSummaries, PageTextsDropStyleMarkersAndSayWhenNothingWasComposed)
{
    // Style markers travel inside the composed string as single characters, and the summary has to
    // remove them without touching the text between them.
    const QString bold = QStringLiteral("\u2286"), unbold = QStringLiteral("\u2287");
    const QString italic = QStringLiteral("\u228A"), unitalic = QStringLiteral("\u228B");
    // The switch wins over the text: a caption that is off reads Off even when one was composed.
    EXPECT_EQ(summaries::pageText(false, QStringLiteral("Title")), QStringLiteral("Off"));
    EXPECT_EQ(summaries::pageText(true, QString()), QStringLiteral("<no text>"));
    // The italic marker is doubled on purpose, so removing just the first of a run would fail
    // here.
    EXPECT_EQ(summaries::pageText(true, bold + QStringLiteral("Page") + unbold + QStringLiteral(" ") + italic + italic
                                            + QStringLiteral("1") + unitalic),
              QStringLiteral("Page 1"));
    // Markers alone were composed text: the summary is left empty.
    EXPECT_EQ(summaries::pageText(true, bold + unbold + italic + unitalic), QString());
}

TEST(LayoutSummaries, FractionsFollowTheLocale)
{
    // German writes a decimal comma, so the 0.5 in of the table becomes 0,5 in. The unit and the
    // separators between the parts stay the same.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVariantMap document;
    margins(document, 36, 36, 36, 36);
    set(document, doc::pageType, 5);
    EXPECT_EQ(summaries::margins(document, inches), QStringLiteral("0,5 in"));
    EXPECT_EQ(summaries::pageSize(document, inches), QStringLiteral("8,5×11,0 in, portrait"));
    set(document, doc::picStrokeOn, true);
    // No width is stored, so this is the default of 1 point. It also shows that the stroke text
    // follows the locale although its unit is fixed.
    EXPECT_EQ(summaries::stroke(document), QStringLiteral("Solid 1,0 pt"));
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace vellora::settings
