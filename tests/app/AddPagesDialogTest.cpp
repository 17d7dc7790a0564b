/*
 * Runs one add-pages dialog three times and checks what it answers: a typed count with a chosen
 * place, a count emptied before Return, and a cancel. In each round one lambda acts on the open
 * dialog while the other runs the sheet; several widget states read in the first are kept in outer
 * variables and checked once the dialog has answered.
 */
#include "app/AddPagesDialog.h"
#include "controls/NumericField.h"
#include "support/DialogDriver.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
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
            // isHidden() tells whether the label itself is hidden, whatever the visibility of its
            // parents.
            hintVisible = !dialog.findChild<QLabel *>(QStringLiteral("numberOfPagesNeededForFlowImages"))->isHidden();
            EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("endOfDocumentRadioButton"))->isChecked());
            auto *count = dialog.findChild<controls::NumericField *>(QStringLiteral("addPagesCountTextField"));
            EXPECT_EQ(count->lineEdit()->text(), QStringLiteral("1"));
            // The 3 has to replace the 1 already shown, not join it, for the count of 3 expected
            // below.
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

    // An emptied count beeps and shows 1 when editing ends (Return also adds the pages).
    int refusals = 0;
    QString shown;
    const auto after = driveDialog<QDialog>(
        [&](QDialog &dialog) {
            hintVisible = !dialog.findChild<QLabel *>(QStringLiteral("numberOfPagesNeededForFlowImages"))->isHidden();
            clickButton(dialog, QStringLiteral("After selected page"));
            auto *count = dialog.findChild<controls::NumericField *>(QStringLiteral("addPagesCountTextField"));
            // Connected before typing, so a refusal while the 7 is typed or deleted would count
            // too; one is expected in all.
            QObject::connect(count, &controls::NumericField::refused, [&] { ++refusals; });
            vellora::testing::typeInto(*count, QStringLiteral("7"));
            // Deletes the only digit, so Return meets an empty field. No click on Add follows:
            // Return itself has to accept the dialog.
            QTest::keyClick(count, Qt::Key_Backspace);
            QTest::keyClick(count, Qt::Key_Return);
            shown = count->lineEdit()->text();
        },
        [&] {
            return sheet.run({true, QString()});
        });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->place, model::AddPagesPlace::AfterCurrentPage);
    EXPECT_EQ(after->count, 1);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(shown, QStringLiteral("1"));
    EXPECT_FALSE(hintVisible);

    // Cancelling has to give an empty answer even though the same sheet has accepted twice before.
    EXPECT_FALSE(driveDialog<QDialog>([](QDialog &dialog) { clickButton(dialog, QStringLiteral("Cancel")); },
                                      [&] { return sheet.run({}); }));
}
