// The export history: its rows, counts, conclusion texts, table data and text form.
#include "support/ExportFixture.h"
#include "support/VariantCompare.h"

#include "export/ExportHistory.h"
#include "model/ListDateText.h"
#include "model/keys/OutputLogKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vellora::exporting {
namespace {

namespace row = model::keys::outputLog;

// Gives the tests short ways to append file rows and to read the row types back, on the history
// that the base fixture owns.
class ExportHistoryTest : public testing::ExportTest
{
protected:
    // One file row of the run under way, as the run fills it.
    void addFileRow(const QString &path, ExportErrorCode code = ExportOk, bool warning = false)
    {
        // This appends a row, and the calls after it write to whichever row is last, so a row must
        // be filled before the next one is added.
        history().initOneExportLogEntry();
        history().setLastLogEntry(path, row::exportFilePath);
        if (warning)
            history().markLastRowWarning(QStringLiteral("/pictures/beach.jpg"), 1);
        // An error set after a warning leaves the row type at warning and adds a code and a second
        // message. That is the state of a page whose picture failed and whose file could not be
        // made afterwards.
        if (code != ExportOk) {
            history().setLastLogEntry(code, row::customErrorCode);
            history().setLastLogEntry(exportErrorMessage(code, 2), row::customErrorMessage);
        }
    }
    // Reads the types as plain numbers, so a test can state the whole sequence of rows in one
    // comparison.
    QList<int> rowTypes()
    {
        QList<int> types;
        for (const QVariant &entry : history().outputLogArray())
            types.append(entry.toMap().value(row::type).toInt());
        return types;
    }
};

TEST_F(ExportHistoryTest, AFileRowStartsWithItsDefaultsAndTheStartTime)
{
    history().prepareOutputLogForNewExport();
    // The media clock is set before the row is made, because elapsed time is measured from the
    // making of the row.
    mediaTime = 250.0;
    history().initOneExportLogEntry();
    // The whole row is compared, so a key added to or dropped from the defaults fails here. A size
    // of -1 stands for not known yet, and the table shows it as a dash.
    const QVariantMap expected{
        {row::type, 0},
        {row::customErrorCode, 0},
        {row::customErrorMessage, QStringLiteral("OK")},
        {row::applescriptErrorCode, 0},
        {row::exportFilePath, QString()},
        {row::creationDate, pinnedMoment()},
        {row::fileSizeNumber, qlonglong(-1)},
        {row::outputTime, QStringLiteral("-")},
        {row::overwritePrevious, false},
    };
    EXPECT_TRUE(testing::variantsIdentical(history().outputLogArray().last(), expected));
    // 251.236 less the start at 250.0 is 1.236 seconds, which is shown with two decimals as 1.24
    // s.
    mediaTime = 251.236;
    EXPECT_EQ(history().elapsedTimeString(), QStringLiteral("1.24 s"));
}

TEST_F(ExportHistoryTest, ErrorMessagesOfOneFileJoinOnNewLinesAndOKReplaces)
{
    // Messages are joined by a carriage return, and OK never stands beside another message: it
    // replaces what is there and is replaced by what follows. So first, OK, second ends as second
    // alone.
    const struct
    {
        QStringList messages;
        const char *stored;
    } cases[] = {
        {{QStringLiteral("first"), QStringLiteral("second")}, "first\rsecond"},
        {{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}, "first\rsecond\rthird"},
        {{QStringLiteral("first"), QStringLiteral("OK")}, "OK"},
        {{QStringLiteral("OK"), QStringLiteral("first")}, "first"},
        {{QStringLiteral("first"), QStringLiteral("OK"), QStringLiteral("second")}, "second"},
    };
    for (const auto &c : cases) {
        history().clearOutputLog();
        // A new row already holds OK, so the first message of each case replaces that instead of
        // being joined to it.
        history().initOneExportLogEntry();
        for (const QString &message : c.messages)
            history().setLastLogEntry(message, row::customErrorMessage);
        EXPECT_EQ(history().getOutputLogEntry(row::customErrorMessage, 0).toString(), QString::fromUtf8(c.stored));
    }
    // Two warnings of one file: a warning row with both messages.
    history().clearOutputLog();
    history().initOneExportLogEntry();
    // The message takes only the file name from the path, together with the page number.
    history().markLastRowWarning(QStringLiteral("/p/a.jpg"), 3);
    history().markLastRowWarning(QStringLiteral("/p/b.tif"), 3);
    // The second warning adds its message and leaves the row type as the first one set it.
    EXPECT_EQ(history().getOutputLogEntry(row::type, 0).toInt(), int(RowFileWithWarnings));
    EXPECT_EQ(history().getOutputLogEntry(row::customErrorMessage, 0).toString(),
              QStringLiteral("Error importing 'a.jpg' (page 3)\rError importing 'b.tif' (page 3)"));
}

TEST_F(ExportHistoryTest, RunsAreFramedByStartConclusionAndTrailerRows)
{
    EXPECT_FALSE(history().hasOutputLog());
    history().prepareOutputLogForNewExport();
    EXPECT_TRUE(history().hasOutputLog());
    history().addConclusionRows(model::OutputType::SinglePdf, false); // a run that wrote nothing
    // Start, conclusion and trailer row, in that order. A run without files still gets all three.
    EXPECT_EQ(rowTypes(), QList<int>({4, 2, 5}));
    EXPECT_EQ(history().getOutputLogEntry(row::conclusionString, 1).toString(),
              QStringLiteral("Export to PDF completed"));
    EXPECT_EQ(history().getOutputLogEntry(row::conclusionTotals, 1).toString(), QStringLiteral("OK: 0"));
    EXPECT_TRUE(testing::variantsIdentical(history().getOutputLogEntry(row::startedDate, 0), pinnedMoment()));

    history().prepareOutputLogForNewExport();
    addFileRow(QStringLiteral("/out/a.pdf"));
    history().addConclusionRows(model::OutputType::PdfPerPage, true);
    // The second run puts a row of type 3 before its start row, which the first run in an empty
    // history did not get. Its file row is at index 5, which places its conclusion at 6.
    EXPECT_EQ(rowTypes(), QList<int>({4, 2, 5, 3, 4, 0, 2, 5}));
    EXPECT_EQ(history().getOutputLogEntry(row::conclusionString, 6).toString(),
              QStringLiteral("Export to PDF stopped"));
    // Rows other than file rows hold only their own keys.
    EXPECT_EQ(history().outputLogArray().at(3).toMap().keys(), QStringList{row::type});

    history().clearOutputLog();
    EXPECT_FALSE(history().hasOutputLog());
    EXPECT_EQ(history().rowCount(), 0);
}

TEST_F(ExportHistoryTest, TotalsCountOnlyTheRunThatEndsAndAFailedWarningRowAsFailed)
{
    history().prepareOutputLogForNewExport();
    // A failure in an earlier run, there to show that the counts below leave it out.
    addFileRow(QStringLiteral("/out/old.pdf"), PageFileNotCreated);
    history().addConclusionRows(model::OutputType::PdfPerPage, false);

    history().prepareOutputLogForNewExport();
    // Rows 1 and 2 succeed, 3 has a warning, 4 is a skipped duplicate and 5 has both a warning and
    // an error. An error code outweighs the warning type, which makes 2 successes, 1 warning and 2
    // failures.
    addFileRow(QStringLiteral("/out/1.jpg"));
    addFileRow(QStringLiteral("/out/2.jpg"));
    addFileRow(QStringLiteral("/out/3.jpg"), ExportOk, true);
    addFileRow(QStringLiteral("/out/4.jpg"), DuplicateSkipped);
    // A picture failed, and then the image file could not be made either.
    addFileRow(QStringLiteral("/out/5.jpg"), ImageNotCreated, true);
    // The conclusion row is built by hand so that the counts are taken while it is the last row
    // and no trailer follows. The end of this test takes them again behind a complete run.
    history().addOutputLogEntry();
    history().setLastLogEntry(int(RowConclusion), row::type);
    EXPECT_EQ(history().successfulExportsCount(), 2);
    EXPECT_EQ(history().warningsCount(), 1);
    EXPECT_EQ(history().unsuccessfulExportsCount(), 2);
    history().clearOutputLog();

    // After clearing, the start row is at 0, the files are at 1 to 3 and the conclusion is at 4.
    history().prepareOutputLogForNewExport();
    addFileRow(QStringLiteral("/out/1.jpg"));
    addFileRow(QStringLiteral("/out/2.jpg"), ExportOk, true);
    addFileRow(QStringLiteral("/out/3.jpg"), ImageNotCreated);
    history().addConclusionRows(model::OutputType::ImagePerPage, false);
    EXPECT_EQ(history().getOutputLogEntry(row::conclusionString, 4).toString(),
              QStringLiteral("Export to Images completed"));
    // The OK figure includes files with warnings: 1 success and 1 warning make 2.
    EXPECT_EQ(history().getOutputLogEntry(row::conclusionTotals, 4).toString(),
              QStringLiteral("OK: 2 (1 with warnings), failed: 1"));
    // The run has ended (its trailer is the last row): the counts are still its own.
    EXPECT_EQ(history().successfulExportsCount(), 1);
    EXPECT_EQ(history().warningsCount(), 1);
    EXPECT_EQ(history().unsuccessfulExportsCount(), 1);
}

TEST_F(ExportHistoryTest, CountsOfTooShortAHistoryAreZero)
{
    EXPECT_EQ(history().successfulExportsCount(), 0);
    // A lone file row, with no start row before it, is not counted either, although it would be a
    // success within a run.
    history().initOneExportLogEntry();
    EXPECT_EQ(history().successfulExportsCount(), 0);
    EXPECT_EQ(history().warningsCount(), 0);
    EXPECT_EQ(history().unsuccessfulExportsCount(), 0);
    history().setLastLogEntry(QStringLiteral("x"), row::outputTime);
    history().clearOutputLog();
    history().setLastLogEntry(QStringLiteral("x"), row::outputTime); // no row: nothing happens
    EXPECT_EQ(history().rowCount(), 0);
}

// These texts come from static and free functions, so no fixture or history is needed.
TEST(ExportHistoryTexts, ConclusionsAndTotals)
{
    using model::OutputType;
    // The two PDF types share one wording. Printing and preview have no wording of their own,
    // which leaves just the ending with its leading space.
    const struct
    {
        OutputType type;
        bool stopped;
        const char *text;
    } conclusions[] = {
        {OutputType::SinglePdf, false, "Export to PDF completed"},
        {OutputType::PdfPerPage, true, "Export to PDF stopped"},
        {OutputType::ImagePerPage, false, "Export to Images completed"},
        {OutputType::ImagePerPage, true, "Export to Images stopped"},
        {OutputType::Printing, false, " completed"},
        {OutputType::Preview, true, " stopped"},
    };
    for (const auto &c : conclusions)
        EXPECT_EQ(ExportHistory::conclusionString(c.type, c.stopped), QString::fromUtf8(c.text));
    // The OK number is the sum of the first two values, so 1, 2 and 3 give OK: 3 (2 with
    // warnings), failed: 3. The warning and failure parts are left out when their count is zero.
    const struct
    {
        int s, w, f;
        const char *text;
    } totals[] = {
        {0, 0, 0, "OK: 0"},
        {3, 0, 0, "OK: 3"},
        {3, 1, 0, "OK: 4 (1 with warnings)"},
        {0, 0, 2, "OK: 0, failed: 2"},
        {1, 2, 3, "OK: 3 (2 with warnings), failed: 3"},
    };
    for (const auto &t : totals)
        EXPECT_EQ(ExportHistory::conclusionTotals(t.s, t.w, t.f), QString::fromUtf8(t.text));
    EXPECT_EQ(exportErrorMessage(PageFileNotCreated, 7), QStringLiteral("Error creating PDF file for page 7"));
    // The page number may be left out for messages that don't name a page.
    EXPECT_EQ(exportErrorMessage(UserCanceled), QStringLiteral("User canceled"));
}

TEST_F(ExportHistoryTest, TableCellsByRowType)
{
    QTemporaryDir folder;
    // One path gets a real file and the other never does, so the missing file checks further down
    // have both cases.
    const QString kept = QDir(folder.path()).filePath(QStringLiteral("Sheet_001.pdf"));
    const QString gone = QDir(folder.path()).filePath(QStringLiteral("Sheet_002.pdf"));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(2048, 'x')) == 2048);
    file.close();

    // The rows are: 0 start, 1 the kept file, 2 a skipped duplicate, 3 a file with a warning, 4
    // the conclusion, 5 the trailer. The row numbers below rest on this order.
    history().prepareOutputLogForNewExport();
    addFileRow(kept);
    // The size cell is made from this stored number: 2048 bytes are shown as 2.0 KB.
    history().setLastLogEntry(qlonglong(2048), row::fileSizeNumber);
    history().setLastLogEntry(QStringLiteral("0.52 s"), row::outputTime);
    history().setLastLogEntry(true, row::overwritePrevious);
    addFileRow(gone, DuplicateSkipped);
    addFileRow(gone, ExportOk, true);
    history().addConclusionRows(model::OutputType::PdfPerPage, false);

    const QString started = history().formattedDateWithSeconds(pinnedMoment());
    // Date and time are looked for separately, which leaves open what the formatter puts between
    // them.
    EXPECT_TRUE(started.contains(QStringLiteral("3/5/24")) && started.contains(QStringLiteral("2:07:09")))
        << qPrintable(started);
    EXPECT_EQ(history().formattedDateWithSeconds(QDateTime()), QStringLiteral("Unknown date"));

    using H = ExportHistory;
    EXPECT_EQ(history().cellText(0, H::ColumnFile), QStringLiteral("Started ") + started);
    // No value means that this kind of row has no text in that column. That differs from a file
    // row with an unknown value, which shows a dash.
    EXPECT_EQ(history().cellText(0, H::ColumnStatus), std::nullopt);
    EXPECT_EQ(history().cellText(1, H::ColumnFile), QStringLiteral("Sheet_001.pdf"));
    EXPECT_EQ(history().cellText(1, H::ColumnSize), QStringLiteral("2.0 KB"));
    EXPECT_EQ(history().cellText(1, H::ColumnCreated), started);
    EXPECT_EQ(history().cellText(1, H::ColumnTime), QStringLiteral("0.52 s"));
    EXPECT_EQ(history().cellText(1, H::ColumnOverwrite), QStringLiteral("Yes"));
    // U+FFFC, the object replacement character, stands before the status text in the cell. The
    // model's display data further down gives the bare OK.
    EXPECT_EQ(history().cellText(1, H::ColumnStatus), QStringLiteral("\uFFFC  OK"));
    EXPECT_EQ(history().cellText(2, H::ColumnSize), QStringLiteral("-"));
    EXPECT_EQ(history().cellText(2, H::ColumnOverwrite), QStringLiteral("No"));
    EXPECT_EQ(history().cellText(4, H::ColumnFile), QStringLiteral("Export to PDF completed"));
    // Row 1 succeeded and row 3 has a warning, which makes 2 OK; the skipped duplicate in row 2 is
    // the one failure.
    EXPECT_EQ(history().cellText(4, H::ColumnStatus), QStringLiteral("OK: 2 (1 with warnings), failed: 1"));
    EXPECT_EQ(history().cellText(4, H::ColumnSize), std::nullopt);
    EXPECT_EQ(history().cellText(5, H::ColumnFile), std::nullopt);
    // Row 6 is past the end of the six rows and gives no value.
    EXPECT_EQ(history().cellText(6, H::ColumnFile), std::nullopt);

    EXPECT_EQ(history().statusIcon(1), StatusIcon::Completed);
    // The error code decides here, since row 2 is an ordinary file row by type. Row 3 has no error
    // and gets its icon from the warning type.
    EXPECT_EQ(history().statusIcon(2), StatusIcon::Exclamation);
    EXPECT_EQ(history().statusIcon(3), StatusIcon::Warning);
    EXPECT_EQ(history().statusIcon(4), StatusIcon::None);

    // Going through the base class uses the model as a view does, with the default parent and
    // display role that QAbstractItemModel declares.
    const QAbstractItemModel &model = history();
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.data(model.index(1, H::ColumnStatus)).toString(), QStringLiteral("OK"));
    EXPECT_FALSE(model.data(model.index(1, H::ColumnFile), H::FileMissingRole).toBool());
    EXPECT_TRUE(model.data(model.index(2, H::ColumnFile), H::FileMissingRole).toBool());
    // The role has to follow the disk and not a value stored with the row: the same index reports
    // a missing file once the file is deleted, with no change to the history.
    EXPECT_TRUE(file.remove());
    EXPECT_TRUE(model.data(model.index(1, H::ColumnFile), H::FileMissingRole).toBool());
    // Only the file rows, 1 to 3, can be selected; start, conclusion and trailer can't.
    const QList<bool> selectable{false, true, true, true, false, false};
    for (int r = 0; r < selectable.size(); ++r)
        EXPECT_EQ(model.flags(model.index(r, 0)).testFlag(Qt::ItemIsSelectable), selectable[r]) << "row " << r;
    EXPECT_EQ(ExportHistory::rowHeightForType(RowTrailer), 1);
    // The height is limited at both ends: 420 is cut to 200, and 3 is raised to the 17 passed as
    // second argument.
    EXPECT_EQ(ExportHistory::fileRowHeight(420.0, 17), 200);
    EXPECT_EQ(ExportHistory::fileRowHeight(3.0, 17), 17);
}

TEST_F(ExportHistoryTest, OpenAndRevealOnlyFilesThatSucceededAndStillExist)
{
    QTemporaryDir folder;
    // Creates an empty file and returns its path. It uses EXPECT because the ASSERT macros return
    // without a value and don't compile in a function that returns one.
    auto make = [&](const char *name) {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    const QString a = make("a.pdf"), b = make("b.pdf"), c = make("c.pdf");
    history().prepareOutputLogForNewExport();
    addFileRow(a);
    addFileRow(b, PageFileNotCreated);
    addFileRow(c, ExportOk, true);
    addFileRow(QDir(folder.path()).filePath(QStringLiteral("gone.pdf")));
    history().addConclusionRows(model::OutputType::PdfPerPage, false);
    // The selection is out of order and has rows of every sort: 4 is a file that was never made, 2
    // failed, 0 and 5 are no file rows and 99 does not exist. What remains comes back in row
    // order, a before c.
    EXPECT_EQ(history().filesToOpen({4, 3, 2, 1, 0, 5, 99}, model::OutputType::PdfPerPage), QStringList({a, c}));
    EXPECT_EQ(history().filesToReveal({3, 1}), QStringList({a, c}));
    // Row 1 opens for a PDF run, as shown above, but the printing type yields nothing to open.
    EXPECT_TRUE(history().filesToOpen({1}, model::OutputType::Printing).isEmpty());
    EXPECT_TRUE(history().filesToOpen({}, model::OutputType::SinglePdf).isEmpty());
}

TEST_F(ExportHistoryTest, SavedTextOfARunWithEveryRowKind)
{
    QTemporaryDir folder;
    // The file itself is never created. The text is built from the row alone, so its status is
    // still OK.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Holiday_001.pdf"));
    history().prepareOutputLogForNewExport();
    addFileRow(path);
    history().setLastLogEntry(qlonglong(512), row::fileSizeNumber);
    history().setLastLogEntry(QStringLiteral("0.25 s"), row::outputTime);
    addFileRow(QStringLiteral("/out/Holiday_002.pdf"), DuplicateSkipped);
    // Joined to the skip message by a carriage return in the row. The saved text has to show it as
    // a line of its own, with a newline instead.
    history().setLastLogEntry(QStringLiteral("A second message."), row::customErrorMessage);
    history().addConclusionRows(model::OutputType::PdfPerPage, false);

    const QString date = history().formattedDateWithSeconds(pinnedMoment());
    // The header closes with two newlines and the run opens with two more before Started. The
    // first file has its size and duration filled in, while the second keeps the defaults, which
    // appear as dashes.
    const QString expected =
        QStringLiteral("Export History\n\nCreated by Quennel Vellora Pro 8\n\n") + QStringLiteral("Date: ")
        + model::formattedDateForList(pinnedMoment()) + QStringLiteral("\n\n") + QString(47, QLatin1Char('='))
        + QStringLiteral("\n\n") + QStringLiteral("\n\nStarted ") + date + QStringLiteral("\n\n")
        + QStringLiteral("File: Holiday_001.pdf\nPath: ") + path + QStringLiteral("\n")
        + QStringLiteral("Size: 512 bytes\nStart time: ") + date + QStringLiteral("\n")
        + QStringLiteral("Duration: 0.25 s\nOverwrite previous: No\nStatus: \uFFFC  OK\n\n")
        + QStringLiteral("File: Holiday_002.pdf\nPath: /out/Holiday_002.pdf\n")
        + QStringLiteral("Size: -\nStart time: ") + date + QStringLiteral("\n")
        + QStringLiteral("Duration: -\nOverwrite previous: No\n")
        + QStringLiteral("Status: \uFFFC  Export skipped. Duplicate file found.\nA second message.\n\n")
        + QStringLiteral("Export to PDF completed. OK: 1, failed: 1\n\n");
    EXPECT_EQ(history().historyText(pinnedMoment()), expected);

    const QString target = QDir(folder.path()).filePath(QStringLiteral("Untitled History.txt"));
    ASSERT_TRUE(history().saveOutputLog(target));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The moment was passed to historyText() by hand, but saving takes its own. The bytes can
    // match only because the fixture pins the clock.
    EXPECT_EQ(bytes, expected.toUtf8());
    EXPECT_FALSE(bytes.contains('\r'));
    // Hidden files are listed as well, so a temporary file left beside the saved one would show up
    // here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("Untitled History.txt")}));
}

TEST_F(ExportHistoryTest, AnEmptyHistorySavesTheHeaderAloneAndAFailedSaveWritesNothing)
{
    const QString header = QStringLiteral("Export History\n\nCreated by Quennel Vellora Pro 8\n\nDate: ")
                           + model::formattedDateForList(pinnedMoment()) + QStringLiteral("\n\n")
                           + QString(47, QLatin1Char('=')) + QStringLiteral("\n\n");
    EXPECT_EQ(history().historyText(pinnedMoment()), header);

    QTemporaryDir folder;
    QString error;
    // The folder named missing does not exist, so the file can't be opened for writing. The save
    // has to report that through its result and the error text, and must not create the path.
    const QString target = QDir(folder.path()).filePath(QStringLiteral("missing/History.txt"));
    EXPECT_FALSE(history().saveOutputLog(target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

// The export run fills a file row of its own and hands it over whole: added (the table
// selects it), then replacing its earlier state, each with the table model's signals.
TEST_F(ExportHistoryTest, ARowMadeElsewhereIsAddedAndReplacedWhole)
{
    history().prepareOutputLogForNewExport();
    // The listeners are connected after the start row went in, so they record only what happens to
    // the file row at index 1.
    QList<int> started;
    QList<int> inserted;
    QList<std::pair<QModelIndex, QModelIndex>> changed;
    QObject::connect(&history(), &ExportHistory::fileRowStarted, [&](int at) { started << at; });
    QObject::connect(&history(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int) { inserted << first; });
    QObject::connect(&history(), &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &to) {
        changed.append({from, to});
    });

    // The static functions work on a map that the caller owns, so a row can be filled without
    // touching the history or its model.
    QVariantMap made = ExportHistory::newFileRow(pinnedMoment());
    ExportHistory::setRowEntry(made, QStringLiteral("/out/a.pdf"), row::exportFilePath);
    history().addFileRow(made);
    // The history holds its own copy since addFileRow(). These edits stay in the local map until
    // replaceLastRow() hands them over.
    ExportHistory::markRowWarning(made, QStringLiteral("/p/a.jpg"), 1);
    ExportHistory::markRowWarning(made, QStringLiteral("/p/b.jpg"), 1);
    ExportHistory::setRowEntry(made, qlonglong(1234), row::fileSizeNumber);
    EXPECT_EQ(history().getOutputLogEntry(row::type, 1).toInt(), int(RowFile)) << "unchanged until handed over";
    history().replaceLastRow(made);

    EXPECT_EQ(started, QList<int>{1});
    EXPECT_EQ(inserted, QList<int>{1});
    // Three edits reach the views as a single change that covers the row from its first column to
    // its last.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].first, history().index(1, 0));
    EXPECT_EQ(changed[0].second, history().index(1, ExportHistory::ColumnCount - 1));
    EXPECT_TRUE(testing::variantsIdentical(history().outputLogArray().at(1), made));
    EXPECT_EQ(history().getOutputLogEntry(row::customErrorMessage, 1).toString(),
              QStringLiteral("Error importing 'a.jpg' (page 1)\rError importing 'b.jpg' (page 1)"));
    EXPECT_EQ(history().cellText(1, ExportHistory::ColumnFile), QStringLiteral("a.pdf"));
}

TEST_F(ExportHistoryTest, ScriptErrorStore)
{
    // The result is 0 while nothing is stored and 2 once an error is, whatever its number.
    EXPECT_EQ(history().evaluateAppleScriptReturnRecord(), 0);
    history().storeASReturnError(-1728, QString());
    EXPECT_EQ(history().evaluateAppleScriptReturnRecord(), 2);
    // A null message is kept as an empty string that is not null.
    EXPECT_TRUE(history().scriptErrorMessage().isEmpty() && !history().scriptErrorMessage().isNull());
    // A second error replaces the first; messages are not joined as they are in file rows.
    history().storeASReturnError(5, QStringLiteral("no such file"));
    EXPECT_EQ(history().scriptErrorMessage(), QStringLiteral("no such file"));
    history().clearASReturnError();
    EXPECT_EQ(history().evaluateAppleScriptReturnRecord(), 0);
    EXPECT_TRUE(history().scriptErrorMessage().isEmpty());
}

} // namespace
} // namespace vellora::exporting
