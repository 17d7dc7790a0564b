// The next file's thumbnail while files are placed: it is decoded at the size shown (in
// the background), so a large picture is never decoded whole. Prints the time and the
// peak memory of one thumbnail of a 50-megapixel JPEG beside those of a whole decode.
//   bench_placement_thumbnail [runs]   (default 10)
#include "BenchSupport.h"
#include "ExportCorpus.h"
#include "platform/LibraryInit.h"
#include "workspace/EmbedPlacement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace vellora;

int main(int argc, char **argv)
{
    platform::initLibraries(argv[0]);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.jpg"));
    if (!bench::writeNoiseJpeg(path, 8660, 5774)) {
        std::fprintf(stderr, "cannot write the picture\n");
        return 1;
    }
    QImageReader::setAllocationLimit(0);

    bench::resetPeakMemory();
    const double before = bench::statusMegabytes("VmRSS:");
    QElapsedTimer timer;
    double best = 1e9;
    QSize size;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        const QImage thumb = workspace::placementThumbnail(path, QSize(64, 64));
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        size = thumb.size();
    }
    const double thumbPeak = bench::statusMegabytes("VmHWM:") - before;
    std::printf("thumbnail of 8660 x 5774 JPEG at 64 x 64: %d x %d, best of %d runs %.1f ms, peak +%.1f MB\n",
                size.width(), size.height(), runs, best, thumbPeak);

    bench::resetPeakMemory();
    timer.start();
    const QImage whole = QImageReader(path).read();
    const double wholeMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("whole decode for comparison: %d x %d, %.1f ms, peak +%.1f MB\n", whole.width(), whole.height(),
                wholeMs, bench::statusMegabytes("VmHWM:") - before);
    return 0;
}
