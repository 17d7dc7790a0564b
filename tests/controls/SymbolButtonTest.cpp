/*
 * Checks the colours two kinds of button choose for their state. For the symbol button a table
 * tests the pure function from state to look, and a second test sends events to see which state
 * the button reaches. The hover button is tested through its look alone, first with colours set on
 * it and then with colours drawn from the palette. Enter and leave events are sent by hand, so the
 * real pointer plays no part.
 */
#include "controls/SymbolButton.h"
#include "controls/HoverButton.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace vellora::controls {
namespace {

QColor alpha(QColor color, double a)
{
    color.setAlphaF(float(a));
    return color;
}

TEST(SymbolButtonLookTest, PressedOutranksHoverAndDisabledIgnoresHover)
{
    const QColor blue(0, 122, 255);
    const QColor mint(102, 212, 207);
    struct Case
    {
        const char *name;
        // The first four flags are pressed, hovered, enabled and dark, in that order.
        SymbolButtonState state;
        QColor background;
        QColor border;
    } cases[] = {
        {"pressed", {true, false, true, false, false}, alpha(blue, 0.25), blue},
        {"pressed while hovered", {true, true, true, false, false}, alpha(blue, 0.25), blue},
        {"pressed in the dark", {true, false, true, true, false}, alpha(mint, 0.25), mint},
        {"hovered", {false, true, true, false, false}, alpha(blue, 0.15), alpha(blue, 0.6)},
        {"disabled, hovered", {false, true, false, false, false}, Qt::transparent, alpha(Qt::black, 0.1 * 0.04)},
        {"light", {false, false, true, false, false}, Qt::transparent, QColor(0, 0, 0, 64)},
        {"dark", {false, false, true, true, false}, Qt::transparent, QColor(255, 255, 255, 26)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SymbolButtonLook look = symbolButtonLook(c.state);
        EXPECT_EQ(look.background.rgba(), c.background.rgba());
        // Alpha is compared loosely, since faint values round: 0.1 * 0.04 is 0.004, about one step
        // of 255. The line below compares the colour alone, as rgb() leaves the alpha out.
        EXPECT_NEAR(look.border.alphaF(), c.border.alphaF(), 0.01);
        EXPECT_EQ(look.border.rgb(), c.border.rgb());
        EXPECT_EQ(look.borderWidth, 0);
    }
    SymbolButtonState bordered;
    bordered.drawBorder = true;
    EXPECT_EQ(symbolButtonLook(bordered).borderWidth, 2);
}

TEST(SymbolButtonTest, AReleaseShowsThePlainLookUntilThePointerReenters)
{
    SymbolButton button(false);
    button.setText(QStringLiteral("S"));
    button.resize(30, 24);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.state().hovered);

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button.state().pressed);
    // The press clears the hover, and the release does not restore it although the pointer never
    // left. Only a new enter event does.
    EXPECT_FALSE(button.state().hovered);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The dark flag comes from the button itself, so the test holds under a light or a dark theme.
    EXPECT_EQ(button.look(), symbolButtonLook({false, false, true, button.state().dark, false}));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.state().hovered);

    button.setEnabled(false);
    EXPECT_EQ(button.look().background.alpha(), 0);
    button.setEnabled(true);
    // No new enter event was sent, so the hover has to outlast the time the button was disabled.
    EXPECT_GT(button.look().background.alpha(), 0);
}

TEST(HoverButtonTest, HoverOrPressUsesTheHoverColours)
{
    HoverButton button;
    button.setNormalTextColor(Qt::black);
    button.setHoverTextColor(Qt::red);
    EXPECT_EQ(button.look().text, QColor(Qt::black));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.look().text, QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    // Down without a pointer over it, so the press alone must bring the hover colour.
    button.setDown(true);
    EXPECT_EQ(button.look().text, QColor(Qt::red));
}

TEST(HoverButtonTest, UnsetColoursFollowThePaletteAndADisabledButtonIgnoresThePointer)
{
    HoverButton button(QStringLiteral("Margins"));
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::blue);
    palette.setColor(QPalette::Highlight, Qt::green);
    // Must follow the ButtonText line above, which sets the colour for all groups, the disabled
    // one included.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    button.setPalette(palette);
    EXPECT_EQ(button.look().text, QColor(Qt::blue));
    EXPECT_EQ(button.look().border, QColor(Qt::green));
    EXPECT_EQ(button.look().background.alpha(), 0);

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    // No hover text colour was set, so the palette's Highlight steps in.
    EXPECT_EQ(button.look().text, QColor(Qt::green));
    EXPECT_GT(button.look().background.alpha(), 0);

    button.setEnabled(false);
    EXPECT_EQ(button.look().text, QColor(Qt::gray));
    EXPECT_EQ(button.look().background.alpha(), 0);
    // Disabled, the border fades but still comes from the look, while the background goes
    // altogether.
    EXPECT_LT(button.look().border.alpha(), 255);
}

} // namespace
} // namespace vellora::controls
