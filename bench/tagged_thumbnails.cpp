// Thumbnails of a folder of tagged pictures beside the same folder untagged: 1000 camera
// JPEGs (and the corpus' PNGs) of 3000 × 2000, every RGB one tagged Adobe RGB or
// Display P3 in the second folder, made by the picture list's thumbnail cache at its
// list size. The conversion through the profile runs after the shrink, so the two
// should take about as long. Prints each folder's time (best of the runs, alternating)
// and the ratio.
//   bench_tagged_thumbnails [count] [runs]   (default 1000 pictures, 3 runs)
#include "BenchSupport.h"
#include "ExportCorpus.h"
#include "platform/LibraryInit.h"
#include "render/ImageCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace vellora;

namespace {

bench::ExportCorpusOptions folderOptions(bool tagged)
{
    bench::ExportCorpusOptions options;
    options.camera = true;
    options.tagged = tagged;
    options.width = 3000;
    options.height = 2000;
    options.pdfEvery = 0;
    return options;
}

double thumbnailsMs(QCoreApplication &app, const QStringList &paths)
{
    render::ImageCache cache;
    cache.setThumbnailByteBudget(qint64(4) << 30); // every thumbnail stays: nothing is made twice
    int ready = 0;
    QObject::connect(&cache, &render::ImageCache::thumbnailReady, [&] {
        if (++ready == int(paths.size()))
            app.quit();
    });
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths)
        cache.requestThumbnail(path);
    app.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    platform::initLibraries(argv[0]);
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QStringList folders[2];
    for (const bool tagged : {false, true}) {
        const QString folder =
            bench::cacheFolder(tagged ? QStringLiteral("thumbnail-corpus-tagged") : QStringLiteral("thumbnail-corpus"));
        folders[tagged] = bench::ensureExportCorpus(folder, count, folderOptions(tagged));
        if (folders[tagged].isEmpty()) {
            std::fprintf(stderr, "cannot write the corpus into %s\n", qPrintable(folder));
            return 1;
        }
    }
    double best[2] = {1e18, 1e18};
    for (int run = 0; run < runs; ++run) {
        for (const bool tagged : {false, true}) {
            const double ms = thumbnailsMs(app, folders[tagged]);
            best[tagged] = std::min(best[tagged], ms);
            std::printf("run %d, %-8s %9.0f ms for %d thumbnails\n", run + 1, tagged ? "tagged" : "untagged", ms,
                        count);
        }
    }
    std::printf("best: untagged %.0f ms, tagged %.0f ms; tagged / untagged %.3f\n", best[0], best[1],
                best[1] / best[0]);
    return 0;
}
