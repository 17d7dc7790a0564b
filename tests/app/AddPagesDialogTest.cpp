#include "app/AddPagesDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vellora;

namespace {

// Once the dialog shows: runs the step on it, then clicks the button with the title.
template <typename Step>
void whenShown(const QString &button, Step step)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
        for (QAbstractButton *candidate : dialog->findChild<QDialogButtonBox *>()->buttons()) {
            if (candidate->text() == button)
                return candidate->click();
        }
        ADD_FAILURE() << "no button " << button.toStdString();
        dialog->reject();
    });
}

} // namespace

TEST(AddPagesDialog, AnswersTheCountAndPlaceOrNothingWhenCancelled)
{
    app::AddPagesDialog sheet;
    bool relativeEnabled = true;
    bool hintVisible = false;
    whenShown(QStringLiteral("Add"), [&](QDialog &dialog) {
        auto *before = dialog.findChild<QRadioButton *>(QStringLiteral("beforeCurrentPageRadioButton"));
        relativeEnabled = before->isEnabled();
        hintVisible = !dialog.findChild<QLabel *>(QStringLiteral("numberOfPagesNeededForFlowImages"))->isHidden();
        EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("endOfDocumentRadioButton"))->isChecked());
        EXPECT_EQ(dialog.findChild<QSpinBox *>()->value(), 1);
        dialog.findChild<QSpinBox *>()->setValue(3);
        dialog.findChild<QRadioButton *>(QStringLiteral("beginningOfDocumentRadioButton"))->setChecked(true);
    });
    const auto choice = sheet.run({false, QStringLiteral("Additional pages to fit all Auto-Flow images: 2")});
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->count, 3);
    EXPECT_EQ(choice->place, model::AddPagesPlace::BeginningOfDocument);
    EXPECT_FALSE(relativeEnabled);
    EXPECT_TRUE(hintVisible);

    whenShown(QStringLiteral("Add"), [&](QDialog &dialog) {
        hintVisible = !dialog.findChild<QLabel *>(QStringLiteral("numberOfPagesNeededForFlowImages"))->isHidden();
        dialog.findChild<QRadioButton *>(QStringLiteral("afterCurrentPageRadioButton"))->setChecked(true);
    });
    const auto after = sheet.run({true, QString()});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->place, model::AddPagesPlace::AfterCurrentPage);
    EXPECT_FALSE(hintVisible);

    whenShown(QStringLiteral("Cancel"), [](QDialog &) {});
    EXPECT_FALSE(sheet.run({}));
}
