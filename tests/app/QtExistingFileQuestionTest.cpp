#include "app/QtExistingFileQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace vellora;
using exporting::DuplicateFileChoice;

namespace {

struct SeenAlert
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Once the alert shows, notes what it shows and ends it with `end`.
void endWhenShown(SeenAlert *seen, std::function<void(QMessageBox *)> end)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen->text = box->text();
        seen->icon = box->icon();
        QList<QAbstractButton *> shown = box->buttons();
        // In the order they stand in the alert.
        std::sort(shown.begin(), shown.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : shown)
            seen->buttons << button->text();
        end(box);
    });
}

void clickButton(QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == title)
            return button->click();
    ADD_FAILURE() << "no button " << title.toStdString();
    box->reject();
}

} // namespace

TEST(QtExistingFileQuestion, EachWayOfEndingTheAlertGivesItsAnswer)
{
    QWidget window;
    window.show();
    app::QtExistingFileQuestion question(&window);
    const struct
    {
        const char *what;
        std::function<void(QMessageBox *)> end;
        DuplicateFileChoice expected;
    } cases[] = {
        {"Replace", [](QMessageBox *box) { clickButton(box, QStringLiteral("Replace")); },
         DuplicateFileChoice::Replace},
        {"Skip", [](QMessageBox *box) { clickButton(box, QStringLiteral("Skip")); }, DuplicateFileChoice::Skip},
        {"Add Digit", [](QMessageBox *box) { clickButton(box, QStringLiteral("Add Digit")); },
         DuplicateFileChoice::AddDigit},
        {"Stop", [](QMessageBox *box) { clickButton(box, QStringLiteral("Stop")); }, DuplicateFileChoice::Stop},
        {"Escape", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }, DuplicateFileChoice::Stop},
        {"closed", [](QMessageBox *box) { box->close(); }, DuplicateFileChoice::Stop},
        {"Return", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }, DuplicateFileChoice::Replace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SeenAlert seen;
        endWhenShown(&seen, c.end);
        EXPECT_EQ(question.askWhatToDoWithDuplicateFile(QStringLiteral("Sheet_001.pdf")), c.expected);
        EXPECT_EQ(seen.text, QStringLiteral("The file \"Sheet_001.pdf\" already exists in the destination folder."));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("Replace"), QStringLiteral("Skip"),
                                             QStringLiteral("Add Digit"), QStringLiteral("Stop")}));
    }
}
