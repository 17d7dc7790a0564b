// Runs the whole export of a photographer's folder many times and reports every run that
// fails: a crash or other abnormal end, a history row that failed or carries a warning,
// or a PDF that poppler cannot open or whose page count is not the document's. Meant to
// be built with AddressSanitizer or ThreadSanitizer, whose reports it passes through.
//
//   bench_export_stress [count] [runs] [quality] [corpus folder]
//       count    pictures in the folder (default 1000; mostly 12-megapixel JPEGs)
//       runs     export runs, each in a process of its own (default 20)
//       quality  picture quality in percent: 0, 50, 75 or 100 (default 100)
//       corpus   where the pictures are made once and reused
//                (default <temp>/vellora-bench/export-corpus)
//
// Each run lays the pictures out 5 × 6 on A4 pages with captions and exports one PDF at
// 300 dpi through the real export run, started as the Start button starts it. The exit
// status is 0 only when every run succeeded.
#include "BenchSupport.h"
#include "ExportCorpus.h"

#include "model/keys/OutputLogKeys.h"
#include "platform/LibraryInit.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cstdio>
#include <iterator>
#include <poppler.h>

using namespace vellora;

namespace {

constexpr int kRows = 6;
constexpr int kColumns = 5;
constexpr int kDpi = 300;
const QSizeF kA4(595.2756, 841.8898);
const QString kPdfName = QStringLiteral("export");

// The picture qualities of the export settings, in percent, by their index.
constexpr int kQualities[] = {0, 50, 75, 100};

int qualityType(int percent)
{
    for (int i = 0; i < int(std::size(kQualities)); ++i)
        if (kQualities[i] == percent)
            return i;
    return -1;
}

// Child: one export run of `paths` into `folder`. Prints the document's page count and
// the history's file rows; the exit status says whether the run ended at all.
int runExport(const QStringList &paths, const QString &folder, int quality)
{
    namespace logRow = model::keys::outputLog;
    const bench::ExportDocument document(paths, folder, {kA4, kRows, kColumns, kDpi, qualityType(quality), kPdfName});
    exporting::FileNaming naming(*document.globals);
    exporting::ExportHistory history;
    exporting::OutputExport run(*document.globals, *document.output, naming, history);
    if (!bench::exportToEnd(run)) {
        std::fprintf(stderr, "the export did not start\n");
        return 1;
    }

    int files = 0, failed = 0, warnings = 0;
    for (const QVariant &value : history.outputLogArray()) {
        const QVariantMap row = value.toMap();
        const int type = row.value(logRow::type).toInt();
        if (type != exporting::RowFile && type != exporting::RowFileWithWarnings)
            continue;
        ++files;
        if (row.value(logRow::customErrorCode).toInt() != exporting::ExportOk) {
            ++failed;
            std::fprintf(stderr, "failed row: %s\n", qPrintable(row.value(logRow::customErrorMessage).toString()));
        } else if (type == exporting::RowFileWithWarnings) {
            ++warnings;
            std::fprintf(stderr, "warning row: %s\n", qPrintable(row.value(logRow::customErrorMessage).toString()));
        }
    }
    std::printf("pages %lld files %d failed %d warnings %d\n", document.output->pageCount(), files, failed, warnings);
    std::fflush(stdout); // a sanitizer's report at exit ends the process without flushing
    return 0;
}

// The number written after `word` in `line`, or -1.
int figure(const QString &line, const QString &word)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype i = parts.indexOf(word);
    bool ok = false;
    const int value = i >= 0 && i + 1 < parts.size() ? parts[i + 1].toInt(&ok) : -1;
    return ok ? value : -1;
}

// The page count of a PDF file as poppler reads it; -1 when it cannot open it.
int pdfPageCount(const QString &path)
{
    GError *error = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    PopplerDocument *document = poppler_document_new_from_file(uri.constData(), nullptr, &error);
    if (!document) {
        if (error) {
            std::fprintf(stderr, "poppler: %s\n", error->message);
            g_error_free(error);
        }
        return -1;
    }
    const int pages = poppler_document_get_n_pages(document);
    g_object_unref(document);
    return pages;
}

// One run in a child process; what went wrong, or an empty list.
QStringList stressRun(int count, int quality, const QString &corpus)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {QStringLiteral("cannot make the export folder")};
    QProcess child;
    // The sanitizers write their reports to stderr: they show as they come.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::number(count), QString::number(quality), corpus, folder.path()});
    child.waitForFinished(-1);
    const QString report = QString::fromUtf8(child.readAllStandardOutput()).trimmed();

    QStringList problems;
    if (child.exitStatus() != QProcess::NormalExit)
        problems << QStringLiteral("crashed (%1)").arg(child.errorString());
    else if (child.exitCode() != 0)
        problems << QStringLiteral("exit status %1").arg(child.exitCode());
    if (!problems.isEmpty())
        return problems;
    const int pages = figure(report, QStringLiteral("pages"));
    if (figure(report, QStringLiteral("files")) != 1)
        problems << QStringLiteral("%1 file rows instead of 1").arg(figure(report, QStringLiteral("files")));
    if (const int failed = figure(report, QStringLiteral("failed")); failed != 0)
        problems << QStringLiteral("%1 failed rows").arg(failed);
    if (const int warnings = figure(report, QStringLiteral("warnings")); warnings != 0)
        problems << QStringLiteral("%1 warning rows").arg(warnings);
    const int written = pdfPageCount(QDir(folder.path()).filePath(kPdfName + QStringLiteral(".pdf")));
    if (written < 0)
        problems << QStringLiteral("poppler cannot open the PDF");
    else if (written != pages)
        problems << QStringLiteral("the PDF has %1 pages instead of %2").arg(written).arg(pages);
    return problems;
}

} // namespace

int main(int argc, char **argv)
{
    platform::initLibraries(argv[0]);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (args.value(0) == QStringLiteral("--child")) {
        const QStringList paths = bench::ensureExportCorpus(args.value(3), args.value(1).toInt());
        if (paths.isEmpty())
            return 1;
        return runExport(paths, args.value(4), args.value(2).toInt());
    }

    const int count = args.value(0, QStringLiteral("1000")).toInt();
    const int runs = args.value(1, QStringLiteral("20")).toInt();
    const int quality = args.value(2, QStringLiteral("100")).toInt();
    const QString corpus = args.size() > 3 ? QFileInfo(args.value(3)).absoluteFilePath()
                                           : QDir::tempPath() + QStringLiteral("/vellora-bench/export-corpus");
    if (count < 1 || runs < 1 || qualityType(quality) < 0) {
        std::fprintf(stderr, "usage: bench_export_stress [count ≥ 1] [runs ≥ 1] [quality: 0, 50, 75 or 100] "
                             "[corpus folder]\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    if (bench::ensureExportCorpus(corpus, count).isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus in %s\n", qPrintable(corpus));
        return 1;
    }
    std::printf("corpus: %d pictures in %s, ready in %.1f s; %d runs at quality %d, %d cores\n", count,
                qPrintable(corpus), timer.nsecsElapsed() / 1e9, runs, quality, QThread::idealThreadCount());
    std::fflush(stdout);

    int failedRuns = 0;
    QElapsedTimer total;
    total.start();
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer one;
        one.start();
        const QStringList problems = stressRun(count, quality, corpus);
        if (!problems.isEmpty())
            ++failedRuns;
        std::printf("run %d/%d: %s in %.1f s\n", run, runs,
                    problems.isEmpty() ? "ok"
                                       : qPrintable(QStringLiteral("FAILED: ") + problems.join(QStringLiteral("; "))),
                    one.nsecsElapsed() / 1e9);
        std::fflush(stdout);
    }
    std::printf("%d of %d runs failed, %.1f s in all\n", failedRuns, runs, total.nsecsElapsed() / 1e9);
    return failedRuns == 0 ? 0 : 1;
}
