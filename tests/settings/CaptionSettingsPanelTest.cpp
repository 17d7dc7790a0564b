/*
 * Exercises the caption settings panel in a shown window, together with the free functions that
 * compute its slider range and summary lines. User actions go in through clicks, keystrokes,
 * slider actions and menu items, and the results are read back from the global caption and
 * document settings, from the panel's widgets and from the composed page array. Other cases store
 * a setting directly, or call loadCaptionsControlsForAppDocument(), to check that the panel
 * follows the model. The last cases cover how popovers open, detach when dragged and close again.
 */
#include "settings/CaptionSettingsPanel.h"

#include "controls/HoverButton.h"
#include "controls/NumericField.h"
#include "controls/Popover.h"
#include "controls/TokenField.h"
#include "model/Captions.h"
#include "model/FileListEntry.h"
#include "model/PageModel.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "settings/CaptionTemplateGroup.h"
#include "settings/LayoutFields.h"
#include "support/FakeUserInteraction.h"
#include "support/ModelFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
namespace cap = model::schema::captions;
using Beep = testing::FakeUserInteraction::Kind;

class CaptionSettingsPanelTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The document is created before the panel, so the panel finds current settings when it is
        // built.
        ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_fields = new LayoutFields(model(), m_window.get());
        m_panel = new CaptionSettingsPanel(model());
        // Adding the panel to the layout makes it a child of the window, which then owns it.
        layout->addWidget(m_panel);
        m_window->resize(360, 500);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        // Destroys the panel along with the window while the model they use still exists; m_panel
        // and m_fields dangle from here on.
        m_window.reset();
        ModelTest::TearDown();
    }

    // Pictures that need not exist, flowed into the pages with their captions composed
    // from the live template.
    void flowPictures(int count)
    {
        // Set before the flow below, since the captions are composed while the pages are filled.
        output().setCaptionComposer(model::composeCaptionForPicture);
        QVariantList list;
        for (int i = 1; i <= count; ++i) {
            QVariantMap entry = model::fileListEntry::createWith(QStringLiteral("/pictures/IMG_%1.jpg").arg(i), {});
            entry.insert(model::keys::fileList::rowSelected, false);
            list.append(entry);
        }
        globals().setFolderFileListValue(list);
        // The count is stored apart from the list itself, so the two have to be kept in step by
        // hand.
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, count);
        globals().pageModelFlags().startupFinished = true;
        globals().pageModelFlags().autoAddPagesRequested = true;
        // Fills the page array that captionsOfPage() reads. The list, its count and both flags
        // must be in place by now.
        output().updatePageInfoArray();
    }
    // Collects captions row by row, left to right. Cells without a picture path are skipped, so
    // the length of the result is the number of pictures on the page. A page index past the end
    // yields an empty list.
    QStringList captionsOfPage(int page)
    {
        QStringList texts;
        const QVariantMap info = output().inMemoryPageArray().value(page).toMap();
        for (int r = 0; r < output().rowCount(); ++r)
            for (int c = 0; c < output().columnCount(); ++c) {
                const QVariantMap item = info.value(model::pageItemKey(r, c)).toMap();
                if (!item.value(model::keys::pageItem::pictureFilePath).toString().isEmpty())
                    texts << item.value(model::keys::pageItem::captionText).toString();
            }
        return texts;
    }
    QStringList storedTemplate()
    {
        return model::tokens::templateElements(
            globals().getCaptionsValue().value(model::keys::captions::formattedCaption));
    }

    std::unique_ptr<QWidget> m_window;
    LayoutFields *m_fields = nullptr;
    CaptionSettingsPanel *m_panel = nullptr;
};

TEST_F(CaptionSettingsPanelTest, CaptionsOffDisablesTheCaptionControlsKeepsTheirValuesAndRefitsTheFrames)
{
    // Differs from the default of 45, so a height that was reset and not kept would show up at the
    // end.
    globals().set(cap::textFrameHeight, 60.0f);
    m_panel->loadCaptionsControlsForAppDocument();
    // Taken while captions are still on, as the baseline for the taller frame expected once they
    // are off.
    const float frameHeight = globals().get(doc::pictureFrameHeight);

    m_panel->addCaptionsButton()->click();
    EXPECT_FALSE(globals().get(cap::addCaptions));
    EXPECT_FALSE(m_panel->captionsAreOffMessage()->isHidden());
    EXPECT_FALSE(m_panel->groupButton(CaptionGroup::Type)->isEnabled());
    EXPECT_FALSE(m_panel->groupButton(CaptionGroup::TextFormats)->isEnabled());
    for (QWidget *control : m_panel->captionControls())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // The Elastic layout gives the room of the caption band back to the pictures.
    EXPECT_GT(globals().get(doc::pictureFrameHeight), frameHeight);
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameHeight), 60.0f);

    m_panel->addCaptionsButton()->click();
    EXPECT_TRUE(globals().get(cap::addCaptions));
    EXPECT_TRUE(m_panel->captionsAreOffMessage()->isHidden());
    EXPECT_TRUE(m_panel->groupButton(CaptionGroup::Type)->isEnabled());
    for (QWidget *control : m_panel->captionControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // The field shows the kept height again without the test having stored anything in between.
    EXPECT_DOUBLE_EQ(m_panel->textFrameHeightField()->value(), 60.0);
}

// Without overlap the maximum is one row's share of the page less frame and offset. With the
// defaults that is (792 - 72) / 4 - 120 - 3 = 57. Header and footer bands together take 60 from
// the page, which gives 42. Six rows would give 120 - 123 = -3, which is raised to 5. Zero rows
// count as one, giving 597.
TEST(CaptionHeightSliderRange, FollowsPositioningBandsGridAndNeverEndsBelowItsMinimum)
{
    // Letter page 792 high, margins 36, frame 120, offset 3 by default.
    struct Case
    {
        const char *name;
        std::function<void(QVariantMap &, QVariantMap &)> change;
        double maximum;
    };
    const Case cases[] = {
        {"over the picture: the frame height",
         [](QVariantMap &, QVariantMap &c) { c.insert(QStringLiteral("positioning"), 1); }, 120},
        {"below: a row less frame and offset", [](QVariantMap &, QVariantMap &) {}, (792.0 - 72) / 4 - 120 - 3},
        {"header and footer bands shrink it",
         [](QVariantMap &d, QVariantMap &) {
             d.insert(QStringLiteral("headersOn"), true);
             d.insert(QStringLiteral("footersOn"), true);
         },
         (792.0 - 72 - 60) / 4 - 120 - 3},
        {"a maximum below 5 is 5", [](QVariantMap &d, QVariantMap &) { d.insert(QStringLiteral("rowCount"), 6); }, 5},
        {"no rows reads as one", [](QVariantMap &d, QVariantMap &) { d.insert(QStringLiteral("rowCount"), 0); },
         792.0 - 72 - 120 - 3},
    };
    for (const Case &c : cases) {
        // Each case starts from fresh default maps, so the changes of one case do not carry over
        // into the next.
        QVariantMap document = model::schema::defaultMap(model::schema::Area::Document);
        QVariantMap captions = model::schema::defaultMap(model::schema::Area::Captions);
        c.change(document, captions);
        const auto [minimum, maximum] = captionHeightSliderRange(document, captions);
        EXPECT_DOUBLE_EQ(minimum, 5) << c.name;
        EXPECT_NEAR(maximum, c.maximum, 1e-4) << c.name;
    }
}

TEST_F(CaptionSettingsPanelTest, ACollapsedSliderShowsAndStoresItsMinimum)
{
    globals().set(doc::rowCount, 6); // a row leaves less than 5 points for the caption
    QSlider *slider = m_panel->textFrameHeightSlider();
    // With six rows the computed maximum is below 5 and is raised to the minimum, so the range
    // holds a single value.
    EXPECT_EQ(slider->minimum(), slider->maximum());
    EXPECT_EQ(slider->value(), slider->minimum());
    // Only the user's moves store.
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameHeight), 45.0f);
    // The slider cannot move within a range of one value, so its value does not change here.
    // Storing must therefore hang on the user's action; code that waits for valueChanged() would
    // leave 45 in place.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameHeight), 5.0f);
    EXPECT_DOUBLE_EQ(m_panel->textFrameHeightField()->value(), 5.0);
}

TEST_F(CaptionSettingsPanelTest, ADraggedHeightIsStoredAndShownInTheDisplayUnit)
{
    globals().set(model::schema::preferences::unitsType, model::UnitsType::Centimetres);
    QSlider *slider = m_panel->textFrameHeightSlider();
    slider->setSliderPosition(300); // as a drag does; the slider counts tenths of a point
    // Storage stays in points whatever the display unit: 300 tenths are 30 points. Only the field
    // converts, to about 1.06 cm.
    EXPECT_FLOAT_EQ(globals().get(cap::textFrameHeight), 30.0f);
    EXPECT_NEAR(m_panel->textFrameHeightField()->value(), 30 * 0.0352777778, 0.01);
}

TEST_F(CaptionSettingsPanelTest, AnEmptiedStyleNameBeepsAndComesBack)
{
    struct Case
    {
        QLineEdit *field;
        const QString *key;
        QString defaultName;
    };
    const Case cases[] = {
        {m_panel->charStyleTextField(), &model::keys::captions::charStyleName, QStringLiteral("VL Character Style")},
        {m_panel->paraStyleTextField(), &model::keys::captions::paraStyleName, QStringLiteral("VL Paragraph Style")},
    };
    for (const Case &c : cases) {
        c.field->setFocus();
        c.field->selectAll();
        // Typing over the selection stores at every keystroke; nothing here commits the field or
        // moves the focus away.
        QTest::keyClicks(c.field, QStringLiteral("Mine"));
        EXPECT_EQ(captions().getGlobal(*c.key).toString(), QStringLiteral("Mine"));
        // The count runs on through both cases, so each one compares against its own starting
        // value.
        const int beeps = user().count(Beep::Beep);
        c.field->selectAll();
        // With the whole text selected, one Backspace empties the field in a single edit, hence
        // exactly one beep. The default name then returns both to the field and to the stored
        // setting.
        QTest::keyClick(c.field, Qt::Key_Backspace);
        EXPECT_EQ(user().count(Beep::Beep), beeps + 1);
        EXPECT_EQ(c.field->text(), c.defaultName);
        EXPECT_EQ(captions().getGlobal(*c.key).toString(), c.defaultName);
    }
}

// A menu item finds its token by its position, so menus and name tables must stay aligned index
// for index. Positions that insert nothing hold the filler entry in the table. Adding or removing
// an item in one place only would shift the tokens after it.
TEST_F(CaptionSettingsPanelTest, EachTokenMenuInsertsTheTokenOfItsItemIndex)
{
    namespace tokens = model::tokens;
    const QList<QToolButton *> menus = m_panel->templateGroup()->tokenMenuButtons();
    ASSERT_EQ(menus.size(), 4);
    // Listed in the same order as the menu buttons, so that one index selects both a menu and its
    // table.
    const QStringList *tables[] = {&tokens::captionFileTokenNames(), &tokens::captionImageTokenNames(),
                                   &tokens::captionPageTokenNames(), &tokens::captionCharacterTokenNames()};
    struct Case
    {
        int menu;
        int index;
        QString name; // empty: the item inserts nothing
    };
    const Case cases[] = {
        {0, 6, QStringLiteral("File name")},
        {0, 10, QStringLiteral("Volume")},
        {1, 1, QStringLiteral("Aperture")},
        {1, 25, QStringLiteral("State/Prov.")},
        {2, 2, QStringLiteral("Page #")},
        {3, 9, QStringLiteral("Return ¶")},
        {3, 14, QStringLiteral("</i>")},
        {3, 5, QString()},
        {3, 8, QString()},
    };
    for (const Case &c : cases) {
        // Checks the expectation against the table first, so a changed table is reported here and
        // not as a wrong insertion.
        ASSERT_EQ(tables[c.menu]->value(c.index), c.name.isEmpty() ? tokens::filler : c.name);
        // Read anew for each case because the template keeps growing: every token inserted by an
        // earlier case is still in it.
        const QStringList before = storedTemplate();
        const QList<QAction *> items = menus[c.menu]->menu()->actions();
        ASSERT_GT(items.size(), c.index);
        items[c.index]->trigger();
        // A token is expected at the end of the template; for a filler item the template must stay
        // exactly as it was.
        QStringList expected = before;
        if (!c.name.isEmpty())
            expected << tokens::tokenElement(c.name);
        EXPECT_EQ(storedTemplate(), expected) << c.menu << ' ' << c.index;
    }
}

TEST_F(CaptionSettingsPanelTest, AKeystrokeRecomposesTheCaptionsOfTheShownPage)
{
    flowPictures(6);
    // The loops over the captions would pass without checking anything if the page were empty.
    ASSERT_FALSE(captionsOfPage(0).isEmpty());
    for (const QString &caption : captionsOfPage(0))
        EXPECT_FALSE(caption.contains(QLatin1Char('Q')));
    controls::TokenField *field = m_panel->templateGroup()->tokenField();
    // The token field sits in this popover, which has to be open before the field can take the
    // focus and receive keys.
    m_panel->togglePopover(CaptionGroup::Type);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Q"));
    EXPECT_EQ(storedTemplate().last(), QStringLiteral("Q"));
    const QStringList captions = captionsOfPage(0);
    // All six pictures fit on the first page, so one keystroke must have reached every caption.
    ASSERT_EQ(captions.size(), 6);
    for (const QString &caption : captions)
        EXPECT_TRUE(caption.endsWith(QLatin1Char('Q'))) << caption.toStdString();
    EXPECT_FALSE(globals().pageModelFlags().fileListChanged); // the refresh flowed them
    // The typed letter is plain text and adds nothing to the count: the default template's three
    // tokens remain three.
    EXPECT_EQ(m_panel->summaryLabel(CaptionGroup::Type)->text(), QStringLiteral("3 tokens"));
}

// Both summaries are plain functions of the stored values, so no panel or document is needed here.
TEST(CaptionSummaries, CountTokensAndSpellTheTextFormats)
{
    namespace tokens = model::tokens;
    const QString name = tokens::tokenElement(QStringLiteral("File name"));
    struct Case
    {
        QVariantList stored;
        QString summary;
    };
    // Only tokens count, and literal text does not. An element that merely ends in the U+2007
    // space is still text, so the third case counts one token. The last case takes the default
    // template.
    const Case cases[] = {
        {{}, QStringLiteral("No tokens")},
        {{QStringLiteral("Shot on ")}, QStringLiteral("No tokens")},
        {{QStringLiteral("only at its end\u2007"), name}, QStringLiteral("1 token")},
        {model::schema::defaultMap(model::schema::Area::Captions)
             .value(model::keys::captions::formattedCaption)
             .toList(),
         QStringLiteral("3 tokens")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(captionTypeSummary(c.stored), c.summary);

    const QLocale english(QLocale::English);
    // The size always has one decimal, written the locale's way: 10 becomes "10.0" in English and
    // 12 becomes "12,0" in German. Justification 1 reads "center" and 3 "justify", while an
    // unknown value such as 9 drops that part along with its comma.
    EXPECT_EQ(textFormatsSummary(10, QStringLiteral("Helvetica"), 1, english),
              QStringLiteral("10.0pt, Helvetica, center"));
    EXPECT_EQ(textFormatsSummary(7.5, QStringLiteral("Times"), 3, english), QStringLiteral("7.5pt, Times, justify"));
    EXPECT_EQ(textFormatsSummary(12, QStringLiteral("Times"), 9, QLocale(QLocale::German)),
              QStringLiteral("12,0pt, Times"));
}

TEST_F(CaptionSettingsPanelTest, AFontThisMachineLacksBecomesHelveticaOnLoad)
{
    // An unknown face name and an empty one are treated alike. The replacement is also written
    // back to the setting, not just shown.
    for (const QString &name : {QStringLiteral("NoSuchFace-Regular"), QString()}) {
        globals().set(cap::textFont, name);
        m_panel->loadCaptionsControlsForAppDocument();
        EXPECT_EQ(globals().get(cap::textFont), QStringLiteral("Helvetica"));
        EXPECT_EQ(m_panel->fontNameTextField()->text(), QStringLiteral("Helvetica"));
    }
    // The counterpart: an installed font keeps its stored name. This needs DejaVu Serif Bold on
    // the machine that runs the test. The summary shows the readable family name, not the stored
    // face name.
    globals().set(cap::textFont, QStringLiteral("DejaVuSerif-Bold"));
    m_panel->loadCaptionsControlsForAppDocument();
    EXPECT_EQ(globals().get(cap::textFont), QStringLiteral("DejaVuSerif-Bold"));
    EXPECT_TRUE(m_panel->summaryLabel(CaptionGroup::TextFormats)->text().contains(QStringLiteral("DejaVu Serif")));
}

TEST_F(CaptionSettingsPanelTest, TheTextFormatsSummaryFollowsSizeAndJustification)
{
    m_panel->fontSizeField()->lineEdit()->selectAll();
    QTest::keyClicks(m_panel->fontSizeField()->lineEdit(), QStringLiteral("0"));
    // Makes the field take the typed text at once. The 0 is raised to 1 before it is stored.
    m_panel->fontSizeField()->commitPending();
    EXPECT_FLOAT_EQ(globals().get(cap::textFontSize), 1.0f); // never 0
    // Stored directly and not through a control, so the summary has to follow the model itself.
    globals().set(cap::textJustification, model::TextJustification::Right);
    EXPECT_TRUE(m_panel->summaryLabel(CaptionGroup::TextFormats)->text().endsWith(QStringLiteral(", right")));
    EXPECT_TRUE(m_panel->summaryLabel(CaptionGroup::TextFormats)->text().startsWith(QStringLiteral("1")));
}

TEST_F(CaptionSettingsPanelTest, ASummaryTooLongForThePanelEndsInAnEllipsisAndShowsWholeAsItsToolTip)
{
    controls::SummaryLabel *summary = m_panel->summaryLabel(CaptionGroup::TextFormats);
    const QString whole = summary->text();
    ASSERT_TRUE(whole.endsWith(QStringLiteral(", center"))) << whole.toStdString();

    // Narrower than the line: what shows ends in "…"; the tool tip is the whole line.
    const int needed = summary->fontMetrics().horizontalAdvance(whole);
    // Narrows the window in steps of 10 until the label is clearly too short for its text yet
    // still wider than 40. The sizes depend on the fonts and style in use, so the fitting width is
    // searched for. Processing events lets the layout apply each new size before it is measured.
    for (int width = 900; width > 100 && !(summary->width() < needed - 10 && summary->width() > 40); width -= 10) {
        m_window->resize(width, 500);
        QCoreApplication::processEvents();
    }
    // The loop may also end by running out of widths, so both conditions are checked again here.
    ASSERT_LT(summary->width(), needed - 10);
    ASSERT_GT(summary->width(), 40);
    const QString shown = summary->shownText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    // Without the final ellipsis the rest must be the beginning of the full line: text is cut at
    // the end, not in the middle.
    EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(summary->toolTip(), whole);

    // Wide enough: the whole line.
    m_window->resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(summary->shownText(), whole);
    EXPECT_EQ(summary->toolTip(), whole);
}

TEST_F(CaptionSettingsPanelTest, ADraggedPopoverFloatsWithoutItsDecorationsUntilItCloses)
{
    m_panel->togglePopover(CaptionGroup::TextFormats);
    controls::Popover *popover = m_panel->popover(CaptionGroup::TextFormats);
    ASSERT_TRUE(popover->isShown());
    auto *close = popover->findChild<QToolButton *>(QStringLiteral("popoverCloseButton"));
    auto *move = popover->findChild<QLabel *>(QStringLiteral("popoverMoveIcon"));
    ASSERT_TRUE(close && move);
    EXPECT_TRUE(close->isVisible());

    // A drag of 4 points leaves it where it is; one beyond detaches it.
    const QPoint start(3, 3);
    QTest::mousePress(popover, Qt::LeftButton, {}, start);
    QTest::mouseMove(popover, start + QPoint(4, 0));
    EXPECT_FALSE(popover->isDetached());
    // This point lies 5 from the press in a straight line (4 across, 3 down), just past the 4 that
    // left the popover in place.
    QTest::mouseMove(popover, start + QPoint(4, 3));
    QTest::mouseRelease(popover, Qt::LeftButton, {}, start + QPoint(4, 3));
    ASSERT_TRUE(popover->isDetached());
    EXPECT_TRUE(popover->isShown());
    // Once detached it is an ordinary framed window, so its own close button and move icon are
    // hidden.
    EXPECT_FALSE(popover->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(close->isHidden());
    EXPECT_TRUE(move->isHidden());

    // A press in the main window leaves a floating popover open; its button closes it.
    QTest::mouseClick(m_panel->addCaptionsButton(), Qt::LeftButton);
    QTest::mouseClick(m_panel->addCaptionsButton(), Qt::LeftButton);
    EXPECT_TRUE(popover->isShown());
    m_panel->togglePopover(CaptionGroup::TextFormats);
    EXPECT_FALSE(popover->isShown());
    // Closing also undoes the detachment, so the next opening starts attached, frameless and with
    // its decorations back.
    EXPECT_FALSE(popover->isDetached());
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::FramelessWindowHint));

    m_panel->togglePopover(CaptionGroup::TextFormats);
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(move->isVisible());
    // The size popover, which has neither decoration, is dragged off all the same.
    m_panel->togglePopover(CaptionGroup::Size);
    controls::Popover *size = m_panel->popover(CaptionGroup::Size);
    // findChild() returns null when there is no such child, which reads as false here.
    EXPECT_FALSE(size->findChild<QToolButton *>(QStringLiteral("popoverCloseButton")));
    EXPECT_FALSE(size->findChild<QLabel *>(QStringLiteral("popoverMoveIcon")));
    QTest::mousePress(size, Qt::LeftButton, {}, start);
    QTest::mouseMove(size, start + QPoint(20, 20));
    QTest::mouseRelease(size, Qt::LeftButton, {}, start + QPoint(20, 20));
    EXPECT_TRUE(size->isDetached());
    // The title matters once the popover is detached and has a window frame.
    EXPECT_EQ(size->windowTitle(), QStringLiteral("Size & Positioning"));
    m_panel->togglePopover(CaptionGroup::Size);
    EXPECT_FALSE(size->isShown());
    EXPECT_FALSE(size->isDetached());
}

} // namespace
} // namespace vellora::settings
