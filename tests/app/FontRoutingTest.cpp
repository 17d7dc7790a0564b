// A typeface chosen in the typeface panel reaches the fonts of exactly the popovers that
// are open, stored as names the text drawing resolves back to that typeface.
#include "app/FontRouting.h"
#include "app/TypefacePanel.h"

#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "platform/FontResolver.h"
#include "support/ModelFixture.h"

#include <QFontDatabase>
#include <QListWidget>

namespace vellora::testing {
namespace {

using app::FontRouting;
using app::OpenFontPopovers;
using app::Typeface;
namespace d = model::keys::document;
namespace c = model::keys::captions;

// Both families must be installed, because the expected names and weights are those of their real
// faces. A skip inside SetUp also keeps the test body from running.
class FontRoutingTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        for (const char *family : {"DejaVu Serif", "Liberation Sans"})
            if (!QFontDatabase::families().contains(QLatin1String(family)))
                GTEST_SKIP() << family << " is not installed";
    }

    // Every routed font as stored: headers, footers, watermark, caption text.
    QStringList storedFonts()
    {
        // The order matters: the first test compares this list by index with its own list of keys,
        // so both must name headers, footers, watermark and captions in turn.
        return {document().getGlobal(d::headersFont).toString(), document().getGlobal(d::footersFont).toString(),
                document().getGlobal(d::watermarkFont).toString(), captions().getGlobal(c::textFont).toString()};
    }
};

// Each case starts with all four fonts at Helvetica, so a font that was wrongly changed, or
// wrongly left alone, shows up by its stored name.
TEST_F(FontRoutingTest, OnlyTheFontsOfOpenPopoversTakeTheTypeface)
{
    struct Case
    {
        const char *name;
        OpenFontPopovers open;
        QStringList changedKeys;
    };
    // The four flags stand for headers, footers, watermark and caption text formats. The expected
    // keys are listed in that same order, because the returned list is compared as a whole.
    const Case cases[] = {
        {"none open", {}, {}},
        {"headers", {true, false, false, false}, {d::headersFont}},
        {"footers", {false, true, false, false}, {d::footersFont}},
        {"watermark", {false, false, true, false}, {d::watermarkFont}},
        {"caption text formats", {false, false, false, true}, {c::textFont}},
        {"headers and watermark", {true, false, true, false}, {d::headersFont, d::watermarkFont}},
        {"all four", {true, true, true, true}, {d::headersFont, d::footersFont, d::watermarkFont, c::textFont}},
    };
    // The caption key comes last because it lives in another store: the loop below resets the
    // first three through document(), and the fourth is reset through captions().
    const QStringList keys{d::headersFont, d::footersFont, d::watermarkFont, c::textFont};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(document().setGlobal(QStringLiteral("Helvetica"), keys[i]).ok());
        ASSERT_TRUE(captions().setGlobal(QStringLiteral("Helvetica"), c::textFont).ok());
        // Taken before the routing to show later that a new typeface leaves the size alone.
        const QVariant headerSize = document().getGlobal(d::headersFontSize);

        FontRouting routing(model());
        EXPECT_EQ(routing.newFontSelected(test.open, {QStringLiteral("DejaVu Serif"), QStringLiteral("Bold")}),
                  test.changedKeys);
        const QStringList stored = storedFonts();
        for (int i = 0; i < 4; ++i) {
            if (test.changedKeys.contains(keys[i])) {
                // The stored name is the family without its space, a hyphen and the style: "DejaVu
                // Serif" with "Bold" becomes "DejaVuSerif-Bold".
                EXPECT_EQ(stored[i], QStringLiteral("DejaVuSerif-Bold")) << qPrintable(keys[i]);
            } else {
                EXPECT_EQ(stored[i], QStringLiteral("Helvetica")) << qPrintable(keys[i]);
            }
        }
        EXPECT_EQ(document().getGlobal(d::headersFontSize), headerSize);
    }
}

// Makes the round trip: an old name is stored, a typeface is routed over it, and the name now
// stored is resolved again. Comparing family, weight and slant instead of the name checks what
// drawing will get.
TEST_F(FontRoutingTest, StoredNamesResolveToTheChosenTypeface)
{
    struct Case
    {
        const char *stored;
        Typeface typeface;
        const char *family;
        int weight;
        bool italic;
    };
    // A given style replaces the old one entirely, so Helvetica-Bold with "Regular" ends at weight
    // 400. An empty style takes weight and slant from the stored font, so BoldOblique gives 700
    // and italic. In the last row the stored name resolves to nothing, so its "-Bold" is not
    // carried over and the weight is 400.
    const Case cases[] = {
        {"Helvetica", {QStringLiteral("DejaVu Serif"), QStringLiteral("Bold Italic")}, "DejaVu Serif", 700, true},
        {"Helvetica-Bold",
         {QStringLiteral("Liberation Sans"), QStringLiteral("Regular")},
         "Liberation Sans",
         400,
         false},
        // A family without a style keeps the weight and slant of the stored font.
        {"Helvetica-BoldOblique", {QStringLiteral("Liberation Sans"), QString()}, "Liberation Sans", 700, true},
        // A name nothing answers stands for the regular system font.
        {"NoSuchFont-Bold", {QStringLiteral("DejaVu Serif"), QString()}, "DejaVu Serif", 400, false},
    };
    platform::FontResolver resolver;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.stored);
        ASSERT_TRUE(document().setGlobal(QLatin1String(test.stored), d::headersFont).ok());
        FontRouting(model()).newFontSelected({true, false, false, false}, test.typeface);
        const platform::ResolvedFont font = resolver.resolve(document().getGlobal(d::headersFont).toString());
        EXPECT_EQ(font.family, QLatin1String(test.family));
        EXPECT_EQ(font.weight, test.weight);
        EXPECT_EQ(font.italic, test.italic);
        // Without this check a substitute font that happened to match the other values could pass
        // for the chosen one.
        EXPECT_FALSE(font.fellBack);
    }
}

TEST_F(FontRoutingTest, AFamilyListedWithItsFoundryIsStoredByItsFacesName)
{
    // Families installed by two foundries are listed as "Family [foundry]".
    const QStringList families = QFontDatabase::families();
    // The space and bracket in the prefix keep out other families whose names merely begin with
    // "Nimbus Sans". Bold has to be among the styles because it is the one routed below.
    const auto found = std::find_if(families.cbegin(), families.cend(), [](const QString &family) {
        return family.startsWith(QLatin1String("Nimbus Sans ["))
               && QFontDatabase::styles(family).contains(QLatin1String("Bold"));
    });
    // Whether such a listing exists depends on the fonts installed, so the test is skipped when
    // there is none. This also has to come before the iterator is dereferenced.
    if (found == families.cend())
        GTEST_SKIP() << "no Nimbus Sans listed with its foundry";
    FontRouting(model()).newFontSelected({true, false, false, false}, {*found, QStringLiteral("Bold")});
    // The foundry in brackets is part of the listed family only. The stored name must lack it, and
    // resolving that name has to lead back to the plain family at weight 700.
    EXPECT_EQ(document().getGlobal(d::headersFont).toString(), QStringLiteral("NimbusSans-Bold"));
    const platform::ResolvedFont drawn = platform::FontResolver().resolve(QStringLiteral("NimbusSans-Bold"));
    EXPECT_EQ(drawn.family, QStringLiteral("Nimbus Sans"));
    EXPECT_EQ(drawn.weight, 700);
}

// Follows a choice from the panel's lists to the stored headers font, counting the signals on the
// way: none for showing a font, and one for each selection made in a list.
TEST_F(FontRoutingTest, ThePanelShowsTheEditedFontAndAnnouncesEachChoice)
{
    app::TypefacePanel panel;
    QList<Typeface> chosen;
    QObject::connect(&panel, &app::TypefacePanel::typefaceChosen, &panel,
                     [&](const Typeface &typeface) { chosen.append(typeface); });
    // The lists are found by object name, and findChild returns null when no child has that name,
    // which the assertion below catches before they are used.
    auto *families = panel.findChild<QListWidget *>(QStringLiteral("families"));
    auto *styles = panel.findChild<QListWidget *>(QStringLiteral("styles"));
    ASSERT_TRUE(families && styles);

    // Showing the edited font chooses nothing.
    panel.setCurrentFont(FontRouting::fontForStoredName(QStringLiteral("LiberationSans-Italic")));
    EXPECT_EQ(panel.currentTypeface().family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(panel.currentTypeface().style, QStringLiteral("Italic"));
    EXPECT_TRUE(chosen.isEmpty());

    // Another family keeps the style where it has one of that name.
    families->setCurrentItem(families->findItems(QStringLiteral("DejaVu Serif"), Qt::MatchExactly).value(0));
    // Changing the family must announce one typeface, not a second one for the style that comes
    // along with it. The assertion also guards the calls to last(), which need a list that is not
    // empty.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.last().family, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(chosen.last().style, QStringLiteral("Italic"));
    styles->setCurrentItem(styles->findItems(QStringLiteral("Bold"), Qt::MatchExactly).value(0));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.last().style, QStringLiteral("Bold"));

    // Routed to the open headers popover, the choice is what the headers font becomes.
    FontRouting(model()).newFontSelected({true, false, false, false}, chosen.last());
    EXPECT_EQ(document().getGlobal(d::headersFont).toString(), QStringLiteral("DejaVuSerif-Bold"));
}

} // namespace
} // namespace vellora::testing
