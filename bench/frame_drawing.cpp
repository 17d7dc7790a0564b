// Drawing exported pages of many large pictures: wall time, peak memory and PDF size of
// an export of pages of 30 frames at 300 dpi, beside the time of only decoding the same
// pictures at the same pixel sizes on the same number of threads; then the whole export
// run (the default layout, captions, headers and all, on the export thread) of the same
// pictures as one PDF at 300 dpi, beside the decoding of its frames alone.
//
//   bench_frame_drawing [count] [width] [height]   (default 100 pictures of 4000 × 3000)
//
// The corpus is made once with libvips into the cache folder and reused. Each
// measurement runs in a process of its own so that its peak memory is its own.
#include "BenchSupport.h"

#include "platform/DecodeThreads.h"
#include "platform/LibraryInit.h"
#include "platform/RenderTarget.h"
#include "render/PicturePrefetcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <vips/vips8>

using namespace vellora;
using bench::figure;

namespace {

constexpr int kRows = 6;
constexpr int kColumns = 5;
constexpr double kDpi = 300;
const QSizeF kPage(612, 792); // US Letter
// The whole-export run: the default layout, one PDF at the same resolution.
const bench::ExportLayout kExportLayout{std::nullopt, 0, 0, int(kDpi)};

// A photograph-like picture: smooth colour ramps, some texture and grain, so that it
// compresses as a photograph does (a few MB at 12 megapixels) rather than as noise.
bool writePicture(const QString &path, int width, int height, int variant)
{
    try {
        const vips::VImage xy = vips::VImage::xyz(width, height);
        const vips::VImage x = xy[0], y = xy[1];
        const double phase = variant * 0.7;
        const vips::VImage r = x * (200.0 / width) + ((y * (0.01 + variant * 0.0003) + phase).sin() * 25.0);
        const vips::VImage g = y * (180.0 / height) + ((x * 0.013 + phase).sin() * 30.0) + 20;
        const vips::VImage b = (x + y) * (160.0 / (width + height)) + 40;
        const vips::VImage grain = vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 10.0));
        const vips::VImage rgb = vips::VImage::bandjoin({r + grain, g + grain, b + grain})
                                     .cast(VIPS_FORMAT_UCHAR)
                                     .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        rgb.jpegsave(QFile::encodeName(path).data(), vips::VImage::option()->set("Q", 90));
        return true;
    } catch (const vips::VError &) {
        vips_error_clear();
        return false;
    }
}

QStringList corpus(int count, int width, int height)
{
    QDir dir(bench::cacheFolder(QStringLiteral("frames-%1x%2").arg(width).arg(height)));
    dir.mkpath(QStringLiteral("."));
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("picture-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
            const QString part = path + QStringLiteral(".part");
            if (!writePicture(part, width, height, i) || !QFile::rename(part, path))
                return {};
        }
        paths << path;
    }
    return paths;
}

render::FrameDrawingSettings settings()
{
    render::FrameDrawingSettings s;
    s.frame.fittingType = render::PictureFittingType::ScaleToFill;
    s.decorations.strokeOn = true;
    s.decorations.strokeColor = QColor(Qt::black);
    s.dpi = kDpi;
    s.compressionFactor = 0.5;
    return s;
}

std::vector<render::FrameCell> cells(const QStringList &paths)
{
    const double margin = 36, gutter = 10;
    const double w = (kPage.width() - 2 * margin - (kColumns - 1) * gutter) / kColumns;
    const double h = (kPage.height() - 2 * margin - (kRows - 1) * gutter) / kRows;
    std::vector<render::FrameCell> result;
    for (int i = 0; i < paths.size(); ++i) {
        const int slot = i % (kRows * kColumns);
        render::FrameCell c;
        c.filePath = paths[i];
        c.frame = QRectF(margin + (slot % kColumns) * (w + gutter), margin + (slot / kColumns) * (h + gutter), w, h);
        result.push_back(c);
    }
    return result;
}

// Peak resident memory of this process: ru_maxrss (which on Linux starts from the
// parent's size at the fork) and the kernel's high-water mark of this program alone.
QString peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return QStringLiteral("peak %1 MB (VmHWM %2 MB)")
        .arg(usage.ru_maxrss / 1024.0, 0, 'f', 1)
        .arg(bench::statusMegabytes("VmHWM:"), 0, 'f', 1);
}

// Child: the export of all pictures into one PDF.
int runDraw(const QStringList &paths, int threads, const QString &pdfPath)
{
    const auto all = cells(paths);
    QElapsedTimer timer;
    timer.start();
    render::RenderContext context;
    context.outputType = render::OutputType::SinglePdf;
    context.target = platform::RenderTarget::createPdfFile(pdfPath, kPage, platform::PdfMetadata::forPath(pdfPath));
    if (!context.target)
        return 1;
    render::PicturePrefetcher prefetcher(settings(), threads);
    // All cells in drawing order: the prefetcher keeps its window ahead of the page drawn.
    std::vector<int> tickets;
    for (const auto &c : all)
        tickets.push_back(prefetcher.enqueue(c));
    int warnings = 0;
    const int perPage = kRows * kColumns;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % perPage == 0 && !context.target->beginPage(kPage))
            return 1;
        const render::FramePicture picture = prefetcher.take(tickets[i]);
        if (render::drawPictureBox(context, settings(), all[i], &picture) != render::FrameDrawResult::Drawn)
            ++warnings;
    }
    if (!context.target->finish())
        return 1;
    std::printf("draw %.3f s, %s, pdf %.2f MB, %d pages, %d warnings\n", timer.elapsed() / 1000.0,
                qPrintable(peakMemory()), QFileInfo(pdfPath).size() / 1048576.0,
                int((all.size() + perPage - 1) / perPage), warnings);
    return 0;
}

// Decodes the cells' pictures as the frame drawing would, on `threads` threads, and
// prints the time, the peak memory and the pixels decoded.
int decodeOnly(const std::vector<render::FrameCell> &all, const render::FrameDrawingSettings &frames, int threads)
{
    QElapsedTimer timer;
    timer.start();
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    std::atomic<qint64> pixels{0};
    for (const auto &c : all)
        pool.start([&pixels, &frames, c] {
            const render::FramePicture picture = render::prepareFramePicture(frames, c);
            const QSize size = platform::surfacePixelSize(picture.surface.get());
            pixels += qint64(size.width()) * size.height();
        });
    pool.waitForDone();
    std::printf("decode %.3f s, %s, %.1f megapixels decoded\n", timer.elapsed() / 1000.0, qPrintable(peakMemory()),
                pixels.load() / 1e6);
    return 0;
}

// Child: only the decoding of the same pictures at the same pixel sizes.
int runDecode(const QStringList &paths, int threads)
{
    return decodeOnly(cells(paths), settings(), threads);
}

// Child: the export run of the whole document, started as the Start button does.
int runExport(const QStringList &paths, const QString &folder)
{
    bench::ExportDocument document(paths, folder, kExportLayout);
    exporting::FileNaming naming(*document.globals);
    exporting::ExportHistory history;
    exporting::OutputExport run(*document.globals, *document.output, naming, history);
    QElapsedTimer timer;
    timer.start();
    if (!bench::exportToEnd(run))
        return 1;
    const QString pdf = QDir(folder).filePath(QStringLiteral("export.pdf"));
    std::printf("export %.3f s, %s, pdf %.2f MB, %lld pages, %d frames, %d warnings\n", timer.elapsed() / 1000.0,
                qPrintable(peakMemory()), QFileInfo(pdf).size() / 1048576.0, document.output->pageCount(),
                int(document.cells().size()), history.warningsCount());
    return QFileInfo(pdf).size() > 0 ? 0 : 1;
}

// Child: only the decoding of the export's frames at their pixel sizes.
int runExportDecode(const QStringList &paths, int threads)
{
    const bench::ExportDocument document(paths, QDir::tempPath(), kExportLayout);
    return decodeOnly(document.cells(), document.frameSettings(), threads);
}

} // namespace

int main(int argc, char **argv)
{
    platform::initLibraries(argv[0]);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    // Children: --child <draw|decode|corpus> <threads> <vips threads> <count> <w> <h> [pdf]
    if (args.value(0) == QStringLiteral("--child")) {
        const int threads = args.value(2).toInt();
        // 1: one libvips thread per decode, as the prefetcher has it; 0: libvips' default.
        std::optional<platform::SingleThreadedPictureDecoding> singleThreaded;
        if (args.value(3).toInt() == 1)
            singleThreaded.emplace();
        const QStringList paths = corpus(args.value(4).toInt(), args.value(5).toInt(), args.value(6).toInt());
        if (paths.isEmpty())
            return 1;
        const QString mode = args.value(1);
        if (mode == QStringLiteral("corpus")) {
            std::printf("ready\n");
            return 0;
        }
        if (mode == QStringLiteral("export"))
            return runExport(paths, QFileInfo(args.value(7)).absolutePath());
        if (mode == QStringLiteral("export-decode"))
            return runExportDecode(paths, threads);
        return mode == QStringLiteral("draw") ? runDraw(paths, threads, args.value(7)) : runDecode(paths, threads);
    }

    const int count = std::max(1, args.value(0, QStringLiteral("100")).toInt());
    const int width = std::max(16, args.value(1, QStringLiteral("4000")).toInt());
    const int height = std::max(16, args.value(2, QStringLiteral("3000")).toInt());
    const int threads = render::PicturePrefetcher::defaultThreadCount();
    QTemporaryDir out;
    auto child = [&](const QString &mode, int vipsThreads) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), mode, QString::number(threads), QString::number(vipsThreads),
                       QString::number(count), QString::number(width), QString::number(height),
                       out.filePath(QStringLiteral("frames.pdf"))});
        process.waitForFinished(-1);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                   ? QString::fromUtf8(process.readAllStandardOutput()).trimmed()
                   : QString();
    };
    // The corpus is made by a child too, so that this process stays small: a child's
    // ru_maxrss starts from its parent's size.
    QElapsedTimer timer;
    timer.start();
    if (child(QStringLiteral("corpus"), 0) != QStringLiteral("ready")) {
        std::fprintf(stderr, "cannot write the corpus\n");
        return 1;
    }
    const QStringList paths = corpus(count, width, height);
    qint64 bytes = 0;
    for (const QString &path : paths)
        bytes += QFileInfo(path).size();
    std::printf("corpus: %d pictures of %d x %d (%.1f MB of JPEG) in %s, ready in %.1f s\n", count, width, height,
                bytes / 1048576.0, qPrintable(QFileInfo(paths.first()).absolutePath()), timer.elapsed() / 1000.0);
    std::printf("pages of %d frames at %.0f dpi, %d decoding threads (%d cores)\n", kRows * kColumns, kDpi, threads,
                QThread::idealThreadCount());
    // The export as shipped (its prefetcher gives each libvips decode one thread), the
    // decoding alone the same way, and the decoding alone with libvips' own threads on
    // top of ours, which is what the prefetcher avoids.
    const QString draw = child(QStringLiteral("draw"), 1);
    const QString decode = child(QStringLiteral("decode"), 1);
    const QString decodeVipsThreads = child(QStringLiteral("decode"), 0);
    std::printf("\nexport:              %s\ndecoding only:       %s\n"
                "decoding only, libvips threading on top: %s\n",
                qPrintable(draw), qPrintable(decode), qPrintable(decodeVipsThreads));
    const double decodeTime = figure(decode, QStringLiteral("decode"));
    if (decodeTime > 0)
        std::printf("export / decoding time: %.2f\n", figure(draw, QStringLiteral("draw")) / decodeTime);

    // The whole export run: default layout, one PDF at 300 dpi.
    const QString wholeExport = child(QStringLiteral("export"), 1);
    const QString wholeDecode = child(QStringLiteral("export-decode"), 1);
    std::printf("\nwhole export run, default layout, one PDF at %.0f dpi:\n"
                "export run:          %s\ndecoding only:       %s\n",
                kDpi, qPrintable(wholeExport), qPrintable(wholeDecode));
    const double wholeDecodeTime = figure(wholeDecode, QStringLiteral("decode"));
    if (wholeDecodeTime > 0)
        std::printf("export run / decoding time: %.2f\n",
                    figure(wholeExport, QStringLiteral("export")) / wholeDecodeTime);
    return 0;
}
