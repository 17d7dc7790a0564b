/*
 * Drives the page size, layout and margins groups of a settings panel through their fields,
 * buttons and pop-up actions, then compares what the document globals hold with what the widgets
 * show. The fixture creates a document before the panel, and the group accessors work only after
 * installDimensionGroups has filled that panel. Sizes are stored in points whatever unit the
 * fields display. Several tests leave a field half edited on purpose, because the order in which
 * typed text and a later action are stored is what they check. Others switch, save and reopen
 * documents to see that the widgets follow the current one.
 */
#include "settings/GridGroup.h"

#include "model/PageSizes.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutFields.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/MarginsGroup.h"
#include "settings/PageSizeGroup.h"
#include "settings/ProgrammaticEditing.h"
#include "support/ModelFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;

class DimensionGroupsTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_panel = new LayoutSettingsPanel(model());
        layout->addWidget(m_panel);
        m_fields = new LayoutFields(model(), m_panel);
        // The panel is the context object, so the connection ends with the panel and the lambda
        // cannot run on a destroyed one.
        QObject::connect(m_fields, &LayoutFields::summaryNeeded, m_panel,
                         [this](LayoutGroup group) { m_panel->refreshSummary(group); });
        installDimensionGroups(*m_panel, *m_fields);
        m_window->resize(360, 700);
        m_window->show();
        // The focus checks need a shown and active window: Qt reports hasFocus only for a widget
        // in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
    }
    void TearDown() override
    {
        // The window goes first, taking the panel with it, so the widgets built on the model are
        // gone before the base class tears down.
        m_window.reset();
        ModelTest::TearDown();
    }
    // The casts here and below are unchecked, so the group asked for must be the one installed
    // under that LayoutGroup.
    PageSizeGroup &pageSize() { return *static_cast<PageSizeGroup *>(m_panel->groupContent(LayoutGroup::PageSize)); }
    GridGroup &grid() { return *static_cast<GridGroup *>(m_panel->groupContent(LayoutGroup::Layout)); }
    MarginsGroup &margins() { return *static_cast<MarginsGroup *>(m_panel->groupContent(LayoutGroup::Margins)); }
    // Opens the group's popover and types into the field without ending the editing.
    void typeInto(LayoutGroup group, LayoutFieldBox *box, const QString &text)
    {
        // This toggles, so call it while the popover is closed; a second call for the same group
        // would close it again.
        m_panel->togglePopover(group);
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        // With the old text selected, the keys replace it instead of adding to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(box->isEdited());
    }

    std::unique_ptr<QWidget> m_window;
    LayoutSettingsPanel *m_panel = nullptr;
    LayoutFields *m_fields = nullptr;
};

TEST_F(DimensionGroupsTest, AStandardTypeIsStoredTurnedToTheOrientation)
{
    globals().set(model::schema::preferences::unitsType, model::UnitsType::Millimetres);
    pageSize().landscapeButton()->click();
    pageSize().pageTypePopUpAction(2);
    // 297 mm is 297 * 72 / 25.4 = 841.8898 points, and 210 mm is 595.2756. Landscape was chosen
    // first, so the longer side must land in the width.
    EXPECT_FLOAT_EQ(globals().get(doc::width), 841.8898f);
    EXPECT_FLOAT_EQ(globals().get(doc::height), 595.2756f);
    EXPECT_EQ(pageSize().widthField()->text(), QStringLiteral("297"));
    EXPECT_EQ(pageSize().heightField()->text(), QStringLiteral("210"));
    EXPECT_EQ(m_panel->summaryText(LayoutGroup::PageSize), m_panel->computedSummary(LayoutGroup::PageSize));

    // Back to portrait and landscape again: the same numbers, the type kept.
    pageSize().portraitButton()->click();
    EXPECT_FLOAT_EQ(globals().get(doc::width), 595.2756f);
    pageSize().landscapeButton()->click();
    // The second click on the orientation already chosen must do nothing; a plain swap on each
    // click would bring the width back to 595.2756.
    pageSize().landscapeButton()->click();
    EXPECT_FLOAT_EQ(globals().get(doc::width), 841.8898f);
    EXPECT_FLOAT_EQ(globals().get(doc::height), 595.2756f);
    EXPECT_EQ(globals().get(doc::pageType), 2);
}

TEST_F(DimensionGroupsTest, ChoosingATypeWhileTheWidthIsTypedKeepsTheChosenType)
{
    typeInto(LayoutGroup::PageSize, pageSize().widthField(), QStringLiteral("700"));
    // Setting the index from code does not count as a user's choice in Qt, so the action is called
    // separately.
    pageSize().pageTypePopUp()->setCurrentIndex(4);
    pageSize().pageTypePopUpAction(4);
    EXPECT_FALSE(pageSize().widthField()->hasFocus());
    EXPECT_EQ(globals().get(doc::pageType), 4);
    // The 700 still being typed must not be stored over the chosen type, which would also turn the
    // type into the custom one.
    EXPECT_FLOAT_EQ(globals().get(doc::width), 792);
    EXPECT_EQ(pageSize().widthField()->text(), QStringLiteral("792"));

    // The custom type keeps the size and puts the keyboard in the width field.
    pageSize().pageTypePopUpAction(model::kCustomPageType);
    EXPECT_FLOAT_EQ(globals().get(doc::width), 792);
    EXPECT_TRUE(pageSize().widthField()->hasFocus());
}

TEST_F(DimensionGroupsTest, AWidthTypedWhenAnotherPopoverOpensIsACustomSize)
{
    typeInto(LayoutGroup::PageSize, pageSize().widthField(), QStringLiteral("700"));
    {
        // As a popover that opens ends the editing.
        const ProgrammaticEditingScope programmatic;
        pageSize().widthField()->clearFocus();
    }
    // Losing the focus stores the 700 even inside the programmatic scope, and a width typed by
    // hand moves both the stored type and the pop-up to custom.
    EXPECT_FLOAT_EQ(globals().get(doc::width), 700);
    EXPECT_EQ(globals().get(doc::pageType), model::kCustomPageType);
    EXPECT_EQ(pageSize().pageTypePopUp()->currentIndex(), model::kCustomPageType);
}

TEST_F(DimensionGroupsTest, AStepperClickStoresWhatWasTypedFirst)
{
    LayoutFieldBox *left = margins().marginField(2);
    typeInto(LayoutGroup::Margins, left, QStringLiteral("12"));
    // The step has to start from the 12 just typed, not from the margin stored before, hence 13.
    QTest::keyClick(left->lineEdit(), Qt::Key_Up);
    EXPECT_FLOAT_EQ(globals().get(doc::leftMargin), 13);
    EXPECT_EQ(left->text(), QStringLiteral("13"));
}

TEST_F(DimensionGroupsTest, ASliderStoresEveryMoveAndThePreviewFollowsOncePerTurn)
{
    QSlider *slider = grid().frameHeightSlider();
    // The limit agrees with a printable height of 720 points: 720 / 4 rows is 180, less 48 for the
    // caption is 132.
    EXPECT_EQ(slider->maximum(), 132);
    // Earlier events are dropped so that the count below covers the slider moves alone.
    events.clear();
    // No event loop runs between the three moves. The last value is therefore stored at once,
    // while the preview's change is still waiting for processEvents and comes as a single event.
    for (int height : {90, 95, 100})
        slider->setValue(height);
    EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameHeight), 100);
    EXPECT_EQ(grid().frameHeightField()->text(), QStringLiteral("100"));
    QCoreApplication::processEvents();
    EXPECT_EQ(events.count(model::PageChange::Contents), 1);

    // One column more narrows the width slider's range with the frames.
    grid().columnsField()->stepBy(1);
    EXPECT_EQ(globals().get(doc::columnCount), 4);
    // 540 points of printable width shared by 4 columns give 135.
    EXPECT_EQ(grid().frameWidthSlider()->maximum(), 135);
}

TEST_F(DimensionGroupsTest, TheLayoutTypeTellsWhatItDoes)
{
    grid().layoutTypePopUpAction(1);
    EXPECT_EQ(globals().get(doc::layoutType), 1);
    EXPECT_EQ(grid().layoutTypeMessage()->text(), QStringLiteral("Image and text frames always maintain their size"));
    EXPECT_EQ(m_panel->summaryText(LayoutGroup::Layout), m_panel->computedSummary(LayoutGroup::Layout));
}

TEST_F(DimensionGroupsTest, EachDocumentShowsItsOwnKindAndFacingPages)
{
    // The first document: kind 1 and facing pages, as a template may bring them.
    globals().set(doc::kind, 1);
    globals().set(doc::useFacingPages, true);
    // The new document becomes the current one, so the widgets must drop the kind and facing pages
    // just set on the first.
    ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    QCheckBox *facing = pageSize().useFacingPagesButton();
    EXPECT_FALSE(facing->isEnabled()); // shown, never changed here
    EXPECT_FALSE(facing->isChecked());
    EXPECT_EQ(pageSize().kindSegmentedControl()->checkedId(), 0);

    appDocuments().appDocumentSelectionAction(0);
    EXPECT_TRUE(facing->isChecked());
    EXPECT_EQ(pageSize().kindSegmentedControl()->checkedId(), 1);

    // Choosing a kind stores it, and nothing else reads it.
    QTest::mouseClick(pageSize().kindSegmentedControl()->button(0), Qt::LeftButton);
    EXPECT_EQ(globals().get(doc::kind), 0);
    // Going away and back makes the control read the stored kind again, so the last check does not
    // merely see the button left pressed by the click.
    appDocuments().appDocumentSelectionAction(1);
    appDocuments().appDocumentSelectionAction(0);
    EXPECT_EQ(pageSize().kindSegmentedControl()->checkedId(), 0);
}

TEST_F(DimensionGroupsTest, OpeningADocumentShowsItsSizesAndLeavesItUnmodified)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    pageSize().pageTypePopUpAction(1);
    grid().layoutTypePopUpAction(1);
    const QString file = dir.filePath(QStringLiteral("legal.vldoc"));
    // The dialog's answer has to be prepared before the save asks for it.
    dialogs().willSaveAs(file);
    ASSERT_TRUE(appDocuments().saveAppDocumentAs());
    appDocuments().closeDocumentMenuAction();
    // This document shows 792, so the 1008 seen later must come from the opened file and not from
    // a field left unchanged.
    ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    EXPECT_EQ(pageSize().heightField()->text(), QStringLiteral("792"));

    ASSERT_TRUE(appDocuments().openAppDocument(file));
    EXPECT_EQ(pageSize().pageTypePopUp()->currentIndex(), 1);
    EXPECT_EQ(pageSize().heightField()->text(), QStringLiteral("1008"));
    EXPECT_EQ(grid().layoutTypePopUp()->currentIndex(), 1);
    // The modified state is brought up to date before it is read. Filling the widgets from the
    // file must not have written anything back as an edit.
    appDocuments().checkForModifiedDocument();
    EXPECT_FALSE(appDocuments().documentEdited());
}

} // namespace
} // namespace vellora::settings
