#include "controls/Popover.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using vellora::controls::Popover;
using vellora::controls::popoverPosition;

namespace {

// A main window with the popover's button and another widget to press on.
struct PopoverWindow
{
    PopoverWindow()
    {
        button = new QPushButton(QStringLiteral("Options"), &window);
        elsewhere = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(elsewhere);
        window.resize(400, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        popover = new Popover(&window);
        field = new QLineEdit;
        popover->setContentWidget(field);
        QObject::connect(button, &QPushButton::clicked, popover, [this] { popover->toggle(button); });
    }

    QWidget window;
    QPushButton *button = nullptr;
    QLineEdit *elsewhere = nullptr;
    QLineEdit *field = nullptr;
    Popover *popover = nullptr;
};

} // namespace

TEST(Popover, TheAnchorButtonOpensAndClosesIt)
{
    PopoverWindow w;
    QSignalSpy closed(w.popover, &Popover::closed);
    QTest::mouseClick(w.button, Qt::LeftButton);
    ASSERT_TRUE(w.popover->isShown());
    EXPECT_EQ(w.popover->anchor(), w.button);
    EXPECT_TRUE(w.popover->isWindow());
    EXPECT_EQ(w.popover->parentWidget(), &w.window);

    // The press on the button must not close it first, or the click would open it again.
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_FALSE(w.popover->isShown());
    EXPECT_EQ(closed.size(), 1);
}

TEST(Popover, EscInsideItClosesItAndSaysSo)
{
    PopoverWindow w;
    w.popover->showRelativeTo(w.button);
    QSignalSpy closed(w.popover, &Popover::closed);
    QTest::keyClick(w.field, Qt::Key_Escape);
    EXPECT_FALSE(w.popover->isShown());
    EXPECT_EQ(closed.size(), 1);
}

TEST(Popover, PressesCloseItOnlyOutsideItselfAndKeptWindows)
{
    PopoverWindow w;
    QDialog panel(&w.window); // a floating panel such as the typeface panel
    auto *panelField = new QLineEdit(&panel);
    panel.show();
    Popover::keepOpenFor(&panel);
    QDialog other(&w.window);
    auto *otherField = new QLineEdit(&other);
    other.show();

    w.popover->showRelativeTo(w.button);
    QTest::mouseClick(w.field, Qt::LeftButton);
    EXPECT_TRUE(w.popover->isShown());
    QTest::mouseClick(panelField, Qt::LeftButton);
    EXPECT_TRUE(w.popover->isShown());
    QTest::mouseClick(w.elsewhere, Qt::LeftButton);
    EXPECT_FALSE(w.popover->isShown());

    w.popover->showRelativeTo(w.button);
    QTest::mouseClick(otherField, Qt::LeftButton);
    EXPECT_FALSE(w.popover->isShown());
}

TEST(Popover, GoesUnderTheAnchorBesideItOrAboveIt)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize size(200, 100);
    struct Case
    {
        QRect anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {QRect(400, 100, 40, 20), QPoint(320, 122)}, // centred below
        {QRect(0, 100, 40, 20), QPoint(0, 122)},     // kept on the screen's left edge
        {QRect(400, 750, 40, 20), QPoint(442, 700)}, // no room below: to the right, inside the screen
        {QRect(900, 750, 90, 20), QPoint(698, 700)}, // nor on the right: to the left
        {QRect(0, 750, 1000, 20), QPoint(400, 648)}, // nor beside: above
    };
    for (const Case &c : cases) {
        EXPECT_EQ(popoverPosition(c.anchor, size, screen), c.expected) << c.anchor.x() << "," << c.anchor.y();
    }
}
