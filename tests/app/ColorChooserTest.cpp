/*
 * Runs the dialog behind chooseColor to both of its ends: accepted, it gives back the opaque
 * colour set in the dialog; rejected, it gives an invalid QColor.
 */
#include "controls/ColorChooser.h"
#include "support/DialogDriver.h"

#include <QColorDialog>
#include <gtest/gtest.h>

using namespace vellora;

TEST(ColorChooser, OffersNoOpacityAndAnswersAnOpaqueColour)
{
    const QColor chosen = vellora::testing::driveDialog<QColorDialog>(
        [](QColorDialog &dialog) {
            EXPECT_FALSE(dialog.testOption(QColorDialog::ShowAlphaChannel));
            EXPECT_EQ(dialog.currentColor().alpha(), 255); // the start colour's opacity is dropped
            dialog.setCurrentColor(QColor(200, 10, 20));
            dialog.accept();
        },
        [] { return controls::chooseColor(QColor(0, 0, 255, 100), nullptr); });
    EXPECT_EQ(chosen, QColor(200, 10, 20));

    const QColor cancelled = vellora::testing::driveDialog<QColorDialog>(
        [](QColorDialog &dialog) { dialog.reject(); }, [] { return controls::chooseColor(Qt::red, nullptr); });
    // The start colour is a valid red, so an invalid answer can only mean that the user cancelled.
    EXPECT_FALSE(cancelled.isValid());
}
