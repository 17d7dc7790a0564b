/*
 * Drives the header, footer and watermark groups of the layout settings panel as a user would, and
 * checks what reaches the document and what the panel shows in return. The fixture builds a real
 * panel in an exposed window, installs the three groups on it and then loads the document into the
 * controls. From there a test clicks, types or writes to the store, and reads back stored keys,
 * summaries and enabled states. Values written behind the controls' back mostly need another load
 * before the controls are checked.
 */
#include "settings/PageTextGroup.h"

#include "controls/HoverButton.h"
#include "controls/TokenField.h"
#include "model/TokenNames.h"
#include "settings/LayoutFieldBox.h"
#include "settings/LayoutSettingsPanel.h"
#include "support/ModelFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
using model::PageTextKind;

// In a stored caption a token is its name with this delimiter on both sides, which tells it apart
// from typed text.
const QString figure = QString(model::tokens::tokenDelimiter);

// Owns the window. The panel becomes its child through the layout, so the raw pointers below are
// valid until TearDown() resets the window.
class PageTextGroupTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A US Letter page of 4 × 3 frames, laid out once.
        ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
        // Created anew for each test, after the document exists, so that the panel is built on a
        // model that already has a page.
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_panel = new LayoutSettingsPanel(model());
        layout->addWidget(m_panel);
        m_fields = new LayoutFields(model(), m_panel);
        // The kind serves as the array index, so the three enum values have to be 0, 1 and 2.
        for (PageTextKind kind : {PageTextKind::Header, PageTextKind::Footer, PageTextKind::Watermark})
            m_groups[int(kind)] = PageTextGroup::install(*m_panel, model(), *m_fields, kind);
        // Records the requested font name instead of showing a font panel, which lets a test check
        // what the button asked for.
        m_panel->setFontPanelOpener([this](const QString &name) { m_fontPanelShown << name; });
        m_window->resize(360, 700);
        m_window->show();
        // Keyboard focus and popovers need a window that is really on screen, so nothing goes on
        // before it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Comes after the groups are installed, since a load can fill in only controls that are
        // already there.
        m_panel->loadDocumentControlsForAppDocument();
    }
    void TearDown() override
    {
        // The widgets work on the fixture's model, so they go before the base class takes it down.
        m_window.reset();
        QLocale::setDefault(QLocale::c());
        ModelTest::TearDown();
    }

    PageTextGroup *group(PageTextKind kind) const { return m_groups[int(kind)]; }
    QString summary(LayoutGroup which) const { return m_panel->summaryLabel(which)->text(); }

    std::unique_ptr<QWidget> m_window;
    LayoutSettingsPanel *m_panel = nullptr;
    LayoutFields *m_fields = nullptr;
    std::array<PageTextGroup *, 3> m_groups{};
    QStringList m_fontPanelShown;
};

// Switching a group on and off again must be a round trip: the popover, the button, the summary
// and the frame height all return to where they began.
TEST_F(PageTextGroupTest, TheSwitchOpensThePopoverAndOnlyTheBandsShrinkTheFrames)
{
    struct Case
    {
        PageTextKind kind;
        LayoutGroup which;
        // Whether the group takes room away from the picture frames. A header or footer band does,
        // while a watermark lies on the page without moving anything.
        bool shrinks;
    };
    const Case cases[] = {
        {PageTextKind::Header, LayoutGroup::Headers, true},
        {PageTextKind::Footer, LayoutGroup::Footers, true},
        {PageTextKind::Watermark, LayoutGroup::Watermark, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        const float height = globals().get(doc::pictureFrameHeight);
        const float band = globals().get(pageTextKeys(c.kind).height);
        // With a band of zero height the bounds checked below could not both hold, so the test
        // stops here.
        ASSERT_GT(band, 0);
        EXPECT_EQ(summary(c.which), QStringLiteral("Off"));
        EXPECT_FALSE(m_panel->groupButton(c.which)->isEnabled());

        group(c.kind)->groupSwitch()->click();
        EXPECT_TRUE(globals().get(pageTextKeys(c.kind).on));
        EXPECT_TRUE(m_panel->isPopoverOpen(c.which));
        EXPECT_TRUE(m_panel->groupButton(c.which)->isEnabled());
        EXPECT_EQ(summary(c.which), QStringLiteral("<no text>"));
        if (c.shrinks) {
            EXPECT_LT(globals().get(doc::pictureFrameHeight), height);
            // The frame gets smaller, but by less than the whole band, because the rows of the
            // page share the loss.
            EXPECT_GT(globals().get(doc::pictureFrameHeight), height - band);
        } else {
            EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameHeight), height);
        }

        // Also leaves the kind switched off, so the next one starts from a page without bands.
        group(c.kind)->groupSwitch()->click();
        EXPECT_FALSE(m_panel->isPopoverOpen(c.which));
        EXPECT_FALSE(m_panel->groupButton(c.which)->isEnabled());
        EXPECT_EQ(summary(c.which), QStringLiteral("Off"));
        EXPECT_FLOAT_EQ(globals().get(doc::pictureFrameHeight), height);
    }
}

// Follows one caption from the keyboard to the store, through the composed text and into the
// summary, and finally back from the store into the field.
TEST_F(PageTextGroupTest, TypedTextAndAChosenTokenComposeTheHeader)
{
    group(PageTextKind::Header)->groupSwitch()->click();
    controls::TokenField *field = group(PageTextKind::Header)->tokenField();
    field->setFocus();
    // The focus arrives through the event loop, so the test waits for it before typing.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("Page "));
    // Stored while typing, without a separate commit. The trailing blank is kept, since the token
    // that follows relies on it.
    EXPECT_EQ(globals().get(doc::headersCaption), QVariantList{QStringLiteral("Page ")});
    EXPECT_EQ(summary(LayoutGroup::Headers), QStringLiteral("Page "));

    // The menu's items stand at the table's indexes: 2 is "Page Number".
    auto *menuButton = m_window->findChild<QToolButton *>(QStringLiteral("headersTokenPopUp"));
    ASSERT_NE(menuButton, nullptr);
    menuButton->menu()->actions().at(2)->trigger();
    EXPECT_EQ(globals().get(doc::headersCaption),
              (QVariantList{QStringLiteral("Page "), figure + QStringLiteral("Page Number") + figure}));
    EXPECT_EQ(document().composeHAndFCaption(1, true), QStringLiteral("Page 1"));
    EXPECT_EQ(summary(LayoutGroup::Headers), QStringLiteral("Page 1"));

    // The page-number format composes at once; the footer keeps its own template.
    auto *pageFormat = m_window->findChild<QComboBox *>(QStringLiteral("headersPageFormatPopUp"));
    ASSERT_NE(pageFormat, nullptr);
    pageFormat->setCurrentIndex(4);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it to run the group's handler.
    Q_EMIT pageFormat->activated(4);
    EXPECT_EQ(globals().get(doc::headersPageFormat), 4);
    // Format 4 writes the page number as an upper-case Roman numeral, so page 1 reads I.
    EXPECT_EQ(summary(LayoutGroup::Headers), QStringLiteral("Page I"));
    EXPECT_TRUE(globals().get(doc::footersCaption).isEmpty());

    // A document load shows the stored template again.
    globals().set(doc::headersCaption, QVariantList{QStringLiteral("Contact sheet")});
    m_panel->loadDocumentControlsForAppDocument();
    EXPECT_EQ(field->storedTemplate(), QStringList{QStringLiteral("Contact sheet")});
}

TEST_F(PageTextGroupTest, DateFormatItemsShowTheClocksMomentInTheLocalesStyles)
{
    // A fixed locale and a fixed moment make the titles reproducible. The single-digit day and
    // month show which styles pad: 5. März but 05.03.2024.
    const model::PageTextEnvironment fixed{QLocale(QLocale::German, QLocale::Germany),
                                           [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }};
    // The order matters as well as the wording, because the stored format is an index into this
    // list: 7 is the year.
    const QStringList expected{
        QStringLiteral("Full date (Dienstag, 5. März 2024)"),
        QStringLiteral("Long date (5. März 2024)"),
        QStringLiteral("Medium date (05.03.2024)"),
        QStringLiteral("Short date (05.03.24)"),
        QStringLiteral("Short time (14:07)"),
        QStringLiteral("Medium time (14:07:09)"),
        QStringLiteral("Medium date + short time (05.03.2024, 14:07)"),
        QStringLiteral("Year (2024)"),
    };
    EXPECT_EQ(dateFormatTitles(fixed), expected);

    // A document load retitles the items before it selects the stored one.
    globals().set(doc::footersDateFormat, 7);
    // The new environment shows in the items after the load below, not through this call alone.
    group(PageTextKind::Footer)->setDateEnvironment(fixed);
    m_panel->loadDocumentControlsForAppDocument();
    QComboBox *popUp = group(PageTextKind::Footer)->dateFormatPopUp();
    // Stops on a wrong count, as the item texts and the selected index mean nothing then.
    ASSERT_EQ(popUp->count(), 8);
    EXPECT_EQ(popUp->itemText(0), expected[0]);
    EXPECT_EQ(popUp->currentIndex(), 7);
}

// A size of 1 is the lower limit for typing and stepping alike.
TEST_F(PageTextGroupTest, TheFontSizeNeverReachesZero)
{
    auto *size = m_window->findChild<LayoutFieldBox *>(QStringLiteral("watermarkSizeTextField"));
    ASSERT_NE(size, nullptr);
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("0"));
    // Hands the typed text over at once, so the store can be read on the next line.
    size->commitPending();
    EXPECT_FLOAT_EQ(globals().get(doc::watermarkFontSize), 1.0f);

    globals().set(doc::watermarkFontSize, 1.5f);
    // Two steps down from 1.5 would pass the limit, but the value stops at 1.0.
    size->stepBy(-1);
    size->stepBy(-1);
    EXPECT_FLOAT_EQ(globals().get(doc::watermarkFontSize), 1.0f);
    // The box has to show the limited value too, not the one that was asked for.
    EXPECT_EQ(size->lineEdit()->text(), m_fields->text(LayoutField::WatermarkSize));
}

// The height belongs to a watermark placed on the page, so its field and label are enabled for
// segment 0 and disabled for segment 1.
TEST_F(PageTextGroupTest, AWatermarkInEachFrameHasNoBandHeight)
{
    PageTextGroup *watermark = group(PageTextKind::Watermark);
    watermark->groupSwitch()->click();
    EXPECT_TRUE(watermark->heightField()->isEnabled());
    watermark->watermarkPlacementSegmentedControlAction(1);
    EXPECT_EQ(globals().get(doc::watermarkPlacement), model::WatermarkPlacement::InEachFrame);
    EXPECT_FALSE(watermark->heightField()->isEnabled());
    EXPECT_FALSE(watermark->heightLabel()->isEnabled());
    watermark->watermarkPlacementSegmentedControlAction(0);
    EXPECT_TRUE(watermark->heightField()->isEnabled());
    EXPECT_TRUE(watermark->heightLabel()->isEnabled());

    // Also right after a load; any stored value but 0 is the second segment.
    globals().getDocumentValue().insert(model::keys::document::watermarkPlacement, 2);
    globals().getDocumentValue().insert(model::keys::document::watermarkType, 5);
    m_panel->loadDocumentControlsForAppDocument();
    EXPECT_FALSE(watermark->heightField()->isEnabled());
    EXPECT_FALSE(watermark->heightLabel()->isEnabled());
    auto *typeSecond = m_window->findChild<QToolButton *>(QStringLiteral("watermarkTypeSegmentedControl1"));
    auto *placementSecond = m_window->findChild<QToolButton *>(QStringLiteral("watermarkPlacementSegmentedControl1"));
    ASSERT_TRUE(typeSecond && placementSecond);
    EXPECT_TRUE(typeSecond->isChecked());
    EXPECT_TRUE(placementSecond->isChecked());
    // The load stores nothing of its own.
    EXPECT_EQ(globals().getDocumentValue().value(model::keys::document::watermarkPlacement), 2);
}

// The label shows a readable name, while the font panel is handed the name exactly as stored.
TEST_F(PageTextGroupTest, TheFontButtonShowsTheStoredFontAndTheNameFollowsTheStore)
{
    globals().set(doc::footersFont, QStringLiteral("DejaVuSerif-BoldItalic"));
    QLabel *name = group(PageTextKind::Footer)->fontNameField();
    // Changes as soon as the store does, without a load in between.
    EXPECT_EQ(name->text(), QStringLiteral("DejaVu Serif Bold Italic"));
    auto *button = m_window->findChild<QToolButton *>(QStringLiteral("footersFontButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(m_fontPanelShown, QStringList{QStringLiteral("DejaVuSerif-BoldItalic")});

    // An empty name falls back to Helvetica, and a name that finds no readable form is shown
    // unchanged, so the label is not left blank.
    const std::pair<const char *, const char *> names[] = {
        {"", "Helvetica"},
        {"Helvetica", "Helvetica"},
        {"NoSuchFont-Bold", "NoSuchFont-Bold"},
        {"DejaVuSans", "DejaVu Sans"},
        {"Helvetica-Bold", "Helvetica-Bold"},
    };
    for (const auto &[stored, shown] : names)
        EXPECT_EQ(fontDisplayName(QLatin1String(stored)), QLatin1String(shown)) << stored;
}

// The position of a segment or menu item is the stored value: the third segment, index 2, gives
// Right in one control and Bottom in the other.
TEST_F(PageTextGroupTest, JustificationAndFormatsStoreTheirIndexes)
{
    PageTextGroup *header = group(PageTextKind::Header);
    auto *right = m_window->findChild<QToolButton *>(QStringLiteral("headersJustSegmentedControl2"));
    auto *bottom = m_window->findChild<QToolButton *>(QStringLiteral("headersVertJustSegmentedControl2"));
    ASSERT_TRUE(right && bottom);
    right->click();
    bottom->click();
    EXPECT_EQ(globals().get(doc::headersJustification), model::TextJustification::Right);
    EXPECT_EQ(globals().get(doc::headersVertJustification), model::VerticalJustification::Bottom);
    header->dateFormatPopUpAction(6);
    EXPECT_EQ(globals().get(doc::headersDateFormat), 6);
    // The footer's controls show its own stored values.
    auto *footerRight = m_window->findChild<QToolButton *>(QStringLiteral("footersJustSegmentedControl1"));
    ASSERT_NE(footerRight, nullptr);
    // Segment 1 is still the checked one, so the click on the header's right segment did not reach
    // the footer.
    EXPECT_TRUE(footerRight->isChecked());
}

} // namespace
} // namespace vellora::settings
