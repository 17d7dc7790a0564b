#include "app/AddPagesDialog.h"
#include "support/DialogDriver.h"

#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace vellora;
using vellora::testing::clickButton;
using vellora::testing::driveDialog;

TEST(AddPagesDialog, AnswersTheCountAndPlaceOrNothingWhenCancelled)
{
    app::AddPagesDialog sheet;
    bool relativeEnabled = true;
    bool hintVisible = false;
    const auto choice = driveDialog<QDialog>(
        [&](QDialog &dialog) {
            auto *before = dialog.findChild<QRadioButton *>(QStringLiteral("beforeCurrentPageRadioButton"));
            relativeEnabled = before->isEnabled();
            hintVisible = !dialog.findChild<QLabel *>(QStringLiteral("numberOfPagesNeededForFlowImages"))->isHidden();
            EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("endOfDocumentRadioButton"))->isChecked());
            auto *count = dialog.findChild<QSpinBox *>();
            EXPECT_EQ(count->value(), 1);
            vellora::testing::typeInto(*count, QStringLiteral("3"));
            clickButton(dialog, QStringLiteral("At beginning of document"));
            clickButton(dialog, QStringLiteral("Add"));
        },
        [&] {
            return sheet.run({false, QStringLiteral("Additional pages to fit all Auto-Flow images: 2")});
        });
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->count, 3);
    EXPECT_EQ(choice->place, model::AddPagesPlace::BeginningOfDocument);
    EXPECT_FALSE(relativeEnabled);
    EXPECT_TRUE(hintVisible);

    const auto after = driveDialog<QDialog>(
        [&](QDialog &dialog) {
            hintVisible = !dialog.findChild<QLabel *>(QStringLiteral("numberOfPagesNeededForFlowImages"))->isHidden();
            clickButton(dialog, QStringLiteral("After selected page"));
            clickButton(dialog, QStringLiteral("Add"));
        },
        [&] {
            return sheet.run({true, QString()});
        });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->place, model::AddPagesPlace::AfterCurrentPage);
    EXPECT_FALSE(hintVisible);

    EXPECT_FALSE(driveDialog<QDialog>([](QDialog &dialog) { clickButton(dialog, QStringLiteral("Cancel")); },
                                      [&] { return sheet.run({}); }));
}
