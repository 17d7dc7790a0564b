// Opening a document in the preview as the program does: the controllers built through
// exporting::ExportRoot, the preview panel shown offscreen, then a document of 5 × 6
// frames filled with 12-megapixel JPEGs (bench/ExportCorpus.h) flowed in. Prints
//   - the first page drawn, with placeholders, after opening;
//   - when every thumbnail had arrived, and when the page was drawn again with them all;
//   - the longest stall of the main thread meanwhile (a 1 ms timer's largest gap);
//   - a refresh with every thumbnail cached at a page width of 1,000 pixels (mean);
//   - a re-flow of 2,000 pictures with captions holding image tokens, once their
//     metadata was read (the second of two flows).
//
//   bench_preview_open [refreshes]   (default 50)
#include "BenchSupport.h"
#include "ExportCorpus.h"

#include "export/ExportRoot.h"
#include "model/CaptionComposer.h"
#include "model/FileListEntry.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PicturesKeys.h"
#include "platform/LibraryInit.h"
#include "platform/UserDefaults.h"
#include "render/ImageCache.h"
#include "workspace/PreviewPanel.h"
#include "workspace/PreviewZoom.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace vellora;

namespace {

constexpr int kRows = 6;
constexpr int kColumns = 5;
constexpr int kCaptionPictures = 2000;
const QSizeF kA4(595.2756, 841.8898);

// A token of a caption template: its name between two figure spaces.
QString token(const char *name)
{
    return QChar(0x2007) + QLatin1String(name) + QChar(0x2007);
}

// Records when the watched widget starts painting.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const QElapsedTimer &clock) : m_clock(clock) {}
    qint64 lastPaintNs = -1;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            lastPaintNs = m_clock.nsecsElapsed();
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &m_clock;
};

void listPictures(model::Globals &globals, const QStringList &paths)
{
    QVariantList list;
    for (const QString &path : paths)
        list.append(model::fileListEntry::create(path));
    globals.setFolderFileListValue(list);
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    globals.pageModelFlags().autoAddPagesRequested = true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::initLibraries(argv[0]);
    QApplication app(argc, argv);
    const int count = std::max(1, app.arguments().value(1, QStringLiteral("50")).toInt());

    bench::ExportCorpusOptions jpegsOnly;
    jpegsOnly.pngEvery = 0;
    jpegsOnly.pdfEvery = 0;
    const QStringList paths =
        bench::ensureExportCorpus(bench::cacheFolder(QStringLiteral("preview-corpus")), kRows * kColumns, jpegsOnly);
    bench::ExportCorpusOptions small = jpegsOnly;
    small.width = 640;
    small.height = 480;
    const QStringList captionPaths =
        bench::ensureExportCorpus(bench::cacheFolder(QStringLiteral("caption-corpus")), kCaptionPictures, small);
    if (paths.isEmpty() || captionPaths.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus\n");
        return 1;
    }

    QTemporaryDir settings;
    exporting::ExportRoot root(
        std::make_unique<platform::UserDefaults>(settings.filePath(QStringLiteral("defaults.ini"))), {}, {});
    model::ModelRoot &model = root.model();
    model.output().setCaptionComposer(model::composeCaptionForPicture);
    model.finishStartup();
    render::ImageCache &cache = root.imageCache();

    workspace::PreviewPanel panel(model, cache);
    panel.resize(900, 1000);
    panel.show();
    QCoreApplication::processEvents();

    namespace doc = model::keys::document;
    model::Globals &globals = model.globals();
    globals.getDocumentValue().insert(doc::width, float(kA4.width()));
    globals.getDocumentValue().insert(doc::height, float(kA4.height()));
    globals.getDocumentValue().insert(doc::rowCount, kRows);
    globals.getDocumentValue().insert(doc::columnCount, kColumns);

    // Thumbnails arriving, and the main thread's longest gap meanwhile.
    QElapsedTimer clock;
    QSet<QString> arrived;
    qint64 allArrivedNs = -1;
    QObject::connect(&cache, &render::ImageCache::thumbnailReady, &app, [&](const QString &path) {
        arrived.insert(path);
        if (allArrivedNs < 0 && arrived.size() == paths.size())
            allArrivedNs = clock.nsecsElapsed();
    });
    PaintWatch paintWatch(clock);
    panel.pageView()->installEventFilter(&paintWatch);
    qint64 lastTickNs = -1;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTickNs >= 0)
            longestGapNs = std::max(longestGapNs, now - lastTickNs);
        lastTickNs = now;
    });

    // Opening: the pictures flowed in and the page drawn at once, with placeholders.
    clock.start();
    listPictures(globals, paths);
    model.output().updatePageInfoArray();
    panel.preview().updatePreview();
    panel.pageView()->repaint();
    const double firstPageMs = clock.nsecsElapsed() / 1e6;
    int waiting = 0;
    for (const QString &path : paths)
        waiting += cache.isThumbnailPending(path) ? 1 : 0;
    std::printf("%d cores, load %s; image cache pool: at most 4 threads (min(cores, 4))\n", QThread::idealThreadCount(),
                [] {
                    QFile load(QStringLiteral("/proc/loadavg"));
                    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').mid(0, 3).join(' ')
                                                          : QByteArray("?");
                }()
                    .constData());
    std::printf("first page drawn after opening          %8.1f ms (%d of %lld thumbnails still on their way)\n",
                firstPageMs, waiting, qlonglong(paths.size()));

    const int paintsBefore = paintWatch.paints;
    ticker.start();
    QElapsedTimer limit;
    limit.start();
    // Until every thumbnail arrived and the page was drawn after the last of them.
    while (limit.elapsed() < 60000
           && !(allArrivedNs >= 0 && paintWatch.paints > paintsBefore && paintWatch.lastPaintNs > allArrivedNs))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ticker.stop();
    if (allArrivedNs < 0) {
        std::fprintf(stderr, "only %lld of %lld thumbnails arrived within a minute\n", qlonglong(arrived.size()),
                     qlonglong(paths.size()));
        return 1;
    }
    std::printf("all thumbnails arrived                  %8.2f s\n", allArrivedNs / 1e9);
    std::printf("page drawn again with every picture     %8.2f s (%d redraws while they arrived)\n",
                paintWatch.lastPaintNs / 1e9, paintWatch.paints - paintsBefore);
    std::printf("longest main-thread stall meanwhile     %8.1f ms\n", longestGapNs / 1e6);

    // A refresh with every thumbnail cached, the page 1,000 pixels wide.
    const QSizeF wide(1000, 1000 * kA4.height() / kA4.width());
    const QRect whole(QPoint(0, 0), wide.toSize());
    workspace::Preview &preview = panel.preview();
    preview.render(wide, whole, 1.0); // the scaled copies for this size
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        preview.updatePreview();
        const workspace::PreviewImage image = preview.render(wide, whole, 1.0);
        if (image.isNull() || image.picturesPending) {
            std::fprintf(stderr, "the page was not drawn from cached thumbnails\n");
            return 1;
        }
    }
    std::printf("refresh, all cached, page 1000 px wide  %8.2f ms (mean of %d)\n", timer.nsecsElapsed() / 1e6 / count,
                count);

    // A re-flow of 2,000 pictures with captions that read image metadata.
    panel.hide();
    globals.getCaptionsValue().insert(model::keys::captions::addCaptions, true);
    globals.getCaptionsValue().insert(model::keys::captions::formattedCaption,
                                      QVariantList{token("File name"), QStringLiteral(" "), token("Camera model"),
                                                   QStringLiteral(" "), token("Dimensions")});
    listPictures(globals, captionPaths);
    timer.restart();
    model.output().updatePageInfoArray();
    const double firstFlowMs = timer.nsecsElapsed() / 1e6;
    globals.pageModelFlags().autoAddPagesRequested = true;
    timer.restart();
    model.output().updatePageInfoArray();
    const double secondFlowMs = timer.nsecsElapsed() / 1e6;
    std::printf("re-flow of %d pictures with captions  %8.1f ms (first flow, reading metadata: %.0f ms; %lld pages)\n",
                kCaptionPictures, secondFlowMs, firstFlowMs, qlonglong(model.output().pageCount()));
    std::printf(
        "caption of the first frame: \"%s\"\n",
        qPrintable(
            model.output().getPageItemObject(model::keys::pageItem::captionText, 0, 0, 0).toString().simplified()));
    std::printf("peak %.0f MB\n", bench::statusMegabytes("VmHWM:"));
    return 0;
}
