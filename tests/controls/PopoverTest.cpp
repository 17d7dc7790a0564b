#include "controls/Popover.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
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

TEST(Popover, AFrameIsMovedAndShrunkIntoTheScreen)
{
    const QRect screen(0, 30, 1366, 738);
    struct Case
    {
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},  // inside: unchanged
        {QRect(100, 600, 400, 300), QRect(100, 468, 400, 300)},  // off the bottom: lifted
        {QRect(-50, 10, 400, 300), QRect(0, 30, 400, 300)},      // off the left and top
        {QRect(1200, 100, 400, 300), QRect(966, 100, 400, 300)}, // off the right
        {QRect(100, 100, 400, 900), QRect(100, 30, 400, 738)},   // taller than the screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(vellora::controls::keptInside(c.frame, screen), c.expected) << c.frame.y() << "," << c.frame.x();
}

namespace {

// Two pages of options of which only the current one counts for the size, swapped while
// the popover is closed: the way the export options switch between PDF and image files.
struct SwappedPages
{
    explicit SwappedPages(Popover &popover)
    {
        auto *content = new QWidget;
        pages = new QStackedWidget(content);
        small = new QLineEdit;
        large = new QWidget;
        auto *rows = new QVBoxLayout(large);
        for (int i = 0; i < 8; ++i)
            rows->addWidget(new QLineEdit);
        last = new QLineEdit;
        rows->addWidget(last);
        pages->addWidget(small);
        pages->addWidget(large);
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(pages);
        popover.setContentWidget(content);
        show(0);
    }
    void show(int page)
    {
        pages->setCurrentIndex(page);
        for (int i = 0; i < pages->count(); ++i) {
            const auto policy = i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            pages->widget(i)->setSizePolicy(policy, policy);
        }
    }

    QStackedWidget *pages = nullptr;
    QLineEdit *small = nullptr;
    QWidget *large = nullptr;
    QLineEdit *last = nullptr;
};

bool wholeInside(const QWidget *widget, const QWidget *window)
{
    const QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().contains(shown) && widget->height() >= widget->minimumSizeHint().height();
}

} // namespace

TEST(Popover, OpensAtTheSizeOfWhatItShowsNow)
{
    PopoverWindow w;
    SwappedPages content(*w.popover);
    w.popover->showRelativeTo(w.button);
    w.popover->close();

    content.show(1);
    w.popover->showRelativeTo(w.button);
    QApplication::processEvents();
    EXPECT_TRUE(wholeInside(content.last, w.popover));
    EXPECT_GE(w.popover->height(), content.large->sizeHint().height());
    w.popover->close();

    // And back: no room is left for the larger page.
    content.show(0);
    w.popover->showRelativeTo(w.button);
    QApplication::processEvents();
    EXPECT_EQ(w.popover->size(), w.popover->sizeHint());
    EXPECT_LT(w.popover->height(), content.large->sizeHint().height());
}

TEST(Popover, StaysOnTheScreenAttachedAndDetached)
{
    PopoverWindow w;
    SwappedPages content(*w.popover);
    const QRect available = w.window.screen()->availableGeometry();
    w.window.move(available.left(), available.bottom() - w.window.frameGeometry().height());
    QApplication::processEvents();
    w.popover->showRelativeTo(w.button);
    // Content that grows while shown does not push it off the bottom.
    content.show(1);
    QApplication::processEvents();
    w.popover->fitToContent();
    EXPECT_TRUE(available.contains(w.popover->frameGeometry())) << w.popover->frameGeometry().bottom();

    // Nor does dragging it off into a window of its own and beyond the screen's edge.
    w.popover->setDetachable(true);
    const QPoint start(3, 3);
    QTest::mousePress(w.popover, Qt::LeftButton, {}, start);
    QTest::mouseMove(w.popover, start + QPoint(10, 10));
    ASSERT_TRUE(w.popover->isDetached());
    QTest::mouseMove(w.popover, start + QPoint(10, 2000));
    QTest::mouseRelease(w.popover, Qt::LeftButton, {}, start + QPoint(10, 2000));
    EXPECT_TRUE(available.contains(w.popover->frameGeometry())) << w.popover->frameGeometry().bottom();
}

TEST(Popover, WorkInADetachedPopoverLeavesTheOthersOpen)
{
    PopoverWindow w;
    w.popover->setDetachable(true);
    w.popover->showRelativeTo(w.button);
    w.popover->detach();
    ASSERT_TRUE(w.popover->isDetached());

    auto *otherButton = new QPushButton(QStringLiteral("Other"), &w.window);
    otherButton->show();
    Popover other(&w.window);
    other.setContentWidget(new QLineEdit);
    other.showRelativeTo(otherButton);
    QTest::mouseClick(w.field, Qt::LeftButton);
    EXPECT_TRUE(other.isShown());
    EXPECT_TRUE(w.popover->isShown());
    QTest::mouseClick(w.elsewhere, Qt::LeftButton);
    EXPECT_FALSE(other.isShown());
    EXPECT_TRUE(w.popover->isShown()); // detached: only its button or its close button closes it
}
