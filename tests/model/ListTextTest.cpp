/*
 * Checks two helpers for the file list: the text of a modification date, and the lookup from a
 * file's row to the run of rows that holds it.
 */
#include "model/FolderRuns.h"
#include "model/ListDateText.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace vellora::model;

TEST(ListDateText, ShortDateAndTimeOfTheLocale)
{
    // Keeps the default locale, which the helper follows at each call, and puts it back before the
    // checks.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime date(QDate(2024, 3, 5), QTime(14, 7), Qt::LocalTime);
    const QString text = formattedDateForList(date);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = formattedDateForList(date);
    QLocale::setDefault(previous);

    EXPECT_TRUE(text.contains(QStringLiteral("3/5/24"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2:07"))) << text.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("05.03.24"))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("14:07"))) << german.toStdString();
}

TEST(ListDateText, MissingDateIsUnknown)
{
    EXPECT_EQ(formattedDateForList(QDateTime()), QStringLiteral("Unknown modified date"));
}

TEST(FolderRuns, FindsTheRunHoldingARow)
{
    // The run is found by adding up the counts: row 4 lies past 3 + 1, so it is in run 2. Rows
    // outside the list, here 6 and -1, give 0.
    const QList<int> counts{3, 1, 2}; // rows 0-2, 3, 4-5
    struct Case
    {
        int row;
        int run;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2}, {6, 0}, {-1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(folderListRowForFileListRow(counts, c.row), c.run) << c.row;
    EXPECT_EQ(folderListRowForFileListRow({}, 0), 0);
}
