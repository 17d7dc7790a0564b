// The export window as the program builds it: how long the export sheet takes to open
// over a history of 1,000 rows (until it has painted), and how long the main thread
// stalls while the sheet's Export button exports 100 twelve-megapixel JPEGs laid out
// 5 × 6 on A4 as one PDF. A 5 ms timer runs on the main thread through the export; the
// largest gap between its ticks is the longest stall a user would feel.
//
//   bench_export_window [count]   (default 100 pictures)
//
// The corpus (bench/ExportCorpus.h) is made once in the cache folder and reused. Without
// a display the offscreen platform is used.
#include "BenchSupport.h"
#include "ExportCorpus.h"
#include "app/CompositionRoot.h"
#include "app/ExportSheet.h"
#include "model/keys/OutputLogKeys.h"
#include "platform/LibraryInit.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vellora;

namespace {

constexpr int kHistoryRows = 1000;
constexpr int kOpenings = 5;

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// Runs the event loop for `ms` so that what start-up and the layout queued settles.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void fillHistory(exporting::ExportHistory &history, const QString &folder)
{
    namespace row = model::keys::outputLog;
    history.prepareOutputLogForNewExport();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < kHistoryRows - 3; ++i) {
        QVariantMap file = exporting::ExportHistory::newFileRow(now);
        exporting::ExportHistory::setRowEntry(
            file, QDir(folder).filePath(QStringLiteral("Contact sheet %1.pdf").arg(i + 1)), row::exportFilePath);
        exporting::ExportHistory::setRowEntry(file, qlonglong(1048576 + i), row::fileSizeNumber);
        exporting::ExportHistory::setRowEntry(file, QStringLiteral("0.12 s"), row::outputTime);
        history.addFileRow(file);
    }
    history.addConclusionRows(model::OutputType::PdfPerPage, false);
}

// Milliseconds from the request to the sheet painted on screen.
double openSheet(app::ExportSheet &sheet)
{
    QElapsedTimer timer;
    timer.start();
    sheet.openExportWindowAction();
    QCoreApplication::processEvents();
    sheet.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

void setUpDocument(model::ModelRoot &model, const QStringList &paths, const QString &folder)
{
    namespace doc = model::keys::document;
    namespace out = model::keys::output;
    model::Globals &globals = model.globals();
    QVariantMap &document = globals.getDocumentValue();
    document.insert(doc::width, float(595.2756));
    document.insert(doc::height, float(841.8898));
    document.insert(doc::rowCount, 6);
    document.insert(doc::columnCount, 5);
    QVariantList list;
    for (const QString &path : paths)
        list.append(model::fileListEntry::create(path));
    globals.setFolderFileListValue(list);
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    globals.getPreferencesValue().insert(model::keys::preferences::destFolderPath, folder);
    globals.getPreferencesValue().insert(model::keys::preferences::autoSwitchWhenFinished, false);
    QVariantMap &output = globals.getOutputValue();
    output.insert(out::outputType, 0);
    output.insert(out::pdfResolution, 150);
    output.insert(out::pdfSingleFileName, QStringLiteral("export"));
    globals.pageModelFlags().autoAddPagesRequested = true;
    model.output().updatePageInfoArray();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::initLibraries(argv[0]);
    QApplication application(argc, argv);
    const int count = std::max(1, application.arguments().value(1, QStringLiteral("100")).toInt());
    const QString corpus = bench::cacheFolder(QStringLiteral("export-corpus"));
    const QStringList paths = bench::ensureExportCorpus(corpus, count);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus into %s\n", qPrintable(corpus));
        return 1;
    }
    std::printf("%d cores; load average before %s\n", QThread::idealThreadCount(), qPrintable(loadAverage()));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    app::CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
                              dir.filePath(QStringLiteral("work")));
    root.mainWindow().resize(1400, 900);
    root.mainWindow().show();
    root.finishStartup();
    model::ModelRoot &model = root.model();
    if (!model.appDocuments().createNewAppDocumentSplashScreen({1, 0, true}))
        return 1;
    settle(300);

    // Opening over 1,000 history rows.
    fillHistory(root.controllers().history(), out);
    app::ExportSheet &sheet = root.exportSheet();
    std::vector<double> openings;
    for (int i = 0; i < kOpenings; ++i) {
        openings.push_back(openSheet(sheet));
        sheet.reject();
        settle(50);
    }
    const double first = openings.front();
    std::sort(openings.begin(), openings.end());
    std::printf("open the export sheet over %d history rows: first %.1f ms, median %.1f ms, max %.1f ms "
                "(%d openings)\n",
                int(root.controllers().history().outputLogCount()), first, openings[openings.size() / 2],
                openings.back(), kOpenings);

    // The export through the sheet, with the main thread's ticks recorded.
    setUpDocument(model, paths, out);
    settle(1500);
    openSheet(sheet);
    std::vector<double> gaps;
    double worstAt = 0; // ms after the click
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    qint64 last = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(double(now - last) / 1e6);
        if (gaps.back() >= *std::max_element(gaps.begin(), gaps.end()))
            worstAt = double(last) / 1e6;
        last = now;
    });
    exporting::OutputExport &run = root.controllers().outputExport();
    // A loop of its own: the application's quit would close the window, which asks to save.
    QEventLoop loop;
    QObject::connect(&run, &exporting::OutputExport::runEnded, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    clock.start();
    ticker.start();
    sheet.startButton()->click();
    if (!run.isOutputInProgress()) {
        std::fprintf(stderr, "the export did not start\n");
        return 1;
    }
    loop.exec();
    ticker.stop();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const auto over = std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > 50; });
    std::sort(gaps.begin(), gaps.end());
    const double worst = gaps.empty() ? 0 : gaps.back();
    const double p99 = gaps.empty() ? 0 : gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    std::printf("export of %d pictures (%lld pages, one PDF at 150 dpi) through the sheet: %.2f s; main thread "
                "ticks %zu, longest gap %.1f ms (from %.0f ms after the click), 99th percentile %.1f ms, gaps over "
                "50 ms: %lld\n",
                count, model.output().pageCount(), seconds, gaps.size(), worst, worstAt, p99, qlonglong(over));
    std::printf("load average after %s\n", qPrintable(loadAverage()));
    return 0;
}
