/*
 * Checks the question about an already existing file, first as a plain mapping from button index
 * to answer, then in the alert itself. Both tests lean on buttonTitles(): its order gives the
 * meaning of each index and is also the order in which the buttons must stand from left to right.
 * The second test asks one question object repeatedly over a window that is minimized before each
 * alert.
 */
#include "app/QtExistingFileQuestion.h"

#include "support/DialogDriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace vellora;
using exporting::DuplicateFileChoice;
using vellora::testing::clickButton;
using vellora::testing::driveDialog;

namespace {

// The buttons' texts in the order they stand in the alert.
QStringList buttonsLeftToRight(QMessageBox &box)
{
    QList<QAbstractButton *> shown = box.buttons();
    // buttons() does not promise the order on screen, so the positions decide: buttons at x = 200,
    // 10 and 100 come out as 10, 100, 200. The box must already be laid out.
    std::sort(shown.begin(), shown.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
    QStringList texts;
    for (QAbstractButton *button : shown)
        texts << button->text();
    return texts;
}

} // namespace

TEST(QtExistingFileQuestion, ButtonsMapToTheirAnswersAndAnyOtherEndingIsStop)
{
    const QStringList titles = app::QtExistingFileQuestion::buttonTitles();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Replace"), QStringLiteral("Skip"), QStringLiteral("Add Digit"),
                                   QStringLiteral("Stop")}));
    // Indices 0 to 3 are the four titles; -1 and 4 lie just outside on either side and must fall
    // back to Stop, the answer that replaces nothing.
    const struct
    {
        qsizetype index;
        DuplicateFileChoice expected;
    } cases[] = {
        {0, DuplicateFileChoice::Replace}, {1, DuplicateFileChoice::Skip},  {2, DuplicateFileChoice::AddDigit},
        {3, DuplicateFileChoice::Stop},    {-1, DuplicateFileChoice::Stop}, {4, DuplicateFileChoice::Stop},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::QtExistingFileQuestion::choiceForButton(c.index), c.expected) << c.index;
}

TEST(QtExistingFileQuestion, EachWayOfEndingTheAlertGivesItsAnswer)
{
    QWidget window;
    window.show();
    window.showMinimized();
    app::QtExistingFileQuestion question(&window);
    // The last three rows end the alert without clicking a button directly: Escape and closing
    // must stop, while Return must replace.
    const struct
    {
        const char *what;
        std::function<void(QMessageBox &)> end;
        DuplicateFileChoice expected;
    } cases[] = {
        {"Replace", [](QMessageBox &box) { clickButton(box, QStringLiteral("Replace")); },
         DuplicateFileChoice::Replace},
        {"Skip", [](QMessageBox &box) { clickButton(box, QStringLiteral("Skip")); }, DuplicateFileChoice::Skip},
        {"Add Digit", [](QMessageBox &box) { clickButton(box, QStringLiteral("Add Digit")); },
         DuplicateFileChoice::AddDigit},
        {"Stop", [](QMessageBox &box) { clickButton(box, QStringLiteral("Stop")); }, DuplicateFileChoice::Stop},
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, DuplicateFileChoice::Stop},
        {"closed", [](QMessageBox &box) { box.close(); }, DuplicateFileChoice::Stop},
        {"Return", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, DuplicateFileChoice::Replace},
    };
    for (const auto &c : cases) {
        // Names the case in failures from inside the callback as well as from the answer check
        // below.
        SCOPED_TRACE(c.what);
        const DuplicateFileChoice answer = driveDialog<QMessageBox>(
            [&](QMessageBox &box) {
                EXPECT_EQ(box.text(),
                          QStringLiteral("The file \"Sheet_001.pdf\" already exists in the destination folder."));
                EXPECT_EQ(box.icon(), QMessageBox::Question);
                EXPECT_EQ(buttonsLeftToRight(box), app::QtExistingFileQuestion::buttonTitles());
                // The window came forward from where it was minimized.
                EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
                // Comes last because it ends the alert; the checks above need it still open.
                c.end(box);
            },
            [&] { return question.askWhatToDoWithDuplicateFile(QStringLiteral("Sheet_001.pdf")); });
        EXPECT_EQ(answer, c.expected);
        // The alert brought the window forward, so it is minimized again to give the next case the
        // same start.
        window.showMinimized();
    }
}
