/*
 * Checks the colour pop-up, a menu of named colours with a colour well, against the document
 * setting it is bound to. Choosing an item or answering the colour dialog must store the colour,
 * update the well and refresh the preview according to the rule passed at construction; a change
 * stored elsewhere must reach the well and the ticks. Ticks are brought up to date when the menu
 * is about to show, so the tests emit that signal and never open the menu. Each test binds a
 * pop-up to one colour key and reads the result through the global settings.
 */
#include "settings/ColorPopUp.h"

#include "model/ModelRoot.h"
#include "support/DialogDriver.h"
#include "support/ModelFixture.h"

#include <QAction>
#include <QColorDialog>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace vellora::settings {
namespace {

namespace doc = model::schema::document;
using Refresh = ColorPopUp::PreviewRefresh;

class ColorPopUpTest : public testing::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(appDocuments().createNewAppDocumentSplashScreen({1, 0, true}));
    }
    void TearDown() override
    {
        m_popUp.reset();
        ModelTest::TearDown();
    }

    // Replaces any earlier pop-up, so a reference from a previous call is dead once this returns.
    // The fixture keeps ownership.
    ColorPopUp &make(const model::schema::Setting<QColor> &key, Refresh refresh = Refresh::WhenColorTaken)
    {
        m_popUp = std::make_unique<ColorPopUp>(model(), key, refresh);
        return *m_popUp;
    }
    // The names of the ticked items after the menu has been readied to open.
    static QStringList ticked(ColorPopUp &popUp)
    {
        // Ticks are refreshed on this signal; reading the actions without it would show the state
        // of the previous opening.
        Q_EMIT popUp.menu()->aboutToShow();
        QStringList names;
        for (QAction *action : popUp.menu()->actions())
            if (action->isChecked())
                names << action->text();
        return names;
    }
    // Takes the item numbers that chooseItem() uses, which start at firstNamedItem, and turns them
    // into positions in the action list.
    static QAction *item(ColorPopUp &popUp, int index)
    {
        // The menu has no title item; the named colours come first.
        return popUp.menu()->actions().at(index - ColorPopUp::firstNamedItem);
    }
    int previewRefreshes() const { return events.count(model::PageChange::Contents); }

    std::unique_ptr<ColorPopUp> m_popUp;
};

TEST_F(ColorPopUpTest, TicksTheNamedColourEqualToTheStoredOneWithinATenThousandth)
{
    ColorPopUp &popUp = make(doc::strokeColor);
    struct Case
    {
        QColor stored;
        QStringList ticked;
    };
    // Every channel has to match, alpha included. A blue of 0.99995 is 0.00005 off and still ticks
    // Blue, 0.9997 is 0.0003 off and does not, and full blue at half opacity ticks nothing.
    const Case cases[] = {
        {QColor::fromRgbF(0.3f, 0.2f, 0.7f), {}},
        {QColor::fromRgbF(0.f, 0.f, 0.99995f), {QStringLiteral("Blue")}},
        {QColor::fromRgbF(0.f, 0.f, 0.9997f), {}},
        {QColor::fromRgbF(0.f, 0.f, 1.f, 0.5f), {}},
        {QColor::fromRgbF(2.f / 3.f, 2.f / 3.f, 2.f / 3.f), {QStringLiteral("Light Gray")}},
        {QColor(Qt::black), {QStringLiteral("Black")}},
    };
    for (const Case &c : cases) {
        globals().set(doc::strokeColor, c.stored);
        EXPECT_EQ(ticked(popUp), c.ticked) << c.stored.name(QColor::HexArgb).toStdString();
    }
    // A custom colour ticks nothing; once red is chosen, red is ticked on the next opening.
    globals().set(doc::strokeColor, QColor::fromRgbF(0.3f, 0.2f, 0.7f));
    EXPECT_TRUE(ticked(popUp).isEmpty());
    item(popUp, 11)->trigger();
    EXPECT_EQ(ticked(popUp), QStringList{QStringLiteral("Red")});
    // Invalid colours never count as equal, not even to each other.
    EXPECT_FALSE(ColorPopUp::colorsEqual(QColor(), QColor()));
}

TEST_F(ColorPopUpTest, ItemsShowASwatchInABorderAFifthDarkerAfterATickColumn)
{
    const QImage orange = ColorPopUp::swatch(ColorPopUp::namedColor(9)).toImage();
    ASSERT_EQ(orange.size(), QSize(26, 14));
    const auto near = [&orange](int x, int y, QColor expected) {
        const QColor found = orange.pixelColor(x, y);
        // Allows one step per channel for rounding between stored colour and pixel.
        return std::abs(found.red() - expected.red()) <= 1 && std::abs(found.green() - expected.green()) <= 1
               && std::abs(found.blue() - expected.blue()) <= 1;
    };
    // Four fifths of the inside colour: 255 becomes 204 and 128 becomes 102. The border is one
    // pixel wide, so in a 26 by 14 swatch the inside runs from (1, 1) to (24, 12).
    const QColor border(204, 102, 0);
    const QColor inside(255, 128, 0);
    EXPECT_TRUE(near(0, 0, border));
    EXPECT_TRUE(near(25, 13, border));
    EXPECT_TRUE(near(1, 1, inside));
    EXPECT_TRUE(near(24, 12, inside));

    // The tick is drawn into the ticked item's icon, before its swatch.
    globals().set(doc::strokeColor, QColor(Qt::red));
    ColorPopUp &popUp = make(doc::strokeColor);
    Q_EMIT popUp.menu()->aboutToShow();
    // Counts the pixels that are not fully transparent to the left of the swatch, which takes up
    // the last 26 columns of the icon. Any ink there is the tick.
    const auto tickInk = [&popUp](int index) {
        const QIcon icon = item(popUp, index)->icon();
        const QImage image = icon.pixmap(icon.availableSizes().value(0)).toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() - 26; ++x)
                ink += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return ink;
    };
    EXPECT_GT(tickInk(11), 0);
    EXPECT_EQ(tickInk(1), 0);
}

TEST_F(ColorPopUpTest, ANamedColourIsStoredArchivedAndRefreshesThePreviewByTheGroupsRule)
{
    struct Case
    {
        Refresh refresh;
        int item;
        bool refreshes;
    };
    // Item 12 takes white and refreshes under both rules. The colour dialog item, cancelled here,
    // refreshes under neither. Item 14 takes no colour, so it refreshes only under the rule that
    // excepts nothing but the dialog item.
    const Case cases[] = {
        {Refresh::WhenColorTaken, 12, true},
        {Refresh::ExceptColorDialogItem, 12, true},
        {Refresh::WhenColorTaken, ColorPopUp::colorDialogItem, false},
        {Refresh::ExceptColorDialogItem, ColorPopUp::colorDialogItem, false},
        {Refresh::WhenColorTaken, 14, false},
        {Refresh::ExceptColorDialogItem, 14, true},
    };
    for (const Case &c : cases) {
        globals().set(doc::pictureBoxColor, QColor(Qt::red));
        ColorPopUp &popUp = make(doc::pictureBoxColor, c.refresh);
        // Replaces the real dialog, which would otherwise wait for input; an invalid colour stands
        // for a cancelled choice.
        popUp.setColorChooser([](const QColor &, QWidget *) { return QColor(); }); // cancelled
        // Cleared after the setup, since storing the starting red may itself be recorded.
        events.clear();
        popUp.chooseItem(c.item);
        const bool white = c.item == 12;
        EXPECT_EQ(previewRefreshes(), c.refreshes ? 1 : 0) << c.item << int(c.refresh);
        EXPECT_EQ(globals().get(doc::pictureBoxColor), white ? QColor(Qt::white) : QColor(Qt::red)) << c.item;
        EXPECT_EQ(popUp.wellColor(), white ? QColor(Qt::white) : QColor(Qt::red));
    }
    // The document map holds the colour as an archived byte array, whereas get() hands back a
    // QColor. Code that reads the map directly must not expect a colour there.
    EXPECT_EQ(globals().getDocumentValue().value(doc::pictureBoxColor.name()).typeId(), QMetaType::QByteArray);
}

TEST_F(ColorPopUpTest, TheColourDialogItemStoresWhatTheDialogAnswersOnTheWell)
{
    globals().set(doc::headersColor, QColor(Qt::black));
    ColorPopUp &popUp = make(doc::headersColor, Refresh::ExceptColorDialogItem);
    events.clear();
    // The first function acts on the dialog once it is up, and the second one opens it.
    testing::driveDialog<QColorDialog>(
        [](QColorDialog &dialog) {
            EXPECT_EQ(dialog.currentColor(), QColor(Qt::black));
            dialog.setCurrentColor(QColor(10, 120, 200));
            dialog.accept();
        },
        [&] { popUp.menu()->actions().last()->trigger(); });
    EXPECT_EQ(globals().get(doc::headersColor), QColor(10, 120, 200));
    EXPECT_EQ(popUp.wellColor(), QColor(10, 120, 200));
    // The dialog's answer is the well's action, which redraws.
    EXPECT_EQ(previewRefreshes(), 1);

    events.clear();
    // The well opens the same kind of dialog as the menu item. Rejecting it must leave both the
    // stored colour and the preview alone.
    testing::driveDialog<QColorDialog>([](QColorDialog &dialog) { dialog.reject(); },
                                       [&] { QTest::mouseClick(popUp.well(), Qt::LeftButton); });
    EXPECT_EQ(globals().get(doc::headersColor), QColor(10, 120, 200));
    EXPECT_EQ(previewRefreshes(), 0);

    // The well follows what others store.
    globals().set(doc::headersColor, QColor(Qt::green));
    EXPECT_EQ(popUp.wellColor(), QColor(Qt::green));
    // A different key: the well listens only to the setting it was made for, so it stays green.
    globals().set(doc::footersColor, QColor(Qt::red));
    EXPECT_EQ(popUp.wellColor(), QColor(Qt::green));
}

} // namespace
} // namespace vellora::settings
