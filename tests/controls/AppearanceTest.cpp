#include "controls/Appearance.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <gtest/gtest.h>
#include <memory>

namespace vellora::controls {
namespace {

QPalette paletteOf(const QColor &window, const QColor &text)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

class AppearanceTest : public ::testing::Test
{
protected:
    void TearDown() override { QApplication::setPalette(m_original); }

private:
    QPalette m_original = QApplication::palette();
};

TEST_F(AppearanceTest, TheApplicationPaletteTellsDarkFromLightAndTheButtonColour)
{
    const QColor blue(0, 122, 255);
    const QColor mint(102, 212, 207);
    const struct
    {
        const char *name;
        QColor window;
        QColor text;
        bool dark;
        QColor button;
    } cases[] = {
        {"light grey windows, black text", QColor(236, 236, 236), Qt::black, false, blue},
        {"white windows, dark grey text", Qt::white, QColor(40, 40, 40), false, blue},
        {"near-black windows, white text", QColor(30, 30, 30), Qt::white, true, mint},
        {"mid grey windows, light text", QColor(80, 80, 80), QColor(220, 220, 220), true, mint},
        {"light text on lighter windows", QColor(250, 250, 250), QColor(200, 200, 200), false, blue},
    };
    for (const auto &c : cases) {
        QApplication::setPalette(paletteOf(c.window, c.text));
        // Asked afresh: the answer follows the palette at once, with no watcher built.
        EXPECT_EQ(Appearance::isRunningDarkMode(), c.dark) << c.name;
        EXPECT_EQ(Appearance::colorForButton(), c.button) << c.name;
    }
}

// A style runs when it is set up and after every palette change, once the widgets hold
// the new palette (the application hears of it first); changes within one turn of the
// event loop restyle once, and a style ends with its owner.
TEST_F(AppearanceTest, AStyleRunsAtOnceAndAfterEveryChangeWithTheWidgetsNewPalettes)
{
    QApplication::setPalette(paletteOf(QColor(236, 236, 236), Qt::black));
    auto owner = std::make_unique<QWidget>();
    auto *child = new QLabel(owner.get());
    struct Run
    {
        bool dark;
        QColor childWindow;
    };
    QList<Run> runs;
    Appearance::follow(owner.get(), [&runs, child](bool dark) {
        runs.append({dark, child->palette().color(QPalette::Window)});
    });
    ASSERT_EQ(runs.size(), 1);
    EXPECT_FALSE(runs.at(0).dark);

    const struct
    {
        const char *name;
        QColor window;
        QColor text;
        bool dark;
    } steps[] = {
        {"to dark", QColor(30, 30, 30), Qt::white, true},
        {"another dark palette", QColor(50, 50, 55), QColor(230, 230, 230), true},
        {"back to light", Qt::white, Qt::black, false},
    };
    for (const auto &step : steps) {
        runs.clear();
        QApplication::setPalette(paletteOf(step.window, step.text));
        QCoreApplication::processEvents();
        ASSERT_EQ(runs.size(), 1) << step.name;
        EXPECT_EQ(runs.at(0).dark, step.dark) << step.name;
        EXPECT_EQ(runs.at(0).childWindow, step.window) << step.name;
    }

    runs.clear();
    QApplication::setPalette(paletteOf(QColor(30, 30, 30), Qt::white));
    QApplication::setPalette(paletteOf(QColor(40, 40, 40), Qt::white));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.size(), 1) << "two changes in one turn";

    owner.reset();
    QApplication::setPalette(paletteOf(Qt::white, Qt::black));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.size(), 1) << "a style outlived its owner";
}

// A role coloured by the appearance is the widget's own; handed back, it follows the
// application's palette again, as do the roles never set.
TEST_F(AppearanceTest, ARoleColourHandedBackFollowsThePaletteAgain)
{
    QApplication::setPalette(paletteOf(QColor(236, 236, 236), Qt::black));
    QLabel label;
    const QColor blue = Appearance::systemBlue();
    Appearance::setRoleColor(&label, QPalette::WindowText, blue);
    QApplication::setPalette(paletteOf(QColor(30, 30, 30), Qt::white));
    QCoreApplication::processEvents(); // the windows take a new palette from a posted event
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), blue);
    EXPECT_EQ(label.palette().color(QPalette::Inactive, QPalette::WindowText), blue);
    EXPECT_NE(label.palette().color(QPalette::Disabled, QPalette::WindowText), blue); // disabled stays grey
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(30, 30, 30));

    Appearance::setRoleColor(&label, QPalette::WindowText);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::white));
    QApplication::setPalette(paletteOf(Qt::white, QColor(20, 20, 20)));
    QCoreApplication::processEvents();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(20, 20, 20));
}

} // namespace
} // namespace vellora::controls
