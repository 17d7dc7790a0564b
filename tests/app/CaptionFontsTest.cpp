// The typeface panel shown from the caption text formats popover sets the caption font
// while that popover is open, and goes away when it closes.
#include "app/CompositionRoot.h"
#include "app/TypefacePanel.h"
#include "controls/Popover.h"
#include "settings/CaptionSettingsPanel.h"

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

namespace cap = model::schema::captions;
using settings::CaptionGroup;

// Finds the panel by scanning the application's top-level windows, so the test needs no accessor
// for it. A hidden panel counts as none, which lets the same call check that closing the popover
// put the panel away.
TypefacePanel *shownTypefacePanel()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *panel = qobject_cast<TypefacePanel *>(top); panel && panel->isVisible())
            return panel;
    return nullptr;
}

TEST(CaptionFonts, AChoiceSetsTheCaptionFontOnlyWhileTheTextFormatsPopoverIsOpen)
{
    // The choice below looks the family up by exact name, so on a machine without this font there
    // would be no item to pick; the test is skipped rather than failed.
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
    // The stored value starts with the name without a space, "DejaVuSerif", while the labels show
    // the family as "DejaVu Serif". Only the start is compared, so a style after the family name
    // does not matter.
    EXPECT_TRUE(globals.get(cap::textFont).startsWith(QStringLiteral("DejaVuSerif")));
    EXPECT_TRUE(panel.fontNameTextField()->text().startsWith(QStringLiteral("DejaVu Serif")));
    EXPECT_TRUE(panel.summaryLabel(CaptionGroup::TextFormats)->text().contains(QStringLiteral("DejaVu Serif")));

    // Closing the popover puts the panel away; a choice made after it changes nothing.
    panel.togglePopover(CaptionGroup::TextFormats);
    EXPECT_EQ(shownTypefacePanel(), nullptr);
    const QString stored = globals.get(cap::textFont);
    // The panel is brought back by hand and given another family, so a choice really happens on
    // the same widget. With the popover closed, the stored font must stay what it was.
    typefaces->show();
    families->setCurrentItem(families->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly).value(0));
    EXPECT_EQ(globals.get(cap::textFont), stored);
}

} // namespace
} // namespace vellora::app
