/*
 * Exercises the picture formats, fitting, stroke and shadow groups of the layout settings panel
 * through their real controls. The fixture installs the four groups on one panel over a shared
 * model, and the tests click, type or write to the store and then compare raw stored values,
 * summaries, enabled states and button highlights. The groups affect each other: a Polaroid frame
 * rules out the stroke, and switching the shadow on can change the frame's fill colour. Many
 * controls are disabled until another setting makes them meaningful, so tests set those conditions
 * up first.
 */
#include "controls/HoverButton.h"
#include "model/keys/DocumentKeys.h"
#include "settings/ColorPopUp.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutFields.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/PicFittingGroup.h"
#include "settings/PicFormatsGroup.h"
#include "settings/PictureButton.h"
#include "settings/ShadowGroup.h"
#include "settings/StrokeGroup.h"
#include "support/ModelFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
namespace keys = model::keys::document;

// Owns the window, and through its layout the panel. Controls are looked up by object name, which
// makes those names part of what the tests rely on.
class PictureGroupsTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_panel = new LayoutSettingsPanel(model());
        layout->addWidget(m_panel);
        auto *fields = new LayoutFields(model(), m_panel);
        // Carries a change made in a field on to the summary label of its group.
        QObject::connect(fields, &LayoutFields::summaryNeeded, m_panel,
                         [this](LayoutGroup group) { m_panel->refreshSummary(group); });
        m_formats = PicFormatsGroup::install(*m_panel, model(), *fields);
        m_fitting = PicFittingGroup::install(*m_panel, model(), *fields);
        m_stroke = StrokeGroup::install(*m_panel, model(), *fields);
        m_shadow = ShadowGroup::install(*m_panel, model(), *fields);
        m_window->resize(360, 700);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Runs after the four groups are installed, so that each test starts with controls that
        // match the document.
        m_panel->loadDocumentControlsForAppDocument();
    }
    void TearDown() override
    {
        // Before the base class tears the model down, because the widgets still refer to it.
        m_window.reset();
        ModelTest::TearDown();
    }

    // Finds a control of the given type by name and reports a missing one by that name. An EXPECT
    // is used because the ASSERT macros cannot stand in a function that returns a value.
    template <typename T = QWidget>
    T *control(const char *name) const
    {
        // The popovers are windows of their own, but children of the panel.
        T *found = m_window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Replaces the whole content of a numeric field and commits it. Without selectAll() the keys
    // would be added to the text already there.
    void type(const char *field, const QString &text) const
    {
        auto *numeric = control<LayoutFieldBox>(field);
        numeric->lineEdit()->selectAll();
        QTest::keyClicks(numeric->lineEdit(), text);
        numeric->commitPending();
    }
    // Reads the raw variant instead of the typed value, so a test sees the stored type and also
    // numbers outside an enum.
    QVariant stored(const QString &key) { return globals().getDocumentValue().value(key); }
    QString summary(LayoutGroup group) const { return m_panel->summaryLabel(group)->text(); }

    std::unique_ptr<QWidget> m_window;
    LayoutSettingsPanel *m_panel = nullptr;
    PicFormatsGroup *m_formats = nullptr;
    PicFittingGroup *m_fitting = nullptr;
    StrokeGroup *m_stroke = nullptr;
    ShadowGroup *m_shadow = nullptr;
};

// Types into the fields and checks the stored number, its type and its limits.
TEST_F(PictureGroupsTest, EachFieldStoresItsKeyInItsRange)
{
    struct Case
    {
        const char *field;
        const char *text;
        // A reference to the key constant, which outlives the table.
        const QString &key;
        QVariant expected;
    };
    // The controls the fields wait for: a rounded frame, then the fill, the shadow, the
    // fixed scale and an angle.
    m_formats->shapeButtonAction(1);
    // Fitting 4 is the fixed scale, the one that enables the scale field.
    m_fitting->fittingButtonAction(4);
    control<QCheckBox>("picFrameShadowButton")->click();
    // Units typed along with the number are accepted, as in 2.5 pt or 250%. Out-of-range input is
    // limited, not refused: 150% opacity becomes 100, an angle of 4000 becomes 3600 and a blur of
    // 200 becomes 100.
    const Case cases[] = {
        {"cornerRadiusTextField", "12.5", keys::cornerRadius, 12.5f},
        {"pictureBoxOpacityTextField", "80", keys::pictureBoxOpacity, 80},
        {"imageOpacityTextField", "150%", keys::imageOpacity, 100},
        {"pictureFrameAngleTextField", "-5", keys::pictureFrameAngle, -5},
        {"pictureScaleTextField", "250%", keys::pictureScaling, 250},
        {"strokeWidthTextField", "2.5 pt", keys::strokeWidth, 2.5f},
        {"picFrameShadowAngleTextField", "4000", keys::picFrameShadowAngle, 3600},
        {"picFrameShadowOffsetTextField", "20", keys::picFrameShadowOffset, 20},
        {"picFrameShadowBlurTextField", "200", keys::picFrameShadowBlur, 100},
        {"picFrameShadowOpacityTextField", "50", keys::picFrameShadowOpacity, 50},
    };
    for (const Case &c : cases) {
        type(c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(stored(c.key), c.expected) << c.field;
        // Checked separately because QVariant compares numbers across types: an int 80 equals a
        // float 80, yet the document must keep the type of the key.
        EXPECT_EQ(stored(c.key).metaType(), c.expected.metaType()) << c.field;
    }
    // Shape 5 is the Polaroid, which enables the width field. The width has a lower limit of 1, so
    // the typed 0 is raised to it.
    m_formats->shapeButtonAction(5);
    type("polaroidWidthTextField", QStringLiteral("0"));
    EXPECT_EQ(stored(keys::polaroidWidth), QVariant(1.0f));
    // The 80% fill and the angle of -5 come from the cases above. The image opacity ended at 100,
    // so the summary leaves it out.
    EXPECT_EQ(summary(LayoutGroup::PicFormats), QStringLiteral("Polaroid, 80% fill, -5°"));
}

TEST_F(PictureGroupsTest, EachSwitchAndButtonStoresItsKey)
{
    struct Case
    {
        const char *name;
        const QString &key;
        QVariant expected;
    };
    // The randomize button is disabled while the angle is 0, and click() does nothing on a
    // disabled button.
    type("pictureFrameAngleTextField", QStringLiteral("5"));
    // The order counts where a key appears twice. Positioning goes to 7 before 0, so the 0 has to
    // be written by the click and cannot be a leftover default, and the last click on each key
    // decides the summaries below.
    const Case cases[] = {
        {"pictureFrameAngleRandomizeButton", keys::pictureFrameAngleRandomize, true},
        {"autoRotateToFitButton", keys::autoRotateToFit, true},
        {"pictureBoxHasColorFillButton", keys::pictureBoxHasColorFill, true},
        {"picStrokeButton", keys::picStrokeOn, true},
        {"picFrameShadowButton", keys::picFrameShadowOn, true},
        {"ellipseShapeButton", keys::pictureShapeType, 4},
        {"originalSizeBackgroundButton", keys::pictureFittingType, 0},
        {"stretchToFillBackgroundButton", keys::pictureFittingType, 3},
        {"positioningBottomLeftButton", keys::imagePositioningType, 7},
        {"positioningCenterButton", keys::imagePositioningType, 0},
    };
    for (const Case &c : cases) {
        control<QAbstractButton>(c.name)->click();
        EXPECT_EQ(stored(c.key), c.expected) << c.name;
    }
    auto *pattern = control<QComboBox>("strokeTypePopUp");
    // A real key press makes the popup report a user's choice. It moves from the solid item 0 to
    // the dashed item 1.
    QTest::keyClick(pattern, Qt::Key_Down);
    EXPECT_EQ(stored(keys::picStrokeType), 1);
    // The stroke was switched on in the table and the frame is an ellipse, so the stroke applies.
    // Its width is the default.
    EXPECT_EQ(summary(LayoutGroup::Stroke), QStringLiteral("Dashed 1.0 pt"));
    EXPECT_EQ(summary(LayoutGroup::PicFitting), QStringLiteral("Stretch to fill, centered"));
}

// Goes through the six shapes and compares the controls that depend on the shape with one row
// each.
TEST_F(PictureGroupsTest, EachShapeSetsTheFillCornerPolaroidAndStrokeControls)
{
    struct Case
    {
        int shape;
        bool filled, cornerRadius, polaroid, stroke;
    };
    // Shapes 1 to 4 switch the fill on, and 1 to 3 also have a corner radius. The rectangle, 0,
    // needs neither, and the Polaroid, 5, has its own width and colour but no stroke.
    const Case cases[] = {
        {0, false, false, false, true}, {1, true, true, false, true},  {2, true, true, false, true},
        {3, true, true, false, true},   {4, true, false, false, true}, {5, false, false, true, false},
    };
    // With the stroke on, whether its group button is enabled depends on the shape alone.
    globals().set(doc::picStrokeOn, true);
    m_panel->loadDocumentControlsForAppDocument();
    for (const Case &c : cases) {
        // Start each shape from an unfilled Polaroid or rectangle.
        m_formats->shapeButtonAction(c.shape == 5 ? 0 : 5);
        control<QCheckBox>("pictureBoxHasColorFillButton")->setChecked(false);
        // setChecked() does not count as a click, so the action is called by hand to bring the
        // store in line with the box.
        m_formats->pictureBoxHasColorFillButtonAction();

        m_formats->shapeButton(c.shape)->click();
        EXPECT_EQ(int(globals().get(doc::pictureShapeType)), c.shape);
        EXPECT_EQ(globals().get(doc::pictureBoxHasColorFill), c.filled) << c.shape;
        EXPECT_EQ(control<QCheckBox>("pictureBoxHasColorFillButton")->isChecked(), c.filled) << c.shape;
        // isHidden() tells whether the popup itself was hidden. isVisible() would be false for
        // every shape as long as the popover around it is closed.
        EXPECT_EQ(!control("pictureBoxColorPopUp")->isHidden(), c.filled) << c.shape;
        EXPECT_EQ(control("cornerRadiusTextField")->isEnabled(), c.cornerRadius) << c.shape;
        EXPECT_EQ(control("polaroidWidthTextField")->isEnabled(), c.polaroid) << c.shape;
        EXPECT_EQ(!control("polaroidColorPopUp")->isHidden(), c.polaroid) << c.shape;
        EXPECT_EQ(control("picStrokeButton")->isEnabled(), c.stroke) << c.shape;
        EXPECT_EQ(m_panel->groupButton(LayoutGroup::Stroke)->isEnabled(), c.stroke) << c.shape;
        // The chosen shape is marked by a border of 4 and the other five must have lost theirs.
        for (int other = 0; other < 6; ++other)
            EXPECT_EQ(m_formats->shapeButton(other)->borderWidth(), other == c.shape ? 4 : 0) << c.shape;
    }
    EXPECT_EQ(summary(LayoutGroup::Stroke), QStringLiteral("n/a for Polaroid"));
    // Rect and Polaroid keep a fill that is on.
    m_formats->shapeButtonAction(1);
    m_formats->shapeButtonAction(0);
    EXPECT_TRUE(globals().get(doc::pictureBoxHasColorFill));
    // The stroke setting survived the Polaroid: it was out of use there, not cleared, and shows
    // again with another shape.
    EXPECT_EQ(summary(LayoutGroup::Stroke), QStringLiteral("Solid 1.0 pt"));
    EXPECT_EQ(summary(LayoutGroup::PicFormats), QStringLiteral("Rect, 100% fill"));
}

// Switching the stroke on opens its popover and switching it off closes it, as long as the shape
// has a stroke at all.
TEST_F(PictureGroupsTest, TheStrokeSwitchOpensItsPopoverExceptForAPolaroid)
{
    auto *strokeSwitch = control<QCheckBox>("picStrokeButton");
    strokeSwitch->click();
    EXPECT_TRUE(m_panel->isPopoverOpen(LayoutGroup::Stroke));
    strokeSwitch->click();
    EXPECT_FALSE(m_panel->isPopoverOpen(LayoutGroup::Stroke));
    EXPECT_FALSE(m_panel->groupButton(LayoutGroup::Stroke)->isEnabled());

    // A Polaroid stored with the stroke on loads with the switch on but disabled.
    globals().set(doc::pictureShapeType, model::PictureShapeType::Polaroid);
    globals().set(doc::picStrokeOn, true);
    m_panel->loadDocumentControlsForAppDocument();
    EXPECT_TRUE(strokeSwitch->isChecked());
    EXPECT_FALSE(strokeSwitch->isEnabled());
    EXPECT_FALSE(m_panel->groupButton(LayoutGroup::Stroke)->isEnabled());
    // Calls the action past the disabled switch to show that the action checks the shape itself.
    m_stroke->picStrokeButtonAction(true);
    EXPECT_FALSE(m_panel->isPopoverOpen(LayoutGroup::Stroke));
}

// The scale field follows the fitting, but the stored scale does not: 150 has to survive the
// fittings that ignore it.
TEST_F(PictureGroupsTest, FixedScaleAloneEnablesTheScaleField)
{
    globals().set(doc::pictureScaling, 150);
    for (int fitting = 0; fitting < 5; ++fitting) {
        m_fitting->fittingButton(fitting)->click();
        EXPECT_EQ(m_fitting->scaleField()->isEnabled(), fitting == 4) << fitting;
        EXPECT_EQ(globals().get(doc::pictureScaling), 150) << fitting;
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(m_fitting->fittingButton(other)->borderWidth(), other == fitting ? 4 : 0) << fitting;
    }
    // A stored fitting no button stands for leaves the buttons as they were.
    globals().getDocumentValue().insert(keys::pictureFittingType, 7);
    m_panel->loadDocumentControlsForAppDocument();
    EXPECT_EQ(m_fitting->fittingButton(4)->borderWidth(), 4);
    EXPECT_TRUE(m_fitting->scaleField()->isEnabled());
}

// Runs through the nine positionings and one value, 9, that no button stands for. In that last
// round all buttons stay plain.
TEST_F(PictureGroupsTest, OpeningTheFittingPopoverHighlightsTheStoredPositioning)
{
    // Buttons row by row from the top left, and the positioning each stands for.
    const std::pair<const char *, int> buttons[] = {
        {"positioningTopLeftButton", 4},    {"positioningTopButton", 3},    {"positioningTopRightButton", 5},
        {"positioningCenterLeftButton", 1}, {"positioningCenterButton", 0}, {"positioningCenterRightButton", 2},
        {"positioningBottomLeftButton", 7}, {"positioningBottomButton", 6}, {"positioningBottomRightButton", 8},
    };
    // Inside this loop the name stored means the number under test and hides the fixture's
    // function.
    for (int stored = 0; stored <= 9; ++stored) {
        globals().getDocumentValue().insert(keys::imagePositioningType, stored);
        m_panel->loadDocumentControlsForAppDocument();
        for (int button = 0; button < 9; ++button)
            EXPECT_EQ(m_fitting->positioningButton(button)->fillColor(), plainButtonColor()) << "after the load";
        // A load leaves the buttons plain, and the highlight appears when the popover opens.
        m_panel->togglePopover(LayoutGroup::PicFitting);
        for (int button = 0; button < 9; ++button) {
            auto *shown = control<PictureButton>(buttons[button].first);
            // Ties the object name to the button's index, so the table above and
            // positioningButton() agree on the layout.
            EXPECT_EQ(shown, m_fitting->positioningButton(button));
            EXPECT_EQ(shown->fillColor(), buttons[button].second == stored ? chosenButtonColor() : plainButtonColor())
                << "stored " << stored << ", button " << buttons[button].first;
        }
        // Closed again because the next round uses a toggle, which would otherwise close the
        // popover instead of opening it.
        m_panel->closePopover(LayoutGroup::PicFitting);
    }
    // Opening the popover stores nothing.
    EXPECT_EQ(stored(keys::imagePositioningType), 9);

    // The last button, index 8, happens to stand for positioning 8. A click moves the highlight at
    // once, without reopening the popover.
    control<QAbstractButton>("positioningBottomRightButton")->click();
    EXPECT_EQ(globals().get(doc::imagePositioningType), model::ImagePositioningType::BottomRight);
    for (int button = 0; button < 9; ++button)
        EXPECT_EQ(m_fitting->positioningButton(button)->fillColor(),
                  button == 8 ? chosenButtonColor() : plainButtonColor());
}

// A shadow needs a frame that is not fully transparent, so switching it on replaces a clear fill
// colour and leaves a visible one alone.
TEST_F(PictureGroupsTest, TurningTheShadowOnOverAClearFramePicksBlack)
{
    struct Case
    {
        QColor box;
        QColor expected;
    };
    // The alpha decides, not the colour: red with alpha 0 counts as clear and turns black, while
    // opaque red stays.
    const Case cases[] = {{Qt::transparent, Qt::black}, {QColor(255, 0, 0, 0), Qt::black}, {Qt::red, Qt::red}};
    auto *shadowSwitch = control<QCheckBox>("picFrameShadowButton");
    for (const Case &c : cases) {
        // The shadow has to be off when the document is loaded, so that the click below switches
        // it on.
        globals().set(doc::picFrameShadowOn, false);
        globals().set(doc::pictureBoxColor, c.box);
        m_panel->loadDocumentControlsForAppDocument();
        shadowSwitch->click();
        EXPECT_EQ(globals().get(doc::pictureBoxColor), c.expected) << c.box.name(QColor::HexArgb).toStdString();
        // The colour well belongs to the formats group, yet it has to follow a change made by the
        // shadow group.
        EXPECT_EQ(control<ColorPopUp>("pictureBoxColorPopUp")->wellColor(), c.expected);
        EXPECT_TRUE(m_panel->isPopoverOpen(LayoutGroup::Shadow));
        shadowSwitch->click();
        EXPECT_FALSE(m_panel->isPopoverOpen(LayoutGroup::Shadow));
    }
}

TEST_F(PictureGroupsTest, AShadowLoadedOffDisablesItsControlsAndOpensNothing)
{
    const char *const controls[] = {"picFrameShadowAngleTextField", "picFrameShadowColorPopUpButton",
                                    "picFrameShadowOffsetTextField", "picFrameShadowBlurTextField",
                                    "picFrameShadowOpacityTextField"};
    // On comes first, so the second load has to disable controls that the first one enabled.
    for (bool on : {true, false}) {
        globals().set(doc::picFrameShadowOn, on);
        globals().set(doc::picFrameShadowOffset, on ? 12 : 8);
        m_panel->loadDocumentControlsForAppDocument();
        EXPECT_EQ(control<QCheckBox>("picFrameShadowButton")->isChecked(), on);
        for (const char *name : controls)
            EXPECT_EQ(control(name)->isEnabled(), on) << name;
        for (QLabel *label : m_shadow->findChildren<QLabel *>())
            EXPECT_EQ(label->isEnabled(), on) << label->text().toStdString();
        // The offset differs between the two loads to show that a disabled field still takes over
        // the stored value.
        EXPECT_EQ(control<LayoutFieldBox>("picFrameShadowOffsetTextField")->lineEdit()->text(),
                  on ? QStringLiteral("12 pt") : QStringLiteral("8 pt"));
        EXPECT_FALSE(m_panel->isPopoverOpen(LayoutGroup::Shadow));
        EXPECT_EQ(m_panel->groupButton(LayoutGroup::Shadow)->isEnabled(), on);
    }
}

// The randomize switch has a meaning only for an angle other than 0, so it follows the angle field
// in both directions.
TEST_F(PictureGroupsTest, TheFrameAngleEnablesTheSpreadAndAsksForNewFrameAngles)
{
    auto *spread = control<QCheckBox>("pictureFrameAngleRandomizeButton");
    EXPECT_FALSE(spread->isEnabled());
    // Cleared by hand, so that finding it set below proves that the typed angle raised it.
    globals().pageModelFlags().frameAnglesNeedReset = false;
    type("pictureFrameAngleTextField", QStringLiteral("5"));
    EXPECT_TRUE(spread->isEnabled());
    EXPECT_TRUE(globals().pageModelFlags().frameAnglesNeedReset);
    spread->click();
    EXPECT_EQ(summary(LayoutGroup::PicFormats), QStringLiteral("Rect, transparent, 5° random"));
    type("pictureFrameAngleTextField", QStringLiteral("0"));
    EXPECT_FALSE(spread->isEnabled());
}

// Filling the controls must not be taken for editing, or opening a document would already mark it
// as changed.
TEST_F(PictureGroupsTest, ALoadSetsTheControlsWithoutMarkingTheDocumentModified)
{
    ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    globals().set(doc::pictureShapeType, model::PictureShapeType::Bevelled);
    globals().set(doc::pictureBoxHasColorFill, true);
    globals().set(doc::picFrameShadowOn, true);
    globals().set(doc::pictureFittingType, model::PictureFittingType::FixedScale);
    globals().set(doc::cornerRadius, 4.5f);
    globals().set(doc::strokeWidth, 3.0f);
    globals().set(doc::picStrokeType, model::StrokeType::Dashed);
    // The writes above count as changes themselves, so the mark is removed just before the load
    // under test.
    globals().clearSettingsChanged();
    m_panel->loadDocumentControlsForAppDocument();
    EXPECT_EQ(m_formats->shapeButton(2)->borderWidth(), 4);
    EXPECT_TRUE(control("cornerRadiusTextField")->isEnabled());
    EXPECT_EQ(control<LayoutFieldBox>("cornerRadiusTextField")->lineEdit()->text(), QStringLiteral("4.5 pt"));
    // A field leaves out a zero fraction and shows 3 pt, whereas the stroke summary writes 1.0 pt.
    EXPECT_EQ(control<LayoutFieldBox>("strokeWidthTextField")->lineEdit()->text(), QStringLiteral("3 pt"));
    EXPECT_EQ(control<QComboBox>("strokeTypePopUp")->currentIndex(), 1);
    EXPECT_EQ(m_fitting->fittingButton(4)->borderWidth(), 4);
    EXPECT_TRUE(m_fitting->scaleField()->isEnabled());
    EXPECT_FALSE(globals().settingsChanged());
}

} // namespace
} // namespace vellora::settings
