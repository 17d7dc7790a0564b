/*
 * Checks the export history table: how its rows look and size themselves, what its buttons do and
 * how file rows change while a run goes on. One fixture fills the shared history by hand through
 * addFile and reads the outcome from the view's table, model and geometry. A second one, derived
 * from it, sets up a document of three pages, starts real exports and watches the model's signals.
 * Rows are addressed by number: preparing an empty history puts a start row at 0, file rows
 * follow, and a conclusion and a trailer close the run. Looks also depend on the disk, so tests
 * create, leave out or delete files on purpose.
 */
#include "app/ExportHistoryView.h"
#include "export/OutputExport.h"

#include "support/ExportFixture.h"

#include "model/FileListEntry.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace vellora;
using exporting::ExportHistory;
using exporting::StatusIcon;
using vellora::testing::FakeUserInteraction;
namespace row = model::keys::outputLog;

namespace {

// The view is really shown, because the tests click into its table, grab its picture and wait for
// its layout. Google Test builds a new fixture object for each test, so neither rows nor files
// carry over from one test to the next.
class ExportHistoryViewTest : public vellora::testing::ExportTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the view is built on the root() it provides.
        ExportTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        view = std::make_unique<app::ExportHistoryView>(root(), nullptr);
        // The size matters: the status column stretches with the view, so this width decides how
        // messages wrap and how high their rows become.
        view->resize(900, 400);
        view->show();
    }
    void TearDown() override
    {
        // The view goes before the base fixture, because it was built on root() and must not
        // outlive it.
        view.reset();
        ExportTest::TearDown();
    }

    QString filePath(const QString &name) const { return m_files.filePath(name); }
    // Puts a one-byte file at the path, which is enough for checks that only ask whether it
    // exists. The result of open is checked with EXPECT because ASSERT needs a function that
    // returns void. The file is closed when it goes out of scope on return.
    QString existingFile(const QString &name)
    {
        const QString path = filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    // One file row; returns its index.
    int addFile(const QString &path, int code = exporting::ExportOk, const QStringList &messages = {},
                bool warning = false)
    {
        // The default arguments make a successful row without messages. Each further argument adds
        // to the entry, which is completed here before the history sees it.
        QVariantMap entry = ExportHistory::newFileRow(pinnedMoment());
        ExportHistory::setRowEntry(entry, path, row::exportFilePath);
        // A success sets no code at all, so the entry stays as newFileRow made it.
        if (code != exporting::ExportOk)
            ExportHistory::setRowEntry(entry, code, row::customErrorCode);
        // Entries under this key add up instead of replacing one another: two calls give a row of
        // two lines, and forty calls give a tip with forty messages.
        for (const QString &message : messages)
            ExportHistory::setRowEntry(entry, message, row::customErrorMessage);
        if (warning)
            ExportHistory::setRowEntry(entry, int(exporting::RowFileWithWarnings), row::type);
        // Started, then handed over whole once its file is done, as a run does.
        history().addFileRow(entry);
        // This addresses the newest row only, so no other row may be added between the two calls.
        history().replaceLastRow(entry);
        // The new row is the last one. After one start row the first file gets index 1, the second
        // index 2.
        return int(history().outputLogCount()) - 1;
    }

    QRect cellRect(int at, int column) const
    {
        // visualRect answers in coordinates of the viewport, so clicks, help events and grabs that
        // use the result must go to the viewport and not to the table around it.
        return view->table()->visualRect(view->table()->model()->index(at, column));
    }

    void click(int at, Qt::KeyboardModifiers modifiers = {})
    {
        // Without modifiers a click replaces the selection; with ControlModifier it toggles this
        // row and keeps the others.
        QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, modifiers, cellRect(at, 0).center());
    }

    std::unique_ptr<app::ExportHistoryView> view;

private:
    // Holds the files the rows name. It is removed with the fixture object, which is after
    // TearDown, so the view never outlives the paths it shows.
    QTemporaryDir m_files;
};

} // namespace

TEST_F(ExportHistoryViewTest, RowsShowTheirHeightsIconsAndMissingFilesInRed)
{
    // The rows come out as start 0, present 1, deleted 2, failed 3, warned 4, flooded 5,
    // conclusion 6 and trailer 7. The second prepare call then adds the separator at 8.
    history().prepareOutputLogForNewExport();
    const int start = 0;
    const int present = addFile(existingFile(QStringLiteral("a.pdf")));
    // The path is well formed but no file is made there, so the row is a success whose file is
    // missing.
    const int deleted = addFile(filePath(QStringLiteral("gone.pdf")));
    const int failed =
        addFile(QString(), exporting::DuplicateSkipped, {exporting::exportErrorMessage(exporting::DuplicateSkipped)});
    const QString longMessage = QStringLiteral("Error importing 'p.jpg' (page 1)");
    const int warned =
        addFile(existingFile(QStringLiteral("b.pdf")), exporting::ExportOk, {longMessage, longMessage}, true);
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << longMessage;
    const int flooded = addFile(existingFile(QStringLiteral("c.pdf")), exporting::ExportOk, many, true);
    history().addConclusionRows(model::OutputType::PdfPerPage, false);
    const int conclusion = flooded + 1, trailer = flooded + 2;
    // A separator only appears when a run follows another, which is why a second run is begun here
    // without any files.
    history().prepareOutputLogForNewExport();
    const int separator = trailer + 1;

    // The normal height depends on style and font, so it is read from the header, while the
    // special rows have fixed heights.
    const int standard = view->table()->verticalHeader()->defaultSectionSize();
    EXPECT_EQ(view->rowHeight(start), 11);
    EXPECT_EQ(view->rowHeight(conclusion), 18);
    EXPECT_EQ(view->rowHeight(trailer), 1);
    EXPECT_EQ(view->rowHeight(separator), 4);
    EXPECT_EQ(view->rowHeight(present), standard);
    // Two messages of one file take two lines; forty are cut at 200 points.
    EXPECT_GT(view->rowHeight(warned), view->rowHeight(present));
    EXPECT_EQ(view->rowHeight(flooded), 200);
    // A narrower status column makes a long message wrap.
    const int before = view->rowHeight(warned);
    // Must come before setting the width: a last section that stretches takes the remaining space
    // and would not keep the 60 points.
    view->table()->horizontalHeader()->setStretchLastSection(false);
    view->table()->setColumnWidth(ExportHistory::ColumnStatus, 60);
    EXPECT_GT(view->rowHeight(warned), before);

    const QPalette palette = view->table()->palette();
    // Icon and colour are judged apart. The deleted file keeps its Completed picture because the
    // export succeeded, yet its name is red because the file is gone; the warned one has a warning
    // picture and a normal name.
    const struct
    {
        int at;
        StatusIcon icon;
        bool red;
    } cases[] = {
        {present, StatusIcon::Completed, false},
        {deleted, StatusIcon::Completed, true},
        {failed, StatusIcon::Exclamation, true},
        {warned, StatusIcon::Warning, false},
    };
    auto *model = view->table()->model();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at);
        const app::HistoryCellLook status =
            app::historyCellLook(model->index(c.at, ExportHistory::ColumnStatus), palette);
        EXPECT_EQ(status.icon, c.icon);
        const app::HistoryCellLook file = app::historyCellLook(model->index(c.at, ExportHistory::ColumnFile), palette);
        // Only tells normal text colour from any other, so a change to the shade of red would
        // still pass. Both sides are compared as booleans: for present, the colour equals the
        // palette's text and red is false, so true equals true.
        EXPECT_EQ(file.color == palette.color(QPalette::Text), !c.red);
    }
    EXPECT_TRUE(app::historyCellLook(model->index(conclusion, 0), palette).font.bold());
    EXPECT_EQ(app::historyCellLook(model->index(conclusion, 0), palette).icon, StatusIcon::None);
    EXPECT_TRUE(app::historyCellLook(model->index(trailer, 0), palette).rule);
    EXPECT_EQ(model->headerData(ExportHistory::ColumnCreated, Qt::Horizontal).toString(), QStringLiteral("Start"));

    // Deleting a file turns its name red at the next look.
    QFile::remove(filePath(QStringLiteral("a.pdf")));
    // Nothing is signalled or refreshed between the removal and this call, so the look has to ask
    // the disk each time and may not remember an earlier answer.
    EXPECT_NE(app::historyCellLook(model->index(present, 0), palette).color, palette.color(QPalette::Text));
}

TEST_F(ExportHistoryViewTest, StatusPicturesAreDrawnInTheirColours)
{
    history().prepareOutputLogForNewExport();
    const int present = addFile(existingFile(QStringLiteral("a.pdf")));
    const int failed = addFile(filePath(QStringLiteral("b.pdf")), exporting::PageFileNotCreated, {QStringLiteral("x")});
    // Taken once, after both rows are in; the counts below read this copy and not the live widget.
    const QImage shot = view->table()->viewport()->grab().toImage();
    // Counts the pixels of the row's status picture that are mostly of one channel.
    auto count = [&](int at, auto isColour) {
        // Only the first 20 points of the status cell are searched. The name of b.pdf is red too,
        // since that file does not exist, and must not be counted as part of the picture.
        const QRect cell = cellRect(at, ExportHistory::ColumnStatus);
        int found = 0;
        // The cell is measured in points and the grab in device pixels. At a ratio of 2, point
        // (10, 30) reads pixel (20, 60), so one pixel is sampled per point and the counts stay
        // comparable between screens.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + 20; ++x)
                found += isColour(shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio())) ? 1 : 0;
        return found;
    };
    // A colour counts only if its own channel is high and the other two are low. White fails
    // because all its channels are high, black because all are low, so background and text add
    // nothing to either count.
    auto green = [](const QColor &c) { return c.green() > 140 && c.red() < 100 && c.blue() < 120; };
    auto red = [](const QColor &c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    EXPECT_GT(count(present, green), 20);
    // The zero matters as much as the count above: it shows that the picture is green alone and
    // not a mix of both.
    EXPECT_EQ(count(present, red), 0);
    EXPECT_GT(count(failed, red), 20);
    EXPECT_EQ(count(failed, green), 0);
}

TEST_F(ExportHistoryViewTest, OpenAndRevealTakeTheSelectedFilesThatWereWrittenAndStillExist)
{
    history().prepareOutputLogForNewExport();
    const QString a = existingFile(QStringLiteral("a.pdf"));
    const QString b = existingFile(QStringLiteral("b.pdf"));
    const int present = addFile(a);
    const int deleted = addFile(filePath(QStringLiteral("gone.pdf")));
    // This file exists on disk but the row has an error code, so it can show that existence alone
    // does not make a file count as written by the export.
    const int failed = addFile(existingFile(QStringLiteral("old.pdf")), exporting::DuplicateSkipped);
    const int warned = addFile(b, exporting::ExportOk, {QStringLiteral("Error importing 'p.jpg' (page 4)")}, true);
    history().addConclusionRows(model::OutputType::PdfPerPage, false);
    const int conclusion = warned + 1;
    // Set explicitly, because the output type decides whether anything opens at all, as the end of
    // this test shows.
    globals().set(model::schema::output::outputType, model::OutputType::PdfPerPage);

    // Start and conclusion rows cannot be selected; with nothing selected Open and
    // Reveal are off, and their actions beep.
    click(0);
    click(conclusion);
    EXPECT_TRUE(view->selectedRows().isEmpty());
    EXPECT_FALSE(view->openButton()->isEnabled());
    EXPECT_FALSE(view->revealButton()->isEnabled());
    // The methods are called directly, because click() on a disabled button does nothing and would
    // never reach them. Each call beeps once, which makes the 2 expected below.
    view->openSelectedFiles();
    view->revealSelectedFiles();
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 2);
    EXPECT_TRUE(opener().openedFiles.isEmpty());
    EXPECT_TRUE(opener().revealedFiles.isEmpty());

    // A plain click starts the selection with one row, and the Ctrl clicks then add to it. They go
    // upwards, from failed to present, while selectedRows is expected in table order, so the click
    // order must not show in the result. The conclusion is clicked as well and stays out.
    click(warned);
    for (int at : {failed, deleted, present, conclusion})
        click(at, Qt::ControlModifier);
    EXPECT_EQ(view->selectedRows(), (QList<int>{present, deleted, failed, warned}));
    EXPECT_TRUE(view->openButton()->isEnabled());
    EXPECT_TRUE(view->revealButton()->isEnabled());

    view->revealButton()->click();
    // Four rows are selected but two paths arrive: deleted has no file and failed was not written.
    // The outer list has one element, so both files were handed over in a single call.
    EXPECT_EQ(opener().revealedFiles, (QList<QStringList>{{a, b}}));
    view->openButton()->click();
    EXPECT_EQ(opener().openedFiles, (QStringList{a, b}));

    // A double click opens as well; after a print nothing opens.
    opener().openedFiles.clear();
    // Reduces the selection to one row first; with the earlier one still standing, the result
    // could contain b as well.
    click(present);
    QTest::mouseDClick(view->table()->viewport(), Qt::LeftButton, {}, cellRect(present, 0).center());
    EXPECT_EQ(opener().openedFiles, QStringList{a});
    // The selection is left as it was, so the output type is the only thing that can keep the file
    // from opening.
    globals().set(model::schema::output::outputType, model::OutputType::Printing);
    opener().openedFiles.clear();
    view->openSelectedFiles();
    EXPECT_TRUE(opener().openedFiles.isEmpty());
}

TEST_F(ExportHistoryViewTest, SaveHistoryWritesTheTextWhereTheDialogSays)
{
    history().prepareOutputLogForNewExport();
    addFile(existingFile(QStringLiteral("a.pdf")));
    history().addConclusionRows(model::OutputType::PdfPerPage, false);
    view->prepareForOpening();
    // Stops here if the button is off, since the click would then do nothing and no dialog would
    // come up.
    ASSERT_TRUE(view->saveButton()->isEnabled());

    view->saveButton()->click();
    // The dialog is a child of the view and is found by its object name. The check has to end the
    // test on failure because the pointer is used right after it.
    auto *dialog = view->findChild<QFileDialog *>(QStringLiteral("saveHistoryDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible()); // open, not waiting: the test goes on meanwhile
    EXPECT_EQ(dialog->labelText(QFileDialog::FileName), QStringLiteral("Save export history as:"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    const QString path = filePath(QStringLiteral("history.txt"));
    dialog->selectFile(path);
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so going
    // through the base class still runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept(); // as the dialog's Save button does

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Export History\n\nCreated by ")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("File: a.pdf\nPath: ") + filePath(QStringLiteral("a.pdf")) + QLatin1Char('\n')));
    // The 1 counts the single file row added above.
    EXPECT_TRUE(text.contains(QStringLiteral("Export to PDF completed. OK: 1\n\n")));

    // A folder that does not exist: a beep and the reason in an alert; nothing is written.
    EXPECT_FALSE(view->saveHistoryTo(filePath(QStringLiteral("no/such/history.txt"))));
    // The count covers the whole test, so it also shows that the successful save before made no
    // sound.
    EXPECT_EQ(user().count(FakeUserInteraction::Kind::Beep), 1);
    ASSERT_NE(user().last(FakeUserInteraction::Kind::AlertSheet), nullptr);
    EXPECT_FALSE(user().last(FakeUserInteraction::Kind::AlertSheet)->message.isEmpty());
}

TEST_F(ExportHistoryViewTest, ButtonsFollowTheRowsTheSelectionAndTheRun)
{
    // No history: the text shows and only Done works.
    view->prepareForOpening();
    EXPECT_TRUE(view->emptyLabel()->isVisible());
    EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("No export history"));
    for (QPushButton *button : {view->openButton(), view->revealButton(), view->saveButton(), view->clearButton()})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(view->doneButton()->isEnabled());

    // A file row started by a run is selected alone.
    history().prepareOutputLogForNewExport();
    addFile(existingFile(QStringLiteral("a.pdf")));
    // Adding this row must also drop the selection of the first one; otherwise two rows would be
    // returned below.
    const int second = addFile(existingFile(QStringLiteral("b.pdf")));
    EXPECT_EQ(view->selectedRows(), QList<int>{second});
    history().addConclusionRows(model::OutputType::PdfPerPage, false);
    view->prepareForOpening();
    EXPECT_FALSE(view->emptyLabel()->isVisible());
    for (QPushButton *button : {view->openButton(), view->revealButton(), view->saveButton(), view->clearButton()})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();

    // Has to exist before the click, since a spy records only what is emitted after its creation.
    QSignalSpy done(view.get(), &app::ExportHistoryView::doneRequested);
    view->doneButton()->click();
    EXPECT_EQ(done.count(), 1);

    // No prepareForOpening follows, so table, label and buttons must follow the emptied history on
    // their own.
    view->clearButton()->click();
    EXPECT_FALSE(history().hasOutputLog());
    EXPECT_EQ(view->table()->model()->rowCount(), 0);
    EXPECT_TRUE(view->emptyLabel()->isVisible());
    EXPECT_FALSE(view->saveButton()->isEnabled());
    EXPECT_FALSE(view->clearButton()->isEnabled());
    EXPECT_FALSE(view->openButton()->isEnabled());
}

TEST_F(ExportHistoryViewTest, AThousandRowsAreOneViewWithoutAWidgetPerRow)
{
    history().prepareOutputLogForNewExport();
    for (int i = 0; i < 1000; ++i)
        addFile(filePath(QStringLiteral("p%1.pdf").arg(i)));
    history().addConclusionRows(model::OutputType::PdfPerPage, false);
    // Built after the rows are in, so it has to load a finished history at once, unlike the
    // fixture's view, which received the same rows one by one.
    app::ExportHistoryView another(root(), nullptr);
    // The start row, 1000 files, the conclusion and the trailer make 1003. The conclusion is
    // therefore at index 1001, which is the row measured below.
    EXPECT_EQ(another.table()->model()->rowCount(), 1003);
    // Leaves room for headers, buttons and scroll bars; a single widget per row would already
    // exceed it 25 times over.
    EXPECT_LT(another.findChildren<QWidget *>().size(), 40);
    EXPECT_EQ(another.rowHeight(1001), 18);
}

TEST_F(ExportHistoryViewTest, RowHeightsFollowTheWidthOfTheView)
{
    history().prepareOutputLogForNewExport();
    const QString message = QStringLiteral("Error importing 'a picture with a rather long name.jpg' (page 1)");
    const int warned = addFile(existingFile(QStringLiteral("b.pdf")), exporting::ExportOk, {message, message}, true);
    // Lets pending layout work finish, so that the height kept for comparison belongs to the
    // 900-point width.
    QCoreApplication::processEvents();
    const int narrow = view->rowHeight(warned);
    // The status column stretches with the view: wider, the messages need fewer lines.
    view->resize(1500, 400);
    // Heights are adjusted after the resize through the event loop and not within the call, so the
    // test polls for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->rowHeight(warned) < narrow; }, 2000));
    view->resize(900, 400);
    // Back at the old width the height must be exactly the old one, which shows that rows shrink
    // and grow again without keeping anything from the wider state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->rowHeight(warned) == narrow; }, 2000));
}

TEST_F(ExportHistoryViewTest, NarrowCellsShowWholeLinesAndTheirWholeTextAsAToolTip)
{
    history().prepareOutputLogForNewExport();
    const QString name = QStringLiteral("Holiday in the mountains with the whole family_0001.pdf");
    const int file = addFile(
        existingFile(name), exporting::ExportOk,
        {QStringLiteral("Error importing 'one.jpg' (page 1)"), QStringLiteral("Error importing 'two.jpg' (page 1)")},
        true);
    const int flooded = addFile(existingFile(QStringLiteral("c.pdf")), exporting::ExportOk,
                                QStringList(40, QStringLiteral("Error importing 'p.jpg' (page 1)")), true);
    history().addConclusionRows(model::OutputType::PdfPerPage, false);
    const int conclusion = flooded + 1;
    QTableView *table = view->table();
    // As in the first test, stretching is switched off so that the status column keeps its 70
    // points.
    table->horizontalHeader()->setStretchLastSection(false);
    table->setColumnWidth(ExportHistory::ColumnFile, 90);
    table->setColumnWidth(ExportHistory::ColumnStatus, 70);
    QCoreApplication::processEvents();

    // Asks for a tip as Qt does when the mouse rests: the event goes to the viewport with the
    // position both in its own and in screen coordinates. The tip is global to the application, so
    // an earlier one is hidden before.
    const auto tipAt = [&](int at, int column) {
        QToolTip::hideText();
        const QPoint point = cellRect(at, column).center();
        QHelpEvent help(QEvent::ToolTip, point, table->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(table->viewport(), &help);
        return QToolTip::text();
    };
    // A name wider than its column shows on one line, cut in its middle, and whole as a tip.
    const QPalette palette = table->palette();
    auto *model = table->model();
    const app::HistoryCellLook fileLook = app::historyCellLook(model->index(file, ExportHistory::ColumnFile), palette);
    const QString shown = app::historyCellFittedText(name, fileLook, QSize(80, 40));
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    // 0x2026 is the ellipsis. Together with the surviving start of the name and the missing line
    // break it shows that the name was shortened, not wrapped.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Hol")));
    EXPECT_EQ(tipAt(file, ExportHistory::ColumnFile), name);
    // Forty messages do not fit 200 points: the lines that fit, and all of them as a tip.
    EXPECT_EQ(view->rowHeight(flooded), 200);
    EXPECT_EQ(tipAt(flooded, ExportHistory::ColumnStatus).count(QStringLiteral("Error importing 'p.jpg'")), 40);
    // The totals of a run wrap in a narrow column, and their row grows to hold them.
    const QString totals = model->index(conclusion, ExportHistory::ColumnStatus).data().toString();
    const app::HistoryCellLook totalsLook =
        app::historyCellLook(model->index(conclusion, ExportHistory::ColumnStatus), palette);
    // The text gets the column's 70 points less 4 for margins, the same 66 that is passed to
    // historyCellFittedText below. The two must agree, or the lines counted would not be the lines
    // drawn.
    const int lines = app::historyCellLineCount(totals, totalsLook.font, 70 - 4);
    // With one line the formula below would give the plain 18 and prove nothing about growing.
    ASSERT_GT(lines, 1) << totals.toStdString();
    // One line fits the basic 18 points and each further one adds a line spacing. Three lines at a
    // spacing of 15 would give 18 + 2 × 15 = 48.
    EXPECT_EQ(view->rowHeight(conclusion), 18 + (lines - 1) * QFontMetrics(totalsLook.font).lineSpacing());
    // Starts as false, so the call has to report that nothing was cut for the check to pass.
    bool whole = false;
    app::historyCellFittedText(totals, totalsLook, QSize(66, view->rowHeight(conclusion)), &whole);
    EXPECT_TRUE(whole);
    // A cell that holds its text has no tip.
    table->setColumnWidth(ExportHistory::ColumnFile, 600);
    tipAt(file, ExportHistory::ColumnFile);
    // Qt takes a tip away with a short delay, so the text of the previous one may still be there
    // right after hideText.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }, 2000)) << QToolTip::text().toStdString();
}

// A real export run, watched through the view: a file row shows as being written (no
// status picture) until its file is complete, and a file that is not written never shows
// success, not even while its question is on the screen.
class ExportHistoryViewRunTest : public ExportHistoryViewTest
{
protected:
    // Prepares everything a run reads, in order: preferences, one picture per page, the picture
    // list, and only then the update that builds the pages. The watchers are connected last, so
    // they see runs and not the preparation.
    void SetUp() override
    {
        ExportHistoryViewTest::SetUp();
        namespace prefs = model::keys::preferences;
        namespace doc = model::keys::document;
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        globals().getPreferencesValue().insert(prefs::destFolderPath, exportFolder());
        // Makes the run ask before it replaces a file; without it there would be no question
        // during which to look at the row.
        globals().getPreferencesValue().insert(prefs::warnBeforeReplacingFiles, true);
        globals().getPreferencesValue().insert(prefs::autoSwitchWhenFinished, false);
        globals().getDocumentValue().insert(doc::rowCount, 1);
        globals().getDocumentValue().insert(doc::columnCount, 1);
        globals().getCaptionsValue().insert(model::keys::captions::addCaptions, false);
        QVariantList list;
        for (int i = 0; i < 3; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("%1.png").arg(i + 1));
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 100, 200, 200));
            ASSERT_TRUE(picture.save(path));
            list.append(model::fileListEntry::create(path));
        }
        globals().setFolderFileListValue(list);
        // The count is stored apart from the list, so it is taken from the list itself to keep the
        // two equal.
        globals().getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
        // Must be set before the update below, which is expected to turn three pictures into three
        // pages.
        globals().pageModelFlags().autoAddPagesRequested = true;
        output().updatePageInfoArray();
        ASSERT_EQ(output().pageCount(), 3);
        outputExport().setWorkingFolderPath(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(outputExport().workingFolderPath());

        // Every state the table takes for a file row is looked at as it comes.
        const QAbstractItemModel *shown = view->table()->model();
        // Failures are collected here and checked by the test afterwards. The signals come in the
        // middle of a run, and looking at every change catches a wrong state that lasts only a
        // moment and is gone at the end.
        const auto look = [this, shown](int first, int last) {
            for (int at = first; at <= last; ++at) {
                const int type = shown->index(at, 0).data(ExportHistory::RowTypeRole).toInt();
                if (type != exporting::RowFile && type != exporting::RowFileWithWarnings)
                    continue;
                const QModelIndex status = shown->index(at, ExportHistory::ColumnStatus);
                const auto icon = StatusIcon(status.data(ExportHistory::StatusIconRole).toInt());
                // The path is read from the history with the table's row number, which relies on
                // both having the same rows in the same order.
                const QString path = history().getOutputLogEntry(row::exportFilePath, at).toString();
                if (path.isEmpty())
                    continue; // a row still being given its type, as the start row is
                // A success must not show before its file is there.
                if (icon == StatusIcon::Completed && !QFileInfo(path).isFile())
                    successesWithoutFile << QFileInfo(path).fileName();
                // The check above cannot catch a file that was there beforehand, so such paths are
                // listed by hand and any success for them is wrong.
                if (icon == StatusIcon::Completed && m_failed.contains(path))
                    successesOfFailures << QFileInfo(path).fileName();
            }
        };
        // The view is the context of both connections, so they end with it in TearDown, while the
        // fixture the lambda points to still exists.
        QObject::connect(shown, &QAbstractItemModel::rowsInserted, view.get(),
                         [look](const QModelIndex &, int first, int last) { look(first, last); });
        QObject::connect(shown, &QAbstractItemModel::dataChanged, view.get(),
                         [look](const QModelIndex &from, const QModelIndex &to) { look(from.row(), to.row()); });
    }

    QString exportFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    QString exported(const QString &name) const { return QDir(exportFolder()).filePath(name); }
    // A file of the export folder that the run will find there and not write.
    void expectNotWritten(const QString &name)
    {
        // An empty file is enough to take the name. Its path is later compared as text with the
        // one in the history, so both must be spelled alike.
        QFile file(exported(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        m_failed << exported(name);
    }
    void runExport(int outputType)
    {
        globals().getOutputValue().insert(model::keys::output::outputType, outputType);
        // The ASSERT checks here leave only this helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(outputExport().startExportingButtonAction());
        QDeadlineTimer deadline(600000); // slow sanitizer builds included
        // The run advances through the event loop of this thread, so events must be handled here
        // or it would never end. Each turn lasts at most about 20 milliseconds, and the deadline
        // of 600000 is ten minutes.
        while (outputExport().isOutputInProgress() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(outputExport().isOutputInProgress()) << "the run did not end";
    }
    // What the table shows in the status cell of the row: its text and picture.
    std::pair<QString, StatusIcon> statusShown(int at) const
    {
        // Reads the model's text and icon role, which the table draws from, so a state can be
        // recorded without painting.
        const QModelIndex status = view->table()->model()->index(at, ExportHistory::ColumnStatus);
        return {status.data().toString(), StatusIcon(status.data(ExportHistory::StatusIconRole).toInt())};
    }
    int lastRow() const { return view->table()->model()->rowCount() - 1; }

    // Both lists grow over all runs of a test and are not cleared in between, so a check after the
    // last run covers the earlier ones too.
    QStringList successesWithoutFile;
    QStringList successesOfFailures;

private:
    QTemporaryDir m_dir;
    QStringList m_failed;
};

TEST_F(ExportHistoryViewRunTest, AFileRowShowsAsBeingWrittenUntilItsFileIsComplete)
{
    // One PDF of three pages: its row stands from the first page to the file's end.
    // The question about page files that exist shows while a row is under way.
    QList<std::pair<QString, StatusIcon>> whileAsked;
    // Called while the question is up, when the row asked about is the last of the table because
    // the conclusion is not written yet.
    question().onAsk = [&] { whileAsked << statusShown(lastRow()); };
    runExport(0);
    // The export folder is still empty in this first run, so there is nothing to ask about.
    EXPECT_TRUE(whileAsked.isEmpty());
    EXPECT_TRUE(successesWithoutFile.isEmpty()) << successesWithoutFile.join(QStringLiteral(", ")).toStdString();
    // Rows so far: start 0, file 1, conclusion 2, trailer 3. The last row is 3, so the file row is
    // 3 - 2 = 1.
    const int single = lastRow() - 2; // before the conclusion and the trailer
    EXPECT_EQ(statusShown(single), std::pair(QStringLiteral("OK"), StatusIcon::Completed));
    EXPECT_EQ(history().getOutputLogEntry(row::customErrorMessage, single).toString(), QStringLiteral("OK"));

    // One PDF a page, the second of which exists: asked about (for each page that would
    // take its name), skipped, never a success.
    expectNotWritten(QStringLiteral("Untitled_002.pdf"));
    runExport(1);
    ASSERT_FALSE(whileAsked.isEmpty());
    for (const auto &shown : whileAsked)
        EXPECT_EQ(shown, std::pair(QStringLiteral("Writing\u2026"), StatusIcon::None));
    EXPECT_TRUE(successesWithoutFile.isEmpty()) << successesWithoutFile.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(successesOfFailures.isEmpty()) << successesOfFailures.join(QStringLiteral(", ")).toStdString();
    // From file row 1 the second run adds its separator at 4 and its start at 5, after the
    // conclusion and trailer at 2 and 3. Its pages are rows 6, 7 and 8, and the one skipped is 7,
    // firstPage + 1.
    const int firstPage = single + 5; // after the conclusion, the trailer, the separator and the start
    EXPECT_EQ(statusShown(firstPage), std::pair(QStringLiteral("OK"), StatusIcon::Completed));
    EXPECT_EQ(statusShown(firstPage + 1).second, StatusIcon::Exclamation);

    // Stopped at the question: the file asked about ends as not written, never as a success.
    whileAsked.clear();
    // Named only now, because the list of unwritten files belongs to no run: a success under the
    // same name in an earlier run would have been counted as wrong.
    expectNotWritten(QStringLiteral("Untitled.pdf"));
    // Queued before the start, since the question is answered from inside the run.
    question().answers.enqueue(exporting::DuplicateFileChoice::Stop);
    runExport(0);
    ASSERT_EQ(whileAsked.size(), 1);
    EXPECT_EQ(whileAsked.first().second, StatusIcon::None);
    EXPECT_TRUE(successesOfFailures.isEmpty()) << successesOfFailures.join(QStringLiteral(", ")).toStdString();
    EXPECT_NE(statusShown(lastRow() - 2).second, StatusIcon::Completed);
}
