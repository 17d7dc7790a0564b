#include "app/QtUserInteraction.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vellora;

namespace {

// Clicks the button with the given title on the next modal alert once it shows.
void clickWhenShown(const QString &title, QString *seenInformative = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (seenInformative)
            *seenInformative = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            if (button->text() == title)
                return button->click();
        ADD_FAILURE() << "no button " << title.toStdString();
        box->reject();
    });
}

} // namespace

TEST(QtUserInteraction, AlertAnswersNameTheButtonChosen)
{
    app::QtUserInteraction port;
    QString informative;
    clickWhenShown("Don’t Save", &informative);
    EXPECT_EQ(model::showModalAlert("Save changes?", "They will be lost.", "Save", "Don’t Save"),
              model::AlertSecondButtonReturn);
    EXPECT_EQ(informative, QStringLiteral("They will be lost."));

    clickWhenShown("Save");
    EXPECT_EQ(model::showModalAlert("Save changes?", "", "Save", "Don’t Save"),
              model::AlertFirstButtonReturn);

    clickWhenShown("Delete");
    EXPECT_TRUE(model::displayCautionAlertTwoButtons("Delete?", "", "Delete", "Keep"));
    clickWhenShown("Keep");
    EXPECT_FALSE(model::displayCautionAlertTwoButtons("Delete?", "", "Delete", "Keep"));
}

TEST(QtUserInteraction, SingleButtonAlertShowsOnlyThatButton)
{
    app::QtUserInteraction port;
    int buttons = -1;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        buttons = static_cast<int>(box->buttons().size());
        box->buttons().first()->click();
    });
    EXPECT_EQ(model::showModalAlert("Exported", "", "OK"), model::AlertFirstButtonReturn);
    EXPECT_EQ(buttons, 1);
}
