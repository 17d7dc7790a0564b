// The whole export run of a photographer's folder: N pictures (mostly 12-megapixel
// JPEGs, as a camera leaves them: see bench/ExportCorpus.h) laid out 5 × 6 on A4 pages with the default captions and
// exported as one PDF at 300 dpi through the real run, as the Start button starts it. Prints the layout time, the run's
// wall and CPU time, its peak and final resident memory, and beside it the time of only decoding the same pictures at
// the sizes drawn, on every core.
//
//   bench_export_run [count] [tagged]   (default 100; run it at 100 and 1000)
//
// With "tagged" the same runs follow over the same folder with every RGB picture tagged
// Adobe RGB or Display P3 (converted through its profile as it decodes), and the ratio
// of the two exports' wall times.
//
// The corpus (bench/ExportCorpus.h) is made once in the cache folder and reused. The
// export and the decoding each run in a process of their own, so that each peak is its own.
#include "BenchSupport.h"
#include "ExportCorpus.h"

#include "platform/DecodeThreads.h"
#include "platform/JpegBufferPool.h"
#include "platform/LibraryInit.h"
#include "platform/RenderTarget.h"
#include "render/PicturePrefetcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace vellora;
using bench::cpuSeconds;
using bench::figure;
using bench::statusMegabytes;

namespace {

constexpr int kRows = 6;
constexpr int kColumns = 5;
constexpr int kDpi = 300;
const QSizeF kA4(595.2756, 841.8898);

const bench::ExportLayout kLayout{kA4, kRows, kColumns, kDpi};

// What holds the memory when the resident size peaks: sampled every 20 ms on a thread
// of its own, the JPEG decoder's buffer pool and the allocator's arenas at the largest
// resident size seen.
class PeakSampler
{
public:
    PeakSampler() : m_thread([this] { run(); }) {}
    ~PeakSampler()
    {
        m_done = true;
        m_thread.join();
    }
    QString summary() const
    {
        return QStringLiteral("at peak %1 MB: JPEG buffers %2 MB, allocator %3 MB (%4 MB in use)")
            .arg(m_rss / 1048576.0, 0, 'f', 0)
            .arg(m_jpeg / 1048576.0, 0, 'f', 0)
            .arg(m_allocator / 1048576.0, 0, 'f', 0)
            .arg(m_inUse / 1048576.0, 0, 'f', 0);
    }

private:
    static qint64 residentBytes()
    {
        long pages = 0, resident = 0;
        FILE *statm = std::fopen("/proc/self/statm", "r");
        if (!statm)
            return 0;
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
        return qint64(resident) * sysconf(_SC_PAGESIZE);
    }
    void run()
    {
        while (!m_done) {
            const qint64 rss = residentBytes();
            if (rss > m_rss) {
                m_rss = rss;
                m_jpeg = platform::jpegBufferStats().mappedBytes;
                const struct mallinfo2 info = mallinfo2();
                m_allocator = qint64(info.arena + info.hblkhd);
                m_inUse = qint64(info.uordblks + info.hblkhd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> m_done{false};
    qint64 m_rss = 0, m_jpeg = 0, m_allocator = 0, m_inUse = 0;
    std::thread m_thread;
};

QString corpusFolder(bool tagged)
{
    return bench::cacheFolder(tagged ? QStringLiteral("camera-corpus-tagged") : QStringLiteral("camera-corpus"));
}

bench::ExportCorpusOptions cameraFolder(bool tagged)
{
    bench::ExportCorpusOptions options;
    options.camera = true;
    options.tagged = tagged;
    return options;
}

// Child: the export run, started as the Start button does.
int runExport(const QStringList &paths, const QString &folder)
{
    bench::ExportDocument document(paths, folder, kLayout);
    exporting::FileNaming naming(*document.globals);
    exporting::ExportHistory history;
    exporting::OutputExport run(*document.globals, *document.output, naming, history);
    std::optional<PeakSampler> sampler(std::in_place);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!bench::exportToEnd(run))
        return 1;
    const double wall = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const QString peak = sampler->summary();
    sampler.reset();
    const QString pdf = QDir(folder).filePath(QStringLiteral("export.pdf"));
    std::printf("layout %.3f s; export %.3f s, cpu %.1f s, peak %.0f MB, final %.0f MB, pdf %.1f MB, "
                "%lld pages, %d warnings; %s\n",
                document.layoutSeconds, wall, cpu, statusMegabytes("VmHWM:"), statusMegabytes("VmRSS:"),
                QFileInfo(pdf).size() / 1048576.0, document.output->pageCount(), history.warningsCount(),
                qPrintable(peak));
    return QFileInfo(pdf).size() > 0 ? 0 : 1;
}

// Child: only the decoding of the export's frames at their drawn sizes, on every core,
// one libvips thread per picture as the export has it.
int runDecode(const QStringList &paths)
{
    const bench::ExportDocument document(paths, QDir::tempPath(), kLayout);
    const std::vector<render::FrameCell> cells = document.cells();
    const render::FrameDrawingSettings frames = document.frameSettings();
    const platform::SingleThreadedPictureDecoding singleThreaded;
    const int threads = std::max(1, QThread::idealThreadCount());
    std::atomic<size_t> next{0};
    std::atomic<qint64> pixels{0};
    std::optional<PeakSampler> sampler(std::in_place);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    auto work = [&] {
        for (size_t i = next++; i < cells.size(); i = next++) {
            const render::FramePicture picture = render::prepareFramePicture(frames, cells[i]);
            const QSize size = platform::surfacePixelSize(picture.surface.get());
            pixels += qint64(size.width()) * size.height();
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (auto &worker : workers)
        worker.join();
    const double wall = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const QString peak = sampler->summary();
    sampler.reset();
    std::printf("decode %.3f s, cpu %.1f s, peak %.0f MB, %d threads, %.1f megapixels decoded; %s\n", wall, cpu,
                statusMegabytes("VmHWM:"), threads, pixels.load() / 1e6, qPrintable(peak));
    return 0;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

} // namespace

int main(int argc, char **argv)
{
    platform::initLibraries(argv[0]);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    // Children: --child <export|decode> <count> <output folder> [tagged]
    if (args.value(0) == QStringLiteral("--child")) {
        const bool tagged = args.value(4) == QStringLiteral("tagged");
        const QStringList paths =
            bench::ensureExportCorpus(corpusFolder(tagged), args.value(2).toInt(), cameraFolder(tagged));
        if (paths.isEmpty())
            return 1;
        return args.value(1) == QStringLiteral("export") ? runExport(paths, args.value(3)) : runDecode(paths);
    }

    const int count = std::max(1, args.value(0, QStringLiteral("100")).toInt());
    const bool withTagged = args.value(1) == QStringLiteral("tagged");
    std::printf("%d cores, %d decoding threads; A4, %d x %d a page, one PDF at %d dpi\n", QThread::idealThreadCount(),
                render::PicturePrefetcher::defaultThreadCount(), kColumns, kRows, kDpi);
    double untaggedWall = 0;
    for (const bool tagged : {false, true}) {
        if (tagged && !withTagged)
            break;
        QElapsedTimer timer;
        timer.start();
        const QStringList paths = bench::ensureExportCorpus(corpusFolder(tagged), count, cameraFolder(tagged));
        if (paths.isEmpty()) {
            std::fprintf(stderr, "cannot write the corpus into %s\n", qPrintable(corpusFolder(tagged)));
            return 1;
        }
        qint64 bytes = 0;
        for (const QString &path : paths)
            bytes += QFileInfo(path).size();
        std::printf("corpus%s: %d pictures (%.0f MB) in %s, ready in %.1f s; load average %s\n",
                    tagged ? " (tagged Adobe RGB / Display P3)" : "", count, bytes / 1048576.0,
                    qPrintable(corpusFolder(tagged)), timer.elapsed() / 1000.0, qPrintable(loadAverage()));

        QTemporaryDir out;
        auto child = [&](const QString &mode) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QStringList childArgs{QStringLiteral("--child"), mode, QString::number(count), out.path()};
            if (tagged)
                childArgs << QStringLiteral("tagged");
            process.start(QCoreApplication::applicationFilePath(), childArgs);
            process.waitForFinished(-1);
            return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                       ? QString::fromUtf8(process.readAllStandardOutput()).trimmed()
                       : QStringLiteral("failed");
        };
        const QString exportLine = child(QStringLiteral("export"));
        const QString decodeLine = child(QStringLiteral("decode"));
        std::printf("export run:    %s\ndecoding only: %s\n", qPrintable(exportLine), qPrintable(decodeLine));
        const double exportTime = figure(exportLine, QStringLiteral("export"));
        const double decodeTime = figure(decodeLine, QStringLiteral("decode"));
        if (decodeTime > 0)
            std::printf("export / decoding: %.2f\n", exportTime / decodeTime);
        if (!tagged)
            untaggedWall = exportTime;
        else if (untaggedWall > 0)
            std::printf("tagged / untagged export wall time: %.2f\n", exportTime / untaggedWall);
    }
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
