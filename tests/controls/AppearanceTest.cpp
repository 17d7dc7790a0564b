#include "controls/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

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

TEST_F(AppearanceTest, APaletteChangeThatTurnsTheAppearanceIsAnnouncedOnce)
{
    QApplication::setPalette(paletteOf(QColor(236, 236, 236), Qt::black));
    Appearance appearance;
    QSignalSpy changes(&appearance, &Appearance::appearanceChanged);
    EXPECT_FALSE(appearance.dark());

    const struct
    {
        const char *name;
        QColor window;
        QColor text;
        QList<bool> announced;
    } steps[] = {
        {"to dark", QColor(30, 30, 30), Qt::white, {true}},
        {"another dark palette", QColor(50, 50, 55), QColor(230, 230, 230), {}},
        {"back to light", Qt::white, Qt::black, {false}},
        {"another light palette", QColor(245, 245, 245), QColor(20, 20, 20), {}},
    };
    for (const auto &step : steps) {
        changes.clear();
        QApplication::setPalette(paletteOf(step.window, step.text));
        QList<bool> announced;
        for (const QList<QVariant> &arguments : changes)
            announced.append(arguments.at(0).toBool());
        EXPECT_EQ(announced, step.announced) << step.name;
        EXPECT_EQ(appearance.dark(), Appearance::isRunningDarkMode()) << step.name;
    }
}

} // namespace
} // namespace vellora::controls
