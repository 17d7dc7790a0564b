/*
 * Shows the main window and checks its title and that it is visible.
 */
#include "app/MainWindow.h"

#include <gtest/gtest.h>

TEST(MainWindow, OpensTitledWindow)
{
    vellora::app::MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vellora Pro"));
    EXPECT_TRUE(window.isVisible());
}
