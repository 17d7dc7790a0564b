/*
 * Drives the layout settings panel in a real window and checks its popovers, summary labels,
 * load-time repairs and colours. Documents are created, saved, reopened and switched through
 * appDocuments(), and the panel must follow by running its load steps and rebuilding its
 * summaries. A recording group takes the place of real controls where the order of those steps
 * matters. The appearance tests swap the application palette and let events run before they look
 * at widgets or pixels.
 */
#include "settings/LayoutSettingsPanel.h"

#include "controls/Appearance.h"
#include "controls/HoverButton.h"
#include "controls/Popover.h"
#include "model/keys/DocumentFileKeys.h"
#include "settings/ProgrammaticEditing.h"
#include "support/ApplicationPalette.h"
#include "support/ModelFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
namespace rec = model::keys::openDocument;

// Group controls that record the load steps they are asked for and whether preview
// refreshes were held back meanwhile.
class RecordingGroup : public SettingsGroup
{
public:
    // Keeps a reference to the globals, so the group must not be used after the model is gone.
    explicit RecordingGroup(model::Globals &globals) : m_globals(globals) {}
    void loadControls(LoadStep step) override
    {
        steps.push_back(step);
        // Once a step arrives without suppression the result stays false, whatever later steps
        // find.
        allSuppressed = allSuppressed && m_globals.pageModelFlags().suppressPreviewUpdate;
    }
    void popoverShown() override { ++shown; }

    std::vector<LoadStep> steps;
    // Starts true, so it says something only after at least one step was recorded; the test using
    // it checks the number of steps first.
    bool allSuppressed = true;
    int shown = 0;

private:
    model::Globals &m_globals;
};

// Shows the panel in a window below a plain line edit. The panel exists before any document does,
// so tests call newDocument() when they need one and see the panel react to it.
class LayoutSettingsPanelTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        // Stands outside the panel and its popovers: a place to put the keyboard focus and to
        // click elsewhere in the window.
        m_field = new QLineEdit;
        layout->addWidget(m_field);
        m_panel = new LayoutSettingsPanel(model());
        layout->addWidget(m_panel);
        m_window->resize(360, 700);
        m_window->show();
        // Mouse clicks, focus and screen grabs need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        // Deletes the line edit and the panel with it. The panel was built on model(), so this
        // comes before the base fixture's teardown.
        m_window.reset();
        ModelTest::TearDown();
    }

    void newDocument() { ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true})); }
    QString summary(LayoutGroup group) const { return m_panel->summaryLabel(group)->text(); }
    // Reads the flag from the record of one open document, by its index, so it need not be the
    // current one.
    bool modified(int index) { return appDocuments().record(index).value(rec::modified).toBool(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_window;
    // Both widgets belong to the window through its layout; these pointers must not be deleted
    // here and are stale once the window is reset.
    QLineEdit *m_field = nullptr;
    LayoutSettingsPanel *m_panel = nullptr;
};

TEST_F(LayoutSettingsPanelTest, TheButtonTogglesThePopoverAndAColourDialogKeepsItOpen)
{
    auto *controls = new RecordingGroup(globals());
    m_panel->setGroupContent(LayoutGroup::PicFitting, controls);
    QAbstractButton *button = m_panel->groupButton(LayoutGroup::PicFitting);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(m_panel->isPopoverOpen(LayoutGroup::PicFitting));
    EXPECT_EQ(m_panel->popover(LayoutGroup::PicFitting)->anchor(), button);
    // Opening tells the group's controls once that they are on show.
    EXPECT_EQ(controls->shown, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(m_panel->isPopoverOpen(LayoutGroup::PicFitting));

    QTest::mouseClick(button, Qt::LeftButton);
    // On the stack although it has a parent: it is destroyed at the end of the test, before
    // TearDown deletes the window, so it isn't deleted twice.
    QColorDialog dialog(m_window.get());
    // Unlike exec(), open() returns at once and lets the test go on clicking.
    dialog.open();
    QTest::mouseClick(&dialog, Qt::LeftButton);
    // The click landed outside the popover, but in a colour dialog, and choosing a colour must not
    // close the popover it is meant for.
    EXPECT_TRUE(m_panel->isPopoverOpen(LayoutGroup::PicFitting));
    // Closing the fitting popover leaves the colour dialog alone…
    m_panel->togglePopover(LayoutGroup::PicFitting);
    EXPECT_TRUE(dialog.isVisible());
    // …closing the shadow popover hides it.
    m_panel->togglePopover(LayoutGroup::Shadow);
    m_panel->togglePopover(LayoutGroup::Shadow);
    EXPECT_FALSE(m_panel->isPopoverOpen(LayoutGroup::Shadow));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LayoutSettingsPanelTest, OpeningAPopoverEndsEditingAsTheProgram)
{
    // A widget gets the keyboard focus only in the active window, and the test depends on the
    // field losing it.
    QApplication::setActiveWindow(m_window.get());
    m_field->setFocus();
    ASSERT_TRUE(m_field->hasFocus());
    // Leaves an edit unfinished, so that losing the focus has something to end.
    QTest::keyClicks(m_field, QStringLiteral("8.5"));
    std::vector<bool> raisedAtEnd;
    // Notes the global flag at the moment the signal fires, since it is lowered again before
    // togglePopover returns.
    QObject::connect(m_field, &QLineEdit::editingFinished, [&] { raisedAtEnd.push_back(programmaticEditingEnd); });
    m_panel->togglePopover(LayoutGroup::PageSize);
    EXPECT_FALSE(m_field->hasFocus());
    // Comparing the whole list checks two things, that editing ended exactly once and that the
    // flag was up when it did.
    EXPECT_EQ(raisedAtEnd, std::vector<bool>{true});
    EXPECT_FALSE(programmaticEditingEnd);
}

TEST_F(LayoutSettingsPanelTest, LoadingRepairsTheStoredSettingsWithoutMarkingTheDocumentModified)
{
    newDocument();
    // From here each group of writes stores a state that loading has to repair: a rounded shape
    // without a fill, a shadow on a transparent frame, a background picture that isn't there, and
    // a margin that is too wide. Writing to the globals directly gets round the limits of the
    // fields.
    globals().set(doc::pictureShapeType, model::PictureShapeType::Rounded);
    globals().set(doc::pictureBoxHasColorFill, false);
    globals().set(doc::picFrameShadowOn, true);
    globals().set(doc::pictureBoxColor, QColor(Qt::transparent));
    globals().set(doc::backgroundOn, true);
    globals().set(doc::backgroundType, model::BackgroundType::Picture);
    globals().set(doc::backgroundImageSpecified, true);
    // No file of this name is ever created in the temporary directory.
    globals().set(doc::backgroundImagePath, path(QStringLiteral("moved-away.png")));
    // More than the 153 points that a quarter of the 612-point page allows.
    globals().set(doc::leftMargin, 200.0f);
    // Sets up the path that the save dialog answers with, so no real dialog appears.
    dialogs().willSaveAs(path(QStringLiteral("repairs.vldoc")));
    ASSERT_TRUE(appDocuments().saveAppDocumentAs());
    // Closed first, so that the document is loaded anew from its file.
    appDocuments().closeDocumentMenuAction();

    ASSERT_TRUE(appDocuments().openAppDocument(path(QStringLiteral("repairs.vldoc"))));
    EXPECT_TRUE(globals().get(doc::pictureBoxHasColorFill));
    EXPECT_EQ(globals().get(doc::pictureBoxColor), QColor(Qt::black));
    // The switch and the path are cleared together; a path left behind would point to nothing.
    EXPECT_FALSE(globals().get(doc::backgroundImageSpecified));
    EXPECT_EQ(globals().get(doc::backgroundImagePath), QString());
    EXPECT_FLOAT_EQ(globals().get(doc::leftMargin), 612.0f / 4);
    EXPECT_TRUE(m_panel->backgroundBadge()->isVisibleTo(m_panel));
    // The fill appears in the text, so the summary was built after the repair and not from the
    // values in the file.
    EXPECT_EQ(summary(LayoutGroup::PicFormats), QStringLiteral("Rounded, 100% fill"));

    // Runs the comparison for changes before looking at the flags; otherwise they might be clean
    // just because nobody had checked.
    appDocuments().checkForModifiedDocument();
    EXPECT_FALSE(modified(0));
    EXPECT_FALSE(appDocuments().documentEdited());
}

TEST_F(LayoutSettingsPanelTest, EveryDocumentLoadRebuildsEverySummaryTheFittingOneToo)
{
    newDocument();
    globals().set(doc::pictureFittingType, model::PictureFittingType::FixedScale);
    globals().set(doc::imagePositioningType, model::ImagePositioningType::TopLeft);
    globals().set(doc::picStrokeOn, true);
    dialogs().willSaveAs(path(QStringLiteral("fitting.vldoc")));
    ASSERT_TRUE(appDocuments().saveAppDocumentAs());
    appDocuments().closeDocumentMenuAction();
    // A document with default settings in between makes the summaries change, so a stale text
    // can't pass for a rebuilt one.
    newDocument();
    ASSERT_EQ(summary(LayoutGroup::PicFitting), QStringLiteral("Scale to fill, centered"));

    ASSERT_TRUE(appDocuments().openAppDocument(path(QStringLiteral("fitting.vldoc"))));
    EXPECT_EQ(summary(LayoutGroup::PicFitting), QStringLiteral("Fixed scale, top left"));
    EXPECT_EQ(summary(LayoutGroup::Stroke), QStringLiteral("Solid 1.0 pt"));
    // The first document was closed, so index 0 is the default one created after it. Switching
    // must rebuild the summaries just as opening a file does.
    appDocuments().appDocumentSelectionAction(0);
    EXPECT_EQ(summary(LayoutGroup::PicFitting), QStringLiteral("Scale to fill, centered"));
    EXPECT_EQ(summary(LayoutGroup::Stroke), QStringLiteral("Off"));
}

TEST_F(LayoutSettingsPanelTest, EveryPopoverDetachesWithoutItsDecorationsAndItsButtonClosesIt)
{
    for (int g = 0; g < layoutGroupCount; ++g) {
        const auto group = LayoutGroup(g);
        SCOPED_TRACE(layoutGroupTitle(group).toStdString());
        // Any widget will do as content; what is tested is the popover around it.
        m_panel->setGroupContent(group, new QLineEdit);
        // Some groups start with a disabled button, the background's and the headers', for
        // instance, and a disabled button ignores the click below.
        m_panel->groupButton(group)->setEnabled(true);
        controls::Popover *popover = m_panel->popover(group);
        QTest::mouseClick(m_panel->groupButton(group), Qt::LeftButton);
        ASSERT_TRUE(popover->isShown());
        // Matched by the end of the object name, so the loop works for every group. With no match,
        // value(0) gives a null pointer, which the assertion catches before it is used.
        auto *close =
            popover->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("PopoverCloseButton$"))).value(0);
        auto *move = popover->findChildren<QLabel *>(QRegularExpression(QStringLiteral("PopoverMoveIcon$"))).value(0);
        ASSERT_TRUE(close && move);
        EXPECT_TRUE(close->isVisible());
        EXPECT_TRUE(move->isVisible());

        // A drag from near the corner, by 6 pixels each way, tears the popover off. The rest of
        // the loop needs it detached, hence the assertion.
        const QPoint start(3, 3);
        QTest::mousePress(popover, Qt::LeftButton, {}, start);
        QTest::mouseMove(popover, start + QPoint(6, 6));
        QTest::mouseRelease(popover, Qt::LeftButton, {}, start + QPoint(6, 6));
        ASSERT_TRUE(popover->isDetached());
        // A detached popover is a window of its own, so it shows the group's title and no longer
        // needs its own close button and move icon.
        EXPECT_EQ(popover->windowTitle(), layoutGroupTitle(group));
        EXPECT_TRUE(close->isHidden());
        EXPECT_TRUE(move->isHidden());

        // Detached, it still counts as open: its button closes it, and it comes back attached.
        QTest::mouseClick(m_field, Qt::LeftButton);
        // A click elsewhere in the window leaves a detached popover open.
        EXPECT_TRUE(m_panel->isPopoverOpen(group));
        QTest::mouseClick(m_panel->groupButton(group), Qt::LeftButton);
        EXPECT_FALSE(m_panel->isPopoverOpen(group));
        m_panel->togglePopover(group);
        EXPECT_FALSE(popover->isDetached());
        EXPECT_TRUE(close->isVisible());
        EXPECT_TRUE(move->isVisible());
        // The close button is the other way to close the popover, and the panel must notice that
        // as well.
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(m_panel->isPopoverOpen(group));
    }
}

// The counterpart of the repair test: each case stores settings at the edge of a rule, runs one
// load step and checks that the step changes no more than it should.
TEST_F(LayoutSettingsPanelTest, LoadingLeavesSoundSettingsAlone)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = path(QStringLiteral("background.png"));
    // A real file, because the background step keeps a path only if its picture can be read.
    ASSERT_TRUE(picture.save(png, "PNG"));
    struct Case
    {
        const char *name;
        // Both functions capture by reference, so they can use the path of the picture above and
        // have to run within this test.
        std::function<void()> store;
        LoadStep step;
        std::function<void()> check;
    };
    // The cases share one set of globals and nothing is reset between them, so each stores what it
    // depends on. The Polaroid case is the exception: it relies on the fill still being off. In
    // the second case the file is perfectly readable, and its path is cleared only because no
    // picture is marked as chosen.
    const Case cases[] = {
        {"a readable background picture stays",
         [&] {
             globals().set(doc::backgroundImageSpecified, true);
             globals().set(doc::backgroundImagePath, png);
         },
         LoadStep::Background,
         [&] {
             EXPECT_TRUE(globals().get(doc::backgroundImageSpecified));
             EXPECT_EQ(globals().get(doc::backgroundImagePath), png);
         }},
        {"a path without a chosen picture is cleared",
         [&] {
             globals().set(doc::backgroundImageSpecified, false);
             globals().set(doc::backgroundImagePath, png);
         },
         LoadStep::Background, [&] { EXPECT_EQ(globals().get(doc::backgroundImagePath), QString()); }},
        {"rectangles and Polaroids may stay unfilled",
         [&] { globals().set(doc::pictureShapeType, model::PictureShapeType::Polaroid); }, LoadStep::Shape,
         [&] { EXPECT_FALSE(globals().get(doc::pictureBoxHasColorFill)); }},
        {"a shadow keeps a coloured frame",
         [&] {
             // Only a transparent frame is turned black for its shadow; white has to survive.
             globals().set(doc::picFrameShadowOn, true);
             globals().set(doc::pictureBoxColor, QColor(Qt::white));
         },
         LoadStep::Shadow, [&] { EXPECT_EQ(globals().get(doc::pictureBoxColor), QColor(Qt::white)); }},
        {"no shadow, the clear frame stays",
         [&] {
             // Without a shadow the same transparent colour is allowed. The alpha is compared, as
             // it alone makes the frame clear.
             globals().set(doc::picFrameShadowOn, false);
             globals().set(doc::pictureBoxColor, QColor(Qt::transparent));
         },
         LoadStep::Shadow, [&] { EXPECT_EQ(globals().get(doc::pictureBoxColor).alpha(), 0); }},
        {"a margin of a quarter page stays",
         [&] {
             // Exactly the limits, 612 / 4 = 153 across and 792 / 4 = 198 down, so a limit that
             // excluded its own value would fail here.
             globals().set(doc::leftMargin, 153.0f);
             globals().set(doc::topMargin, 198.0f);
         },
         LoadStep::DimensionsAndLimits,
         [&] {
             EXPECT_FLOAT_EQ(globals().get(doc::leftMargin), 153.0f);
             EXPECT_FLOAT_EQ(globals().get(doc::topMargin), 198.0f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        // Calls the step's writes directly, without going through a document load.
        applyLoadWrites(globals(), c.step);
        c.check();
    }
}

TEST_F(LayoutSettingsPanelTest, SwitchingDocumentsReloadsEveryGroupInOrder)
{
    auto *formats = new RecordingGroup(globals());
    m_panel->setGroupContent(LayoutGroup::PicFormats, formats);
    newDocument();
    // These three settings belong to the first document; the next newDocument() makes a second one
    // current, with the defaults.
    globals().set(doc::rowCount, 6);
    globals().set(doc::picStrokeOn, true);
    globals().set(doc::pictureShapeType, model::PictureShapeType::Polaroid);
    newDocument();
    EXPECT_EQ(summary(LayoutGroup::Layout), QStringLiteral("Elastic, 4×3, captions"));
    EXPECT_EQ(summary(LayoutGroup::Stroke), QStringLiteral("Off"));

    // Drops the steps recorded while the two documents were created, so that the count below is
    // for one switch alone.
    formats->steps.clear();
    appDocuments().appDocumentSelectionAction(0);
    EXPECT_EQ(summary(LayoutGroup::Layout), QStringLiteral("Elastic, 6×3, captions"));
    // The stroke is switched on in this document, yet the shape takes precedence in the summary.
    EXPECT_EQ(summary(LayoutGroup::Stroke), QStringLiteral("n/a for Polaroid"));
    // The Polaroid frame has no stroke to edit.
    EXPECT_FALSE(m_panel->groupButton(LayoutGroup::Stroke)->isEnabled());
    // An assertion rather than an expectation, because the lines below index into the list. Adding
    // or moving a load step means changing this count and the positions checked here.
    ASSERT_EQ(formats->steps.size(), 24u);
    EXPECT_EQ(formats->steps.front(), LoadStep::GridCounts);
    EXPECT_EQ(formats->steps[6], LoadStep::Shape);
    EXPECT_EQ(formats->steps[17], LoadStep::Shadow);
    EXPECT_EQ(formats->steps.back(), LoadStep::DimensionsAndLimits);
    // Refreshes were held back during every step, and the next line checks that the hold was
    // released at the end. Left raised, it would keep the preview from following later edits.
    EXPECT_TRUE(formats->allSuppressed);
    EXPECT_FALSE(globals().pageModelFlags().suppressPreviewUpdate);
}

TEST_F(LayoutSettingsPanelTest, TheBackgroundSwitchStoresAndOpensOrClosesThePopover)
{
    newDocument();
    QCheckBox *check = m_panel->backgroundCheckButton();
    QAbstractButton *button = m_panel->groupButton(LayoutGroup::Background);
    // A new document has no background, so there is nothing to edit in the popover yet.
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(globals().get(doc::backgroundOn));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(m_panel->isPopoverOpen(LayoutGroup::Background));
    EXPECT_EQ(summary(LayoutGroup::Background), QStringLiteral("Color fill"));
    // Already open: stays open.
    m_panel->backgroundCheckButtonAction();
    // The action ran again with the box still checked. It must open the popover, not toggle it, or
    // this call would have closed it.
    EXPECT_TRUE(m_panel->isPopoverOpen(LayoutGroup::Background));

    // Switching off closes the popover too, as its button is disabled and could no longer do so.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(globals().get(doc::backgroundOn));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(m_panel->isPopoverOpen(LayoutGroup::Background));
    EXPECT_EQ(summary(LayoutGroup::Background), QStringLiteral("Off"));
}

TEST_F(LayoutSettingsPanelTest, SummariesFollowTheDisplayUnitAndTheStoredTexts)
{
    newDocument();
    // Goes through the preferences and not the document: the summaries must follow a changed unit
    // without a document being loaded.
    preferences().setGlobal(QVariant(int(model::UnitsType::Inches)), model::keys::preferences::unitsType);
    // The margins of 36 points, 36 / 72 = 0.5 inch.
    EXPECT_EQ(summary(LayoutGroup::Margins), QStringLiteral("0.5 in"));
    EXPECT_EQ(summary(LayoutGroup::Headers), QStringLiteral("Off"));
    globals().set(doc::headersOn, true);
    // Headers that are on but empty get a placeholder, which sets them apart from headers that are
    // off.
    EXPECT_EQ(summary(LayoutGroup::Headers), QStringLiteral("<no text>"));
    // The header text is stored as a list, here with a single entry.
    document().setGlobal(QVariantList{QStringLiteral("Contact sheet")}, model::keys::document::headersCaption);
    EXPECT_EQ(summary(LayoutGroup::Headers), QStringLiteral("Contact sheet"));
}

TEST_F(LayoutSettingsPanelTest, BlueButtonsAndSummariesOnlyInTheLightAppearance)
{
    testing::ApplicationPalette appearance;
    const QColor blue = controls::Appearance::colorForButton(false);
    // The button text colour is set as well, so that the buttons have a colour of their own to
    // fall back to once they are no longer blue.
    const auto paletteOf = [&appearance](const QColor &window, const QColor &text) {
        QPalette palette = appearance.withWindow(window, text);
        palette.setColor(QPalette::ButtonText, text);
        return palette;
    };
    QLabel *summaryLabel = m_panel->summaryLabel(LayoutGroup::Margins);
    QAbstractButton *enabled = m_panel->groupButton(LayoutGroup::PageSize);
    QAbstractButton *disabled = m_panel->groupButton(LayoutGroup::Headers);
    // Headers are off, which gives the test a disabled button to compare with.
    ASSERT_FALSE(disabled->isEnabled());

    appearance.set(paletteOf(QColor(236, 236, 236), Qt::black));
    // Lets the widgets receive the palette change before their colours are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(summaryLabel->palette().color(QPalette::Active, QPalette::WindowText), blue);
    EXPECT_EQ(enabled->palette().color(QPalette::Active, QPalette::ButtonText), blue);
    // A disabled button keeps its grey.
    EXPECT_NE(disabled->palette().color(QPalette::Disabled, QPalette::ButtonText), blue);

    // Changing from light to dark also shows that the blue is taken back and not just left unset.
    appearance.set(paletteOf(QColor(30, 30, 30), Qt::white));
    QCoreApplication::processEvents();
    EXPECT_EQ(summaryLabel->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(enabled->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::white));
}

TEST_F(LayoutSettingsPanelTest, EverySummaryTooLongForThePaneEndsInAnEllipsisAndShowsWholeAsItsToolTip)
{
    newDocument();
    m_window->resize(150, 700);
    QCoreApplication::processEvents();
    // Counts the labels that were really cut, since the loop skips those that fit. Without the
    // check after it, a pane wide enough for every text would pass untested.
    int elided = 0;
    for (int group = 0; group < layoutGroupCount; ++group) {
        // text() keeps the whole summary however narrow the label is; shownText() is what fits on
        // screen.
        controls::SummaryLabel *label = m_panel->summaryLabel(LayoutGroup(group));
        const QString whole = label->text();
        EXPECT_EQ(label->toolTip(), whole) << group;
        if (label->fontMetrics().horizontalAdvance(whole) <= label->contentsRect().width())
            continue;
        ++elided;
        EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("\u2026"))) << label->shownText().toStdString();
    }
    EXPECT_GE(elided, 1);

    // Widening must bring every text back in full, so the shortening has to be worked out anew
    // from the current width.
    m_window->resize(900, 700);
    QCoreApplication::processEvents();
    for (int group = 0; group < layoutGroupCount; ++group) {
        controls::SummaryLabel *label = m_panel->summaryLabel(LayoutGroup(group));
        EXPECT_EQ(label->shownText(), label->text()) << group;
    }
}

TEST_F(LayoutSettingsPanelTest, AnExplanationShowsTheButtonsToolTipAtThePointer)
{
    auto *explain = new QToolButton(m_window.get());
    explain->setToolTip(QStringLiteral("Tokens are replaced by their values on each page."));
    explain->show();
    // The tip appears at the pointer, so the pointer is first moved to the middle of the button.
    QCursor::setPos(explain->mapToGlobal(explain->rect().center()));
    LayoutSettingsPanel::showExplanation(explain);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), explain->toolTip());
    // The tool tip belongs to the whole application and would otherwise still be showing in the
    // next test.
    QToolTip::hideText();
}

// The groups sit in three boxes, the sheet's, the picture frames' and the page texts',
// filled with "#3A3A3C" at 0.4 in the dark appearance and left clear in the light one.
TEST_F(LayoutSettingsPanelTest, TheGroupsSitInBoxesFilledInTheDarkAppearance)
{
    testing::ApplicationPalette appearance;
    // The boxes are found by object name, so renaming one in the panel breaks this test.
    const struct
    {
        const char *box;
        QList<LayoutGroup> groups;
    } boxes[] = {
        {"sheetBackgroundBox",
         {LayoutGroup::PageSize, LayoutGroup::Margins, LayoutGroup::Layout, LayoutGroup::Background}},
        {"imageFramesBackgroundBox",
         {LayoutGroup::PicFormats, LayoutGroup::PicFitting, LayoutGroup::Stroke, LayoutGroup::Shadow}},
        {"textFramesBackgroundBox", {LayoutGroup::Headers, LayoutGroup::Footers, LayoutGroup::Watermark}},
    };
    // Dark comes first, so the light round also shows that the fill goes away again.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor window = dark ? QColor(30, 30, 30) : QColor(236, 236, 236);
        appearance.set(appearance.withWindow(window, dark ? QColor(Qt::white) : QColor(Qt::black)));
        QCoreApplication::processEvents();
        // "#3A3A3C" at 0.4 over the window's colour.
        const auto over = [&window](int box, int background) { return qRound(box * 0.4 + background * 0.6); };
        // For the dark window at 30, red and green give 58 × 0.4 + 30 × 0.6 = 41.2, so 41, and
        // blue gives 60 × 0.4 + 18 = 42. In the light appearance the box has no fill and the
        // window's own colour is expected.
        const QColor fill =
            dark ? QColor(over(0x3A, window.red()), over(0x3A, window.green()), over(0x3C, window.blue())) : window;
        const QImage shot = m_window->grab().toImage();
        for (const auto &expected : boxes) {
            SCOPED_TRACE(expected.box);
            auto *box = m_panel->findChild<QWidget *>(QLatin1String(expected.box));
            ASSERT_NE(box, nullptr);
            // The box's position in window coordinates, the same ones the grabbed image uses.
            const QRect at(box->mapTo(m_window.get(), QPoint(0, 0)), box->size());
            // Two pixels below the middle of the top edge, inside the fill. The corner pixel next
            // to it must keep the window's colour, since the fill does not reach into the corners.
            const QRgb inside = shot.pixel(at.center().x(), at.top() + 2);
            const QRgb corner = shot.pixel(at.topLeft());
            // The small allowances absorb rounding when the translucent fill is blended.
            EXPECT_LE(std::abs(qRed(inside) - fill.red()) + std::abs(qBlue(inside) - fill.blue()), 3)
                << std::hex << inside;
            EXPECT_LE(std::abs(qRed(corner) - window.red()), 2) << std::hex << corner;
            for (LayoutGroup group : expected.groups) {
                const QWidget *button = m_panel->groupButton(group);
                // The whole button must lie within its box, not merely touch it.
                EXPECT_TRUE(at.contains(QRect(button->mapTo(m_window.get(), QPoint(0, 0)), button->size())))
                    << layoutGroupTitle(group).toStdString();
            }
        }
    }
}

} // namespace
} // namespace vellora::settings
