// The export history view with many rows (runs of 100 files each, a few with two-line
// messages), shown offscreen. Prints
//   - the time from building the view until it has drawn;
//   - the paint time of scroll steps (mean and max);
//   - the time to add one file row to the full history (as a run does);
//   - the time to narrow the status column (every file row's height again).
// With a file name as the second argument the view is saved there as a picture.
//
//   bench_export_history_view [rows] [picture.png]   (default 1000)
#include "BenchSupport.h"

#include "app/ExportHistoryView.h"
#include "export/ExportRoot.h"
#include "model/keys/OutputLogKeys.h"
#include "platform/LibraryInit.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace vellora;
namespace row = model::keys::outputLog;

namespace {

void addRuns(exporting::ExportHistory &history, int rows)
{
    int file = 0;
    while (history.outputLogCount() < rows) {
        history.prepareOutputLogForNewExport();
        for (int i = 0; i < 100 && history.outputLogCount() < rows - 2; ++i, ++file) {
            QVariantMap entry = exporting::ExportHistory::newFileRow(QDateTime::currentDateTime());
            exporting::ExportHistory::setRowEntry(
                entry, QStringLiteral("/tmp/none/Sheet_%1.pdf").arg(file, 4, 10, QLatin1Char('0')),
                row::exportFilePath);
            exporting::ExportHistory::setRowEntry(entry, qlonglong(1234567), row::fileSizeNumber);
            exporting::ExportHistory::setRowEntry(entry, QStringLiteral("0.42 s"), row::outputTime);
            if (file % 10 == 3) {
                exporting::ExportHistory::markRowWarning(entry, QStringLiteral("/tmp/none/IMG_1.jpg"), i + 1);
                exporting::ExportHistory::markRowWarning(entry, QStringLiteral("/tmp/none/IMG_2.jpg"), i + 1);
            }
            history.addFileRow(entry);
        }
        history.addConclusionRows(model::OutputType::PdfPerPage, false);
    }
}

double paintMs(QWidget &widget)
{
    QElapsedTimer clock;
    clock.start();
    widget.grab(); // draws the whole widget now, also where no screen shows it
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::initLibraries(argv[0]);
    QApplication app(argc, argv);
    const int rows = std::max(10, app.arguments().value(1, QStringLiteral("1000")).toInt());
    const QString picture = app.arguments().value(2);

    QTemporaryDir settings;
    exporting::ExportRoot root(
        std::make_unique<platform::UserDefaults>(settings.filePath(QStringLiteral("defaults.ini"))), {}, {});
    root.model().finishStartup();
    exporting::ExportHistory &history = root.history();
    addRuns(history, rows);

    QElapsedTimer clock;
    clock.start();
    app::ExportHistoryView view(root, nullptr);
    view.resize(900, 500);
    view.show();
    view.prepareForOpening();
    view.grab();
    const double openMs = double(clock.nsecsElapsed()) / 1e6;

    QScrollBar *scroll = view.table()->verticalScrollBar();
    double total = 0, worst = 0;
    const int steps = 100;
    for (int i = 1; i <= steps; ++i) {
        scroll->setValue(scroll->maximum() * i / steps);
        const double ms = paintMs(*view.table()->viewport());
        total += ms;
        worst = std::max(worst, ms);
    }

    clock.restart();
    history.addFileRow(exporting::ExportHistory::newFileRow(QDateTime::currentDateTime()));
    view.table()->viewport()->grab();
    const double addMs = double(clock.nsecsElapsed()) / 1e6;

    view.table()->horizontalHeader()->setStretchLastSection(false);
    clock.restart();
    view.table()->setColumnWidth(exporting::ExportHistory::ColumnStatus, 120);
    const double narrowMs = double(clock.nsecsElapsed()) / 1e6;

    std::printf("history rows: %lld (cores: %d)\n", qlonglong(history.outputLogCount()), QThread::idealThreadCount());
    std::printf("open and first draw: %.1f ms\n", openMs);
    std::printf("scroll step paint: mean %.2f ms, max %.2f ms (%d steps)\n", total / steps, worst, steps);
    std::printf("add one file row: %.2f ms\n", addMs);
    std::printf("narrow the status column: %.1f ms\n", narrowMs);

    if (!picture.isEmpty()) {
        view.table()->horizontalHeader()->setStretchLastSection(true);
        scroll->setValue(0);
        QCoreApplication::processEvents(); // the row heights follow the widened column
        view.grab().save(picture);
    }
    return 0;
}
