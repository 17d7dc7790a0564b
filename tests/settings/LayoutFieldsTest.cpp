/*
 * Checks how typed text, a stepper click or a slider move becomes a stored document setting, and
 * what that change does to the rest of the layout. Typed edits go through one LayoutFields object,
 * while results are read back from the globals, the document, the page model flags and the
 * recorded events. The parameterised tests cover clamping and grid counts typed and typed back;
 * the single tests cover refitting, undo, page type and preview refreshes. Numbers rest on the
 * fixture's page: 612 by 792 points with 36-point margins, so 540 by 720 to fill.
 */
#include "settings/LayoutFields.h"

#include "model/PageSizes.h"
#include "settings/ProgrammaticEditing.h"
#include "support/ModelFixture.h"

#include <QSignalSpy>
#include <QUndoCommand>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
namespace cap = model::schema::captions;
using model::UnitsType;

// Gives each test a fresh document and a LayoutFields on the same model, so a test can edit
// through the fields and inspect the stored result separately.
class LayoutFieldsTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A US Letter page with half-inch margins, 4 × 3 frames, laid out once.
        ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        // 612 less two margins of 36. The ratios of 500 / 540 further down are measured from this
        // width, so set-up stops here if the starting page ever changes.
        ASSERT_FLOAT_EQ(output().previousContentWidth(), 540);
        m_fields = std::make_unique<LayoutFields>(model());
    }
    void TearDown() override
    {
        // The fields were built on model(), so they go before the base fixture takes the model
        // down. The default locale is process-wide and has to be put back, or the German one set
        // by one test would change how later tests read decimals.
        m_fields.reset();
        QLocale::setDefault(QLocale::c());
        ModelTest::TearDown();
    }
    // Changes how lengths are read and shown; the stored lengths stay in points.
    void setUnits(UnitsType units) { globals().set(model::schema::preferences::unitsType, units); }
    // Looks up the field's key in its row and reads the document directly, so a wrong stored value
    // can't hide behind matching text from LayoutFields. Whole-number settings come back as
    // doubles too.
    double stored(LayoutField field) { return document().getGlobal(*layoutFieldRow(field).key).toDouble(); }

    std::unique_ptr<LayoutFields> m_fields;
};

// One edit and its expected outcome: the text typed under a display unit, the value then stored,
// the text then shown, and whether the user hears a beep.
struct TypedCase
{
    const char *name;
    UnitsType units;
    LayoutField field;
    const char *typed;
    double stored; // points for lengths
    const char *shown;
    // Expected for text without a number, where the old value comes back. A number that is merely
    // out of range is pulled to the nearest limit without a beep.
    bool beep;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const TypedCase &typedCase, std::ostream *os)
{
    *os << typedCase.name;
}

class TypedText : public LayoutFieldsTest, public ::testing::WithParamInterface<TypedCase>
{};

TEST_P(TypedText, IsStoredAsTheFieldReadsIt)
{
    const TypedCase &c = GetParam();
    setUnits(c.units);
    // The texts are UTF-8 because the angle case holds a degree-like sign outside ASCII.
    const auto outcome = m_fields->endEditing(c.field, QString::fromUtf8(c.typed));
    // The tolerance covers unit conversion: 297 mm is 297 / 25.4 × 72 = 841.8898 points, written
    // as 841.89 in the table.
    EXPECT_NEAR(stored(c.field), c.stored, 0.001);
    EXPECT_EQ(outcome.text, QString::fromUtf8(c.shown));
    // Asks the field again after the edit: the text handed back must be the one derived from the
    // stored value, not an echo of what was typed.
    EXPECT_EQ(m_fields->text(c.field), QString::fromUtf8(c.shown));
    EXPECT_EQ(outcome.beep, c.beep);
}

// Each case starts from the fixture's page, so rejected text returns to 4 rows or a margin of 36
// points, shown as 0.5 in inches. The clamps work out as follows: a side margin stops at 612 / 4 =
// 153 points, and a page width of 3 cm, about 85 points, rises to 144 points, which is 5.08 cm.
// The names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Fields, TypedText,
    ::testing::Values(
        TypedCase{"Rows", UnitsType::Points, LayoutField::Rows, "6", 6, "6", false},
        TypedCase{"NoRows", UnitsType::Points, LayoutField::Rows, "0", 1, "1", false},
        TypedCase{"RowsWithoutANumber", UnitsType::Points, LayoutField::Rows, "many", 4, "4", true},
        // No grid whose frames could not keep 10 points: 720 points down, 540 across.
        TypedCase{"RowsBeyondThePage", UnitsType::Points, LayoutField::Rows, "99999", 72, "72", false},
        TypedCase{"ColumnsBeyondThePage", UnitsType::Points, LayoutField::Columns, "100000", 54, "54", false},
        TypedCase{"MarginInInches", UnitsType::Inches, LayoutField::LeftMargin, "1", 72, "1", false},
        TypedCase{"LoneMinusInAMargin", UnitsType::Inches, LayoutField::TopMargin, "-", 36, "0.5", true},
        TypedCase{"MarginAboveAQuarterOfThePage", UnitsType::Points, LayoutField::RightMargin, "400", 153, "153",
                  false},
        TypedCase{"PageWidthBelowTwoInches", UnitsType::Centimetres, LayoutField::PageWidth, "3", 144, "5.08", false},
        TypedCase{"PageHeightInMillimetres", UnitsType::Millimetres, LayoutField::PageHeight, "297", 841.89, "297",
                  false},
        TypedCase{"FrameBelowTenPoints", UnitsType::Points, LayoutField::FrameHeight, "4", 10, "10", false},
        TypedCase{"AngleWithItsSign", UnitsType::Points, LayoutField::FrameAngle, "-45\u00BA", -45, "-45\u00BA", false},
        TypedCase{"OpacityAboveAll", UnitsType::Points, LayoutField::BoxOpacity, "250%", 100, "100%", false},
        TypedCase{"StrokeWidth", UnitsType::Points, LayoutField::StrokeWidth, ".5", 0.5, "0.5 pt", false},
        TypedCase{"NothingTyped", UnitsType::Points, LayoutField::CornerRadius, "", 9, "9 pt", true}),
    [](const ::testing::TestParamInfo<TypedCase> &info) { return std::string(info.param.name); });

TEST_F(LayoutFieldsTest, ACommaLocaleReadsItsDecimals)
{
    // German writes the decimal separator as a comma, both in what is typed and in what is shown.
    // TearDown restores the C locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setUnits(UnitsType::Centimetres);
    const auto outcome = m_fields->endEditing(LayoutField::LeftMargin, QStringLiteral("2,5"));
    // 2.5 / 2.54 × 72 = 70.866 points.
    EXPECT_NEAR(stored(LayoutField::LeftMargin), 70.866, 0.001);
    EXPECT_EQ(outcome.text, QStringLiteral("2,5"));
}

TEST_F(LayoutFieldsTest, AStepperCommitsTypingFirstAndStopsAtItsLimits)
{
    // 12 typed and not committed, then one click up: 13, not the old margin and one.
    EXPECT_EQ(m_fields->stepperClicked(LayoutField::LeftMargin, 1, QStringLiteral("12")).text, QStringLiteral("13"));
    EXPECT_FLOAT_EQ(stored(LayoutField::LeftMargin), 13);

    // In centimetres the page takes 5.08 typed, and its stepper stops a step above.
    setUnits(UnitsType::Centimetres);
    EXPECT_NEAR(m_fields->fieldRange(LayoutField::PageWidth).first, 5.08, 1e-6);
    // The stepper's lower limit is one step of 0.1 cm above the 5.08 that may still be typed.
    EXPECT_NEAR(m_fields->stepperRange(LayoutField::PageWidth).first, 5.18, 1e-6);
    m_fields->endEditing(LayoutField::PageWidth, QStringLiteral("5.3"));
    std::vector<QString> shown;
    for (int click = 0; click < 3; ++click)
        shown.push_back(m_fields->stepperClicked(LayoutField::PageWidth, -1).text);
    // From 5.3 the first click gives 5.2. The second would reach 5.1, below the stepper's limit,
    // so it lands on 5.18, and the third stays there.
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("5.2"), QStringLiteral("5.18"), QStringLiteral("5.18")}));

    // A margin's stepper stops a step below a quarter of the page (153 points).
    setUnits(UnitsType::Points);
    // Written straight to the globals to undo the narrow page from above; a quarter of the width
    // is 153 points again.
    globals().set(doc::width, 612.0f);
    globals().set(doc::leftMargin, 150.0f);
    for (int click = 0; click < 5; ++click)
        m_fields->stepperClicked(LayoutField::LeftMargin, 1);
    // Two of the five clicks count, 150 to 151 to 152; the others are held at the limit, although
    // 153 itself could be typed.
    EXPECT_FLOAT_EQ(stored(LayoutField::LeftMargin), 152);

    // A whole-number stepper steps from what is stored.
    EXPECT_EQ(m_fields->stepperClicked(LayoutField::ShadowOpacity, -2).text, QStringLiteral("73%"));
}

TEST_F(LayoutFieldsTest, AMarginRefitsTheFramesAndKeepsThePicturesInTheirCells)
{
    // Cleared along with the events below, so that what is seen after the edit comes from the edit
    // and not from set-up.
    globals().pageModelFlags().fileListChanged = false;
    QSignalSpy summaries(m_fields.get(), &LayoutFields::summaryNeeded);
    const float width = globals().get(doc::pictureFrameWidth);
    events.clear();
    // 540 → 500 points across: frames and captions narrow by the same ratio.
    m_fields->endEditing(LayoutField::LeftMargin, QStringLiteral("76"));
    // The left margin of 76 and the right one of 36 leave 612 − 112 = 500 points.
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameWidth), width * 500 / 540);
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameWidth), width * 500 / 540);
    EXPECT_FLOAT_EQ(output().previousContentWidth(), 500);
    // Asks only that the margins' summary is among those announced; other groups may be announced
    // as well.
    EXPECT_TRUE(summaries.contains(QVariantList{QVariant::fromValue(LayoutGroup::Margins)}));
    // The preview ran the flow in frames-only mode and left the flags at rest; no
    // picture moved, so the picture list has nothing to reload.
    EXPECT_FALSE(globals().pageModelFlags().fileListChanged);
    EXPECT_EQ(events.count(model::PageChange::Contents), 1);
    EXPECT_EQ(events.count(model::ListChange::Entries), 0);

    // Fixed: sizes stay, the limits and flags are still brought up to date.
    globals().set(doc::layoutType, 1);
    // With the preview held back, nothing puts the flags to rest again, so the state the edit
    // itself raised can be read. That is why fileListChanged is true below but was false after the
    // first edit.
    globals().pageModelFlags().suppressPreviewUpdate = true;
    m_fields->endEditing(LayoutField::LeftMargin, QStringLiteral("36"));
    // The margin is back at 36 and the content at 540 points, yet the frames keep the width they
    // had at 500.
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameWidth), width * 500 / 540);
    EXPECT_FALSE(globals().pageModelFlags().flowPassEnabled);
    EXPECT_TRUE(globals().pageModelFlags().fileListChanged);
}

TEST_F(LayoutFieldsTest, AGridChangeFlowsAgainEmptiesTheUndoStepsAndTheSelection)
{
    // A command with nothing but a text is enough to make the stack's count 1.
    undoStack().push(new QUndoCommand(QStringLiteral("Item Change")));
    events.clear();
    // Keeps the flow flag as the edit leaves it, before a preview run could reset it.
    globals().pageModelFlags().suppressPreviewUpdate = true;
    const float width = globals().get(doc::pictureFrameWidth);
    m_fields->endEditing(LayoutField::Columns, QStringLiteral("1"));
    // One column takes the whole printable width.
    EXPECT_GT(availableWidth(globals().getDocumentValue()), 3 * width);
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameWidth), availableWidth(globals().getDocumentValue()));
    // A new grid needs the pictures flowed again, unlike a margin change, which leaves this flag
    // off.
    EXPECT_TRUE(globals().pageModelFlags().flowPassEnabled);
    EXPECT_EQ(undoStack().count(), 0);
    EXPECT_EQ(events.count(model::PageChange::ItemSelection), 1);

    // The same count again changes nothing worth forgetting the undo steps for.
    undoStack().push(new QUndoCommand(QStringLiteral("Item Change")));
    // Typing the stored count again must be recognised as no change, or simply leaving the field
    // would cost the user the undo steps.
    m_fields->endEditing(LayoutField::Columns, QStringLiteral("1"));
    EXPECT_EQ(undoStack().count(), 1);
}

// A grid count typed and typed back gives the frames back, whatever the count between other
// than one: also one the page model caps, or one whose frames end below the fields' 10 points.
struct GridTrip
{
    const char *name;
    LayoutField field;
    // Typed first, before the frames are measured, and typed again at the end of the trip.
    int start;
    const char *typed; // the count in between, as typed
    // Zero leaves the page model's limits as they are; a positive value replaces its limit on rows
    // or columns.
    qint64 maximumGridSide;
};

void PrintTo(const GridTrip &trip, std::ostream *os)
{
    *os << trip.name;
}

class GridRoundTrip : public LayoutFieldsTest, public ::testing::WithParamInterface<GridTrip>
{};

TEST_P(GridRoundTrip, GivesTheFramesBack)
{
    const GridTrip &trip = GetParam();
    if (trip.maximumGridSide > 0)
        output().setPageModelLimits({model::kMaximumCellCount, trip.maximumGridSide});
    // The height check at the end adds up picture, caption and offset, which holds when captions
    // are on and sit below the picture.
    ASSERT_TRUE(globals().get(cap::addCaptions));
    ASSERT_EQ(globals().get(cap::positioning), model::CaptionPositioning::Below);
    const auto count = QString::number(trip.start);
    // The starting count goes through the field too, so the sizes to come back to are ones the
    // fields worked out, not those of the new document.
    m_fields->endEditing(trip.field, count);
    const float width = globals().get(doc::pictureFrameWidth);
    const float height = globals().get(doc::pictureFrameHeight);
    const float caption = globals().get(cap::textFrameHeight);
    const float offset = globals().get(cap::textFrameOffset);

    m_fields->endEditing(trip.field, QString::fromUtf8(trip.typed));
    // The count in between must really have been stored as something else; otherwise the trip
    // would pass without having gone anywhere.
    EXPECT_NE(document().getGlobal(*layoutFieldRow(trip.field).key).toInt(), trip.start);
    m_fields->endEditing(trip.field, count);
    ASSERT_EQ(document().getGlobal(*layoutFieldRow(trip.field).key).toInt(), trip.start);

    EXPECT_NEAR(globals().get(doc::pictureFrameWidth), width, 0.01);
    EXPECT_NEAR(globals().get(cap::textFrameWidth), width, 0.01);
    EXPECT_NEAR(globals().get(doc::pictureFrameHeight), height, 0.01);
    EXPECT_NEAR(globals().get(cap::textFrameHeight), caption, 0.01);
    EXPECT_NEAR(globals().get(cap::textFrameOffset), offset, 0.01);
    // And every row holds its picture and its caption: 720 points down.
    const int rows = globals().get(doc::rowCount);
    // The sum must fit into a row's share, 180 points for four rows, for instance. The extra 0.01
    // allows for float rounding.
    EXPECT_LE((globals().get(doc::pictureFrameHeight) + globals().get(cap::textFrameHeight)
               + globals().get(cap::textFrameOffset))
                  * float(rows),
              720.01f);
}

// The counts in between reach different limits. 100000 rows end at 720 / 10 = 72, or at 38 where
// the page model caps them. Forty rows are accepted but leave just 18 points each for picture and
// caption. Fifty columns would fit the page at 10.8 points each, so it is the cap of 38 that
// lowers them.
INSTANTIATE_TEST_SUITE_P(Counts, GridRoundTrip,
                         ::testing::Values(GridTrip{"RowsBeyondThePage", LayoutField::Rows, 2, "100000", 0},
                                           GridTrip{"RowsBelowTheFieldsMinimum", LayoutField::Rows, 4, "40", 0},
                                           GridTrip{"SevenRows", LayoutField::Rows, 3, "7", 0},
                                           GridTrip{"FromTwoRows", LayoutField::Rows, 2, "9", 0},
                                           GridTrip{"RowsThePagesCap", LayoutField::Rows, 2, "100000", 38},
                                           GridTrip{"ColumnsBeyondThePage", LayoutField::Columns, 3, "100000", 0},
                                           GridTrip{"ColumnsThePagesCap", LayoutField::Columns, 2, "50", 38}),
                         [](const ::testing::TestParamInfo<GridTrip> &info) { return std::string(info.param.name); });

// One row takes the printable height less its caption's room, the caption as it was; one
// column the printable width. The counts after them share that room in proportion.
TEST_F(LayoutFieldsTest, OneRowOrColumnFillsThePageAndTheCountsAfterItShareIt)
{
    ASSERT_EQ(globals().get(cap::positioning), model::CaptionPositioning::Below);
    const float height = availableHeight(globals().getDocumentValue());
    const float width = availableWidth(globals().getDocumentValue());
    const auto expectHeights = [&](float picture, float caption, float offset) {
        EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameHeight), picture);
        EXPECT_FLOAT_EQ(globals().get(cap::textFrameHeight), caption);
        EXPECT_FLOAT_EQ(globals().get(cap::textFrameOffset), offset);
    };
    m_fields->endEditing(LayoutField::Rows, QStringLiteral("4"));
    // Round numbers for the caption, 45 + 3 = 48 points. They bypass the fields, so the remembered
    // content size is set to match them; the next grid change starts from that size.
    globals().set(cap::textFrameHeight, 45.0f);
    globals().set(cap::textFrameOffset, 3.0f);
    output().setPreviousContentSize(width, height, 48);

    m_fields->endEditing(LayoutField::Rows, QStringLiteral("1"));
    // 720 − 48 = 672 points for the picture.
    expectHeights(height - 48, 45, 3);
    m_fields->endEditing(LayoutField::Rows, QStringLiteral("9"));
    // Each part is divided by nine: 672 / 9 = 74.67, 45 / 9 = 5 and 3 / 9 = 0.33, together the 80
    // points of a ninth of the page.
    expectHeights((height - 48) / 9, 5, 1.0f / 3);
    m_fields->endEditing(LayoutField::Rows, QStringLiteral("1"));
    // The caption does not grow back to 45: it keeps the size it had at nine rows, and the picture
    // takes the remaining 714.67 points.
    expectHeights(height - 5 - 1.0f / 3, 5, 1.0f / 3);

    m_fields->endEditing(LayoutField::Columns, QStringLiteral("1"));
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameWidth), width);
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameWidth), width);
    m_fields->endEditing(LayoutField::Columns, QStringLiteral("4"));
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameWidth), width / 4);
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameWidth), width / 4);
}

TEST_F(LayoutFieldsTest, ATypedPageSizeIsCustomUnlessTheProgramEndedAnUnchangedEdit)
{
    const float width = globals().get(doc::pictureFrameWidth);
    {
        // A popover opened over an unchanged width: not the user's choice.
        const ProgrammaticEditingScope programmatic;
        // The page is already 612 points wide, so this edit changes nothing.
        m_fields->endEditing(LayoutField::PageWidth, QStringLiteral("612"));
    }
    EXPECT_EQ(globals().get(doc::pageType), 0);
    {
        // A popover opened while a new width was typed: the width is the user's.
        const ProgrammaticEditingScope programmatic;
        // 572 less the two margins of 36 is 500, hence the frame ratio checked below.
        m_fields->endEditing(LayoutField::PageWidth, QStringLiteral("572"));
    }
    EXPECT_EQ(globals().get(doc::pageType), model::kCustomPageType);
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameWidth), width * 500 / 540);

    // Put back so that the stepper has to set the custom type by itself, this time outside any
    // programmatic scope.
    globals().set(doc::pageType, 0);
    m_fields->stepperClicked(LayoutField::PageHeight, 1);
    EXPECT_EQ(globals().get(doc::pageType), model::kCustomPageType);
}

TEST_F(LayoutFieldsTest, FieldsRaiseTheFlagsOfTheirRow)
{
    struct Case
    {
        LayoutField field;
        const char *typed;
        // Expected states after the edit. The file list flag has no column, because every case
        // expects it raised.
        bool flowPass, anglesReset;
    } cases[] = {
        {LayoutField::FrameWidth, "200", false, false},
        {LayoutField::FrameAngle, "15", true, true},
        {LayoutField::WatermarkHeight, "40", true, false},
        {LayoutField::StrokeWidth, "3", false, false},
    };
    globals().pageModelFlags().suppressPreviewUpdate = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.field));
        model::PageModelFlags &flags = globals().pageModelFlags();
        // Each flag starts at the value that makes a change visible: the flow flag is up, so the
        // frame width and stroke cases have to lower it, and the other two start down.
        flags.fileListChanged = false;
        flags.flowPassEnabled = true;
        flags.frameAnglesNeedReset = false;
        m_fields->endEditing(c.field, QString::fromLatin1(c.typed));
        EXPECT_TRUE(flags.fileListChanged);
        EXPECT_EQ(flags.flowPassEnabled, c.flowPass);
        EXPECT_EQ(flags.frameAnglesNeedReset, c.anglesReset);
    }
    // The caption frame keeps the picture frame's width.
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameWidth), 200);
}

TEST_F(LayoutFieldsTest, SliderMovesStoreEachTimeAndRefreshThePreviewOncePerTurn)
{
    // The top is one column's share, 540 / 3 = 180. In height, a row's share is 720 / 4 = 180, and
    // the slider ends at 132, 48 points short of it.
    EXPECT_EQ(m_fields->frameSliderRange(LayoutField::FrameWidth), (std::pair<double, double>{10, 180}));
    EXPECT_EQ(m_fields->frameSliderRange(LayoutField::FrameHeight), (std::pair<double, double>{10, 132}));
    events.clear();
    // Three moves without returning to the event loop, as in a quick drag.
    for (double width : {160.0, 165.0, 170.0})
        m_fields->frameSliderMoved(LayoutField::FrameWidth, width);
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameWidth), 170);
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameWidth), 170);
    EXPECT_EQ(events.count(model::PageChange::Contents), 0);
    // Runs the refresh that was put off. The three moves share it, so exactly one contents event
    // arrives and nothing stays pending.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.count(model::PageChange::Contents), 1);
    EXPECT_FALSE(m_fields->previewPending());
}

} // namespace
} // namespace vellora::settings
