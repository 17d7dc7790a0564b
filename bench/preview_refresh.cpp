// A preview refresh of an A4 page of 5 × 6 frames filled with 12-megapixel pictures
// (bench/ExportCorpus.h), with every thumbnail already cached: the page drawn through
// the page composer from the thumbnails into the pixels shown. Prints the time to cache
// the thumbnails once (in the background, as the preview asks for them), then the time
// of one refresh, the mean over many, for the page fitted into a 600 × 850 view at device
// pixel ratio 1 and 2, with and without the guides and links, and for the visible part of
// the page zoomed to 4.
//
//   bench_preview_refresh [refreshes]   (default 50)
#include "BenchSupport.h"
#include "ExportCorpus.h"

#include "platform/LibraryInit.h"
#include "render/ImageCache.h"
#include "workspace/PreviewRender.h"
#include "workspace/PreviewZoom.h"
#include "workspace/ThumbnailPictureSource.h"

#include <QGuiApplication>
#include <QThread>
#include <cstdio>

using namespace vellora;

namespace {

constexpr int kRows = 6;
constexpr int kColumns = 5;
const QSizeF kA4(595.2756, 841.8898);

double meanRefreshMs(workspace::PreviewRenderer &renderer, const bench::ExportDocument &document,
                     render::ImageCache &cache, const workspace::PreviewRenderRequest &request, int count)
{
    renderer.render(*document.globals, *document.output, cache, 0, request); // warm the icons and fonts
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const workspace::PreviewImage image = renderer.render(*document.globals, *document.output, cache, 0, request);
        if (image.isNull() || image.picturesPending) {
            std::fprintf(stderr, "the page was not drawn from cached thumbnails\n");
            return -1;
        }
    }
    return timer.nsecsElapsed() / 1e6 / count;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::initLibraries(argv[0]);
    QGuiApplication app(argc, argv);
    const int count = std::max(1, app.arguments().value(1, QStringLiteral("50")).toInt());

    const QStringList paths =
        bench::ensureExportCorpus(bench::cacheFolder(QStringLiteral("export-corpus")), kRows * kColumns);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus\n");
        return 1;
    }
    const bench::ExportDocument document(paths, QDir::tempPath(), {kA4, kRows, kColumns});
    document.globals->pageModelFlags().startupFinished = true;
    render::ImageCache cache;

    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths)
        cache.requestThumbnail(path, workspace::previewThumbnailSize());
    cache.waitForBackgroundWork();
    QCoreApplication::processEvents();
    const double cacheSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d cores; %lld pictures on page 1; thumbnails cached in %.2f s (%.0f MB)\n",
                QThread::idealThreadCount(), qlonglong(paths.size()), cacheSeconds, cache.thumbnailBytes() / 1048576.0);

    workspace::PreviewRenderer renderer;
    const QSizeF fitted = workspace::previewBaseFitSize(kA4, QSizeF(600, 850));
    const QRect whole(QPoint(0, 0), fitted.toSize());
    const render::RenderFlags pictures = render::RenderFlag::PreviewImages;
    const render::RenderFlags marks = pictures | render::RenderFlag::PreviewGuides | render::RenderFlag::FlowLinks;
    struct Case
    {
        const char *name;
        workspace::PreviewRenderRequest request;
    };
    const QSizeF zoomed = fitted * 4;
    const Case cases[] = {
        {"fitted, ratio 1", {fitted, whole, 1.0, pictures}},
        {"fitted, ratio 1, guides and links", {fitted, whole, 1.0, marks}},
        {"fitted, ratio 2", {fitted, whole, 2.0, pictures}},
        {"zoom 4, visible 600 x 850 of the middle, ratio 1",
         {zoomed, QRect(QPoint(int(zoomed.width() / 2 - 300), int(zoomed.height() / 2 - 425)), QSize(600, 850)), 1.0,
          marks}},
    };
    for (const Case &c : cases) {
        const double ms = meanRefreshMs(renderer, document, cache, c.request, count);
        if (ms < 0)
            return 1;
        std::printf("refresh %-50s %7.2f ms (mean of %d)\n", c.name, ms, count);
    }
    std::printf("peak %.0f MB\n", bench::statusMegabytes("VmHWM:"));
    return 0;
}
