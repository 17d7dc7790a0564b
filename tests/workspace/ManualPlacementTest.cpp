/*
 * Exercises hand placement of one picture through typed text, steps and nudges, then reads back
 * what was stored for it. The tests take a NumericEntry from the placement object, or a field from
 * the inspector panel, commit or step it, and check the page item together with the undo stack.
 * Offsets are entered in the display unit but stored in points, so the units preference decides
 * which numbers are expected. The selection decides whether anything is written, so select() has
 * to come before an edit.
 */
#include "workspace/ManualPlacement.h"

#include "controls/NumericField.h"
#include "model/keys/PreferencesKeys.h"
#include "workspace/InspectorPanel.h"
#include "workspace/Preview.h"
#include "workspace/PreviewFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace vellora::testing {
namespace {

namespace item = model::keys::pageItem;
namespace sel = model::keys::selection;
using workspace::PlacementValue;

// An inch is 72 points or 2.54 cm, so 1 cm is about 28.35 points.
constexpr double kPointsPerCm = 72.0 / 2.54;

// Two pictures on a 2 × 2 page; the first, positioned by hand, is selected alone.
class ManualPlacementTest : public PreviewTest
{
protected:
    // The placement type is written before select() announces the selection, and the placement
    // object is built last, over a document already in its starting state.
    void SetUp() override
    {
        PreviewTest::SetUp();
        makeDocument(2);
        output().setPageItemObject(toInt(model::PlacementType::Manual), item::placementType, 0, 0, 0);
        select(0, 0);
        placement = std::make_unique<workspace::ManualPlacement>(model());
    }
    void TearDown() override
    {
        placement.reset();
        PreviewTest::TearDown();
    }
    // The selection array is written directly, so the change has to be announced for listeners
    // such as the inspector's fields to follow. Clearing the undo stack afterwards lets a test
    // count its steps from zero.
    void select(int row, int column)
    {
        output().setItemSelectionArray(
            {QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, row}, {sel::columnIndex, column}}});
        globals().events().announcePages(model::PageChange::ItemSelection);
        undoStack().clear();
    }
    // Reads the cell at (0, 0) on the first page whatever is selected; a test about another cell
    // has to read that one itself.
    QVariant stored(const QString &key) { return output().getPageItemObject(key, 0, 0, 0); }
    // Without this call the offsets are in points: the inspector test types 36 and finds 36
    // stored.
    void setUnits(int unitsType) { model().preferences().setGlobal(unitsType, model::keys::preferences::unitsType); }

    std::unique_ptr<workspace::ManualPlacement> placement;
};

TEST_F(ManualPlacementTest, TypedAndSteppedAnglesKeepThePreviousAngleOneStepEach)
{
    model::NumericEntry angle = placement->entry(PlacementValue::Angle);
    EXPECT_FALSE(angle.commit(QStringLiteral("15")).beep);
    EXPECT_EQ(stored(item::imageCustomAngle).toInt(), 15);
    EXPECT_EQ(stored(item::imagePreviousAngle).toInt(), 0);
    EXPECT_EQ(undoStack().count(), 1);

    angle.step(1);
    EXPECT_EQ(stored(item::imageCustomAngle).toInt(), 16);
    EXPECT_EQ(stored(item::imagePreviousAngle).toInt(), 15);
    EXPECT_EQ(undoStack().count(), 2);
    EXPECT_EQ(undoStack().undoText(), QStringLiteral("Item Change"));

    // Steppers stop at the ends of the range.
    angle.commit(QStringLiteral("360"));
    angle.step(1);
    EXPECT_EQ(stored(item::imageCustomAngle).toInt(), 360);

    // The step stopped at 360 still made an undo entry. Three undos take back that one, the typed
    // 360 and the step to 16, leaving the 15 typed first and its previous angle 0.
    undoStack().undo();
    undoStack().undo();
    undoStack().undo();
    EXPECT_EQ(stored(item::imageCustomAngle).toInt(), 15);
    EXPECT_EQ(stored(item::imagePreviousAngle).toInt(), 0);
}

TEST_F(ManualPlacementTest, OffsetsAreTypedAndSteppedInTheDisplayUnitAndStoredInPoints)
{
    setUnits(3); // centimetres
    model::NumericEntry x = placement->entry(PlacementValue::OffsetX);
    x.commit(QStringLiteral("1"));
    EXPECT_NEAR(stored(item::imageCustomOffsetX).toDouble(), kPointsPerCm, 1e-3);
    EXPECT_EQ(stored(item::imageCustomOffsetX).typeId(), QMetaType::Float);
    // One step is a tenth of the display unit: 1 cm becomes 1.1 cm, about 31.18 points.
    x.step(1);
    EXPECT_NEAR(stored(item::imageCustomOffsetX).toDouble(), 1.1 * kPointsPerCm, 1e-3);

    // The limit is in points although the text is read as centimetres, so the clamp is checked on
    // the converted value.
    const double limit = workspace::ManualPlacement::kOffsetLimitPoints;
    x.commit(QStringLiteral("-99999999"));
    EXPECT_NEAR(stored(item::imageCustomOffsetX).toDouble(), -limit, 0.05);
    x.step(-1);
    EXPECT_NEAR(stored(item::imageCustomOffsetX).toDouble(), -limit, 0.05);
    // Two commits and two steps; the last step counts although the value was already at the limit.
    EXPECT_EQ(undoStack().count(), 4);
}

TEST_F(ManualPlacementTest, EmptyOrUnreadableTextBeepsAndStoresNothing)
{
    setUnits(3);
    output().setPageItemObject(36.0f, item::imageCustomOffsetY, 0, 0, 0);
    model::NumericEntry y = placement->entry(PlacementValue::OffsetY);
    for (const QString &typed : {QString(), QStringLiteral("-"), QStringLiteral("abc")}) {
        const model::NumericEntry::Outcome outcome = y.commit(typed);
        EXPECT_TRUE(outcome.beep) << typed.toStdString();
        // 36 points are half an inch, or 1.27 cm. A refused commit hands back the stored value as
        // text, in the display unit, so a field can show it again.
        EXPECT_EQ(outcome.text, QStringLiteral("1.27")) << typed.toStdString();
    }
    EXPECT_FLOAT_EQ(stored(item::imageCustomOffsetY).toFloat(), 36.0f);
    EXPECT_EQ(undoStack().count(), 0);
}

TEST_F(ManualPlacementTest, NothingIsWrittenWithoutOneSelectedPicturePositionedByHand)
{
    select(0, 1); // automatic placement
    placement->nudge(PlacementValue::Scale, 1);
    placement->entry(PlacementValue::Angle).commit(QStringLiteral("20"));
    EXPECT_EQ(output().getPageItemObject(item::imageCustomAngle, 0, 0, 1).toInt(), 0);
    EXPECT_EQ(undoStack().count(), 0);

    // The second case: the picture positioned by hand is among the selected ones, but it is not
    // alone.
    output().setItemSelectionArray({QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, 0}, {sel::columnIndex, 0}},
                                    QVariantMap{{sel::pageIndex, 0}, {sel::rowIndex, 0}, {sel::columnIndex, 1}}});
    placement->nudge(PlacementValue::Scale, 1);
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 100.0f);
    EXPECT_EQ(undoStack().count(), 0);
}

TEST_F(ManualPlacementTest, TheInspectorsFieldsStoreOneStepPerActionAndFollowTheUnit)
{
    workspace::InspectorPanel panel(model(), root().imageCache());
    panel.show();
    QApplication::setActiveWindow(&panel);
    // Keyboard focus needs an active window, and the steps below rely on fields gaining and losing
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    controls::NumericField *scale = panel.placementField(PlacementValue::Scale);
    controls::NumericField *x = panel.placementField(PlacementValue::OffsetX);
    ASSERT_TRUE(scale->isEnabled());
    EXPECT_EQ(scale->lineEdit()->text(), QStringLiteral("100%"));

    // Typing, then the stepper without leaving the field: the typed value, then the step.
    scale->setFocus();
    scale->lineEdit()->selectAll();
    QTest::keyClicks(scale, QStringLiteral("12"));
    // The step first takes up the pending 12 and goes on from there to 13. Both share one undo
    // entry, so a single undo returns to 100, not to 12.
    scale->stepBy(1);
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 13.0f);
    EXPECT_EQ(scale->lineEdit()->text(), QStringLiteral("13%"));
    EXPECT_EQ(undoStack().count(), 1);
    undoStack().undo();
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 100.0f);
    EXPECT_EQ(scale->lineEdit()->text(), QStringLiteral("100%"));

    // Typed offsets are stored on leaving the field; a unit change shows them again at once.
    x->setFocus();
    x->lineEdit()->selectAll();
    QTest::keyClicks(x, QStringLiteral("36"));
    // Moving the focus to the other field is what commits the typed 36.
    scale->setFocus();
    EXPECT_FLOAT_EQ(stored(item::imageCustomOffsetX).toFloat(), 36.0f);
    setUnits(2); // inches
    EXPECT_EQ(x->lineEdit()->text(), QStringLiteral("0.5"));
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("dimensionUnitsTextField1"))->text(), QStringLiteral("in"));
    // A tenth of an inch on top of 0.5 gives 0.6 inches, or 43.2 points.
    x->stepBy(1);
    EXPECT_FLOAT_EQ(stored(item::imageCustomOffsetX).toFloat(), 0.6f * 72);

    // A picture that is placed automatically shows its values in disabled fields.
    select(0, 1);
    EXPECT_FALSE(scale->isEnabled());
    EXPECT_FALSE(scale->lineEdit()->text().isEmpty());
}

TEST_F(ManualPlacementTest, AnAutoFlowPictureKeepsItsValuesWhenThePicturesFlowAgain)
{
    workspace::Preview preview(model(), root().imageCache());
    // Positioned by hand as the positioning command stores it: in the cell and in the list entry.
    model().pictures().setFolderFileListGlobal(toInt(model::PlacementType::Manual),
                                               model::keys::fileList::pageItemKey_placementType, 0);
    placement->entry(PlacementValue::Angle).commit(QStringLiteral("15"));
    placement->entry(PlacementValue::Scale).commit(QStringLiteral("80"));
    // Takes back the scale of 80 and leaves the angle. If the undo restored the cell but not the
    // list entry, the flow below would bring the 80 back.
    undoStack().undo();

    globals().pageModelFlags().fileListChanged = true;
    output().updatePreviewNow();
    EXPECT_EQ(stored(item::imageCustomAngle).toInt(), 15);
    EXPECT_FLOAT_EQ(stored(item::imageCustomScale).toFloat(), 100.0f);
}

} // namespace
} // namespace vellora::testing
