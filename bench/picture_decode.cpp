// Decoding pictures at the size they are drawn: prints the time and memory of one
// decode per picture size and fit, and of filling the thumbnail cache in the background.
//   bench_picture_decode [count]   (default 8 pictures of 4000 × 3000)
#include "ExportCorpus.h"
#include "platform/LibraryInit.h"
#include "platform/PictureLoader.h"
#include "render/ImageCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace vellora;

// Times two routes from the same JPEG files to pictures ready for drawing. The first decodes the
// files one after another for every combination of box, fit and JPEG quality in a table, adding up
// the bytes the results hold. The second hands all the files to the image cache, then runs the
// event loop until as many thumbnails have arrived as there are files, so its figure is the time
// of the whole batch and not of one picture.
int main(int argc, char **argv)
{
    platform::initLibraries(argv[0]);
    QCoreApplication app(argc, argv);
    // At least one picture, since the averages divide by the count: an argument of 0, or one that
    // is no number, gives 1.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 8;

    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        if (!bench::writeNoiseJpeg(paths.last(), 4000, 3000)) {
            std::fprintf(stderr, "cannot write the corpus\n");
            return 1;
        }
    }

    struct Run
    {
        const char *name;
        QSize box;
        platform::PictureFit fit;
        int jpegQuality;
    };
    const Run runs[] = {
        {"full size", {}, platform::PictureFit::Inside, 0},
        {"fit 800", {800, 800}, platform::PictureFit::Inside, 0},
        {"fit 400", {400, 400}, platform::PictureFit::Inside, 0},
        {"cover 400", {400, 400}, platform::PictureFit::Cover, 0},
        {"fit 800 + jpeg 75", {800, 800}, platform::PictureFit::Inside, 75},
    };
    std::printf("%-20s %10s %12s\n", "decode", "ms/picture", "MB/picture");
    for (const Run &run : runs) {
        platform::DecodeRequest request;
        request.box = run.box;
        request.fit = run.fit;
        request.jpegQuality = run.jpegQuality;
        QElapsedTimer timer;
        timer.start();
        qint64 bytes = 0;
        for (const QString &path : paths) {
            const platform::Picture picture = platform::PictureLoader::decode(path, request);
            // The picture is dropped at the end of each pass, so the sum counts what the results
            // hold, pixels plus JPEG data, and not the working memory of decoding.
            bytes += picture.image().sizeInBytes() + picture.jpegData().size();
        }
        std::printf("%-20s %10.1f %12.2f\n", run.name, double(timer.elapsed()) / count,
                    double(bytes) / count / (1 << 20));
    }

    render::ImageCache cache;
    int ready = 0;
    // Connected before the first request, so that no arrival goes uncounted.
    QObject::connect(&cache, &render::ImageCache::thumbnailReady, [&] {
        if (++ready == count)
            app.quit();
    });
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths)
        cache.requestThumbnail(path);
    app.exec();
    std::printf("%-20s %10.1f ms for %d thumbnails in the background (%.1f MB cached)\n", "thumbnail cache",
                double(timer.elapsed()), count, double(cache.thumbnailBytes()) / (1 << 20));
    return 0;
}
