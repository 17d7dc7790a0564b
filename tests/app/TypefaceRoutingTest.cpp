// The one typeface panel hands each choice to the fonts of exactly the popovers open at
// that moment: the header, footer and watermark popovers, or the caption text formats
// popover, and goes away when they close.
#include "app/CompositionRoot.h"
#include "app/MainWindow.h"
#include "app/TypefacePanel.h"
#include "controls/HoverButton.h"
#include "controls/Popover.h"
#include "settings/CaptionSettingsPanel.h"
#include "settings/LayoutSettingsPanel.h"
#include "settings/PageTextGroup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vellora::app {
namespace {

namespace doc = model::schema::document;
namespace cap = model::schema::captions;
using settings::CaptionGroup;
using settings::LayoutGroup;

// Looks among the application's top-level windows, since the typeface panel is found there and not
// inside the main window. A panel that exists but is hidden counts as absent, so a null result is
// what the tests take as proof that the panel was put away.
TypefacePanel *shownTypefacePanel()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *panel = qobject_cast<TypefacePanel *>(top); panel && panel->isVisible())
            return panel;
    return nullptr;
}

// Each case opens the typeface panel from the headers popover, brings the three popovers into the
// wanted state, makes one choice and checks every font. All cases share one composition root, so
// each has to leave its popovers closed for the next.
TEST(PageTextFonts, AChoiceReachesTheFontsOfTheOpenPopoversOnly)
{
    // The choice is made by exact family name. Without that family in the list there would be no
    // item to select, so the test is skipped rather than failed.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif")))
        GTEST_SKIP() << "DejaVu Serif is not installed";
    QTemporaryDir dir;
    // The directory is declared before the root, so it is removed only after the root, which was
    // given a defaults path inside it, has been destroyed.
    CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))));
    model::Globals &globals = root.model().globals();
    ASSERT_TRUE(root.model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    root.mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root.mainWindow()));
    settings::LayoutSettingsPanel &panel = root.layoutSettings();
    // With headers, footers and watermark all switched on, the open popovers are the only thing
    // that differs between the groups.
    for (const auto *on : {&doc::headersOn, &doc::footersOn, &doc::watermarkOn})
        globals.set(*on, true);

    struct Case
    {
        const char *name;
        // Which popovers are open when the choice is made. In the "none" case the choice is made
        // through the pointer kept from before the last popover closed, and it must change no
        // font.
        bool headers, footers, watermark;
    };
    const Case cases[] = {
        {"none", false, false, false},
        {"headers", true, false, false},
        {"headers and watermark", true, false, true},
        {"footers and watermark", false, true, true},
    };
    // The groups, the keys and the open array below run in parallel: index 0 is the header, 1 the
    // footer and 2 the watermark.
    const LayoutGroup groups[] = {LayoutGroup::Headers, LayoutGroup::Footers, LayoutGroup::Watermark};
    const settings::PageTextKeys *keys[] = {&settings::pageTextKeys(model::PageTextKind::Header),
                                            &settings::pageTextKeys(model::PageTextKind::Footer),
                                            &settings::pageTextKeys(model::PageTextKind::Watermark)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets every font to a family the choice never picks, so a stored value other than
        // Helvetica can only come from this case's choice.
        for (const auto *key : keys)
            globals.set(key->font, QStringLiteral("Helvetica"));
        // The panel comes up from the headers popover's font button.
        panel.togglePopover(LayoutGroup::Headers);
        panel.groupContent(LayoutGroup::Headers)
            ->findChild<QToolButton *>(QStringLiteral("headersFontButton"))
            ->click();
        TypefacePanel *typefaces = shownTypefacePanel();
        ASSERT_NE(typefaces, nullptr);
        const bool open[] = {c.headers, c.footers, c.watermark};
        // Toggling flips a popover, so only those in the wrong state are touched. For "footers and
        // watermark", headers is open but unwanted and gets closed, then the other two are opened;
        // in between, no popover is open at all.
        for (int i = 0; i < 3; ++i)
            if (open[i] != panel.isPopoverOpen(groups[i]))
                panel.togglePopover(groups[i]);

        auto *families = typefaces->findChild<QListWidget *>(QStringLiteral("families"));
        // Making the item current stands in for the user's choice; nothing has to be confirmed
        // afterwards.
        families->setCurrentItem(families->findItems(QStringLiteral("DejaVu Serif"), Qt::MatchExactly).value(0));
        for (int i = 0; i < 3; ++i) {
            const QString stored = globals.get(keys[i]->font);
            // Comparing the two booleans checks both directions: an open popover's font must have
            // changed, and a closed one's must still be Helvetica.
            EXPECT_EQ(stored != QStringLiteral("Helvetica"), open[i]) << keys[i]->prefix;
            if (open[i]) {
                auto *name = panel.groupContent(groups[i])->findChild<QLabel *>(QLatin1String(keys[i]->prefix)
                                                                                + QStringLiteral("FontNameTextField"));
                EXPECT_TRUE(name->text().startsWith(QStringLiteral("DejaVu Serif"))) << keys[i]->prefix;
            }
            // Closes each group whatever the case opened, so that the toggle at the top of the
            // next case opens the headers popover instead of closing it.
            panel.closePopover(groups[i]);
        }
        // Closing the popovers put the panel away.
        EXPECT_EQ(shownTypefacePanel(), nullptr);
    }
}

// Covers two popovers open at once, one of them dragged off, and drives them with mouse events
// where the test above calls the panel directly.
TEST(PageTextFonts, TheHeaderPopoverDetachedAndTheFooterPopoverTakeOneChoiceTogether)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif")))
        GTEST_SKIP() << "DejaVu Serif is not installed";
    QTemporaryDir dir;
    CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))));
    model::Globals &globals = root.model().globals();
    ASSERT_TRUE(root.model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    root.mainWindow().show();
    root.mainWindow().generalSettingsButtonAction();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root.mainWindow()));
    settings::LayoutSettingsPanel &panel = root.layoutSettings();
    globals.set(doc::headersOn, true);
    globals.set(doc::footersOn, true);

    // The user opens the headers popover, drags it off, and opens the footers popover.
    QTest::mouseClick(panel.groupButton(LayoutGroup::Headers), Qt::LeftButton);
    controls::Popover *headers = panel.popover(LayoutGroup::Headers);
    ASSERT_TRUE(headers->isShown());
    const QPoint start(3, 3);
    // Positions are relative to the popover. The drag goes from (3, 3) to (15, 15) with the button
    // held, which must be enough to detach it.
    QTest::mousePress(headers, Qt::LeftButton, {}, start);
    QTest::mouseMove(headers, start + QPoint(12, 12));
    QTest::mouseRelease(headers, Qt::LeftButton, {}, start + QPoint(12, 12));
    ASSERT_TRUE(headers->isDetached());
    QTest::mouseClick(panel.groupButton(LayoutGroup::Footers), Qt::LeftButton);
    ASSERT_TRUE(panel.isPopoverOpen(LayoutGroup::Footers));
    // Opening the footers popover must leave the detached one open; otherwise the choice below
    // would have a single target.
    ASSERT_TRUE(panel.isPopoverOpen(LayoutGroup::Headers));

    QTest::mouseClick(
        panel.groupContent(LayoutGroup::Footers)->findChild<QToolButton *>(QStringLiteral("footersFontButton")),
        Qt::LeftButton);
    TypefacePanel *typefaces = shownTypefacePanel();
    ASSERT_NE(typefaces, nullptr);
    auto *families = typefaces->findChild<QListWidget *>(QStringLiteral("families"));
    families->setCurrentItem(families->findItems(QStringLiteral("DejaVu Serif"), Qt::MatchExactly).value(0));
    // The stored name has no space, unlike the family name in the list and labels. Only its start
    // is compared, so whatever follows the family is left open.
    EXPECT_TRUE(globals.get(doc::headersFont).startsWith(QStringLiteral("DejaVuSerif")));
    EXPECT_TRUE(globals.get(doc::footersFont).startsWith(QStringLiteral("DejaVuSerif")));

    // The detached popover closes from its group button.
    QTest::mouseClick(panel.groupButton(LayoutGroup::Headers), Qt::LeftButton);
    EXPECT_FALSE(panel.isPopoverOpen(LayoutGroup::Headers));
}

// One choice has to show in three places: the stored caption font, the popover's name field and
// the group's summary. The second half checks that the link ends with the popover.
TEST(CaptionFonts, AChoiceSetsTheCaptionFontOnlyWhileTheTextFormatsPopoverIsOpen)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif")))
        GTEST_SKIP() << "DejaVu Serif is not installed";
    QTemporaryDir dir;
    CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))));
    model::Globals &globals = root.model().globals();
    ASSERT_TRUE(root.model().appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    root.mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root.mainWindow()));
    settings::CaptionSettingsPanel &panel = root.captionSettings();

    panel.togglePopover(CaptionGroup::TextFormats);
    panel.popover(CaptionGroup::TextFormats)->findChild<QToolButton *>(QStringLiteral("fontButton"))->click();
    TypefacePanel *typefaces = shownTypefacePanel();
    ASSERT_NE(typefaces, nullptr);
    auto *families = typefaces->findChild<QListWidget *>(QStringLiteral("families"));
    families->setCurrentItem(families->findItems(QStringLiteral("DejaVu Serif"), Qt::MatchExactly).value(0));
    EXPECT_TRUE(globals.get(cap::textFont).startsWith(QStringLiteral("DejaVuSerif")));
    EXPECT_TRUE(panel.fontNameTextField()->text().startsWith(QStringLiteral("DejaVu Serif")));
    EXPECT_TRUE(panel.summaryLabel(CaptionGroup::TextFormats)->text().contains(QStringLiteral("DejaVu Serif")));

    // Closing the popover puts the panel away; a choice made after it changes nothing.
    panel.togglePopover(CaptionGroup::TextFormats);
    EXPECT_EQ(shownTypefacePanel(), nullptr);
    // Read after the popover has closed, so the comparison at the end covers just the second
    // choice.
    const QString stored = globals.get(cap::textFont);
    // Shows the hidden panel by hand, so that it is the closed popover, not an invisible panel,
    // that keeps the choice from taking effect. The family picked next differs from the stored
    // one, so a choice that got through would be noticed.
    typefaces->show();
    families->setCurrentItem(families->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly).value(0));
    EXPECT_EQ(globals.get(cap::textFont), stored);
}

} // namespace
} // namespace vellora::app
