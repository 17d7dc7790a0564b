// Turning pages in the program as the composition root puts it together: the main window
// shown (offscreen unless a display is set), a document of 6 × 5 frames holding a
// photographer's folder of 1,000 pictures (bench/ExportCorpus.h: 12-megapixel JPEGs with
// a few PNGs and PDFs), page 1 shown. Then the next page is turned `turns` times, the
// user looking at each page for `dwell` ms before the next turn. Prints
//   - the resident memory after opening, once page 1 was drawn with all its pictures;
//   - for every turn: the time until the page was drawn with every picture, how many of
//     its pictures were still to be made when it turned, and the resident memory once
//     the user looked at it (with the thumbnail cache's bytes and the allocator's free
//     bytes, to tell the pictures from what the allocator keeps);
//   - the median and the slowest turn, and how far the memory moved over the last half.
//
//   bench_page_turn [turns] [dwell ms]   (defaults 20 and 2000)
//
// The pictures are made once, in a process of their own, and kept in the benchmarks'
// cache folder (the export benchmarks use the same ones).
#include "ProgramBench.h"

#include "model/PageModel.h"
#include "model/keys/PageKeys.h"
#include "platform/LibraryInit.h"
#include "platform/UserDefaults.h"
#include "render/ImageCache.h"
#include "workspace/PreviewPanel.h"

#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace vellora;

namespace {

constexpr int kPictures = 1000;
constexpr int kRows = 6;
constexpr int kColumns = 5;
constexpr int kPages = (kPictures + kRows * kColumns - 1) / (kRows * kColumns);
constexpr qint64 kGiveUpMs = 30000;

// Records when the watched widget paints.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const QElapsedTimer &clock) : m_clock(clock) {}
    qint64 lastPaintNs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            lastPaintNs = m_clock.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &m_clock;
};

// The picture files of a page (0-based), in drawing order.
QStringList picturesOnPage(const model::Output &output, qint64 pageIndex)
{
    QStringList paths;
    const QVariantList &pages = output.inMemoryPageArray();
    if (pageIndex < 0 || pageIndex >= pages.size())
        return paths;
    const QVariantMap page = pages.at(pageIndex).toMap();
    for (qint64 r = 0; r < output.rowCount(); ++r)
        for (qint64 c = 0; c < output.columnCount(); ++c) {
            const QVariantMap item = page.value(model::pageItemKey(r, c)).toMap();
            const QString path = item.value(model::keys::pageItem::pictureFilePath).toString();
            if (!path.isEmpty())
                paths << path;
        }
    return paths;
}

int missingThumbnails(const render::ImageCache &cache, const QStringList &paths)
{
    int missing = 0;
    for (const QString &path : paths) {
        bool found = false;
        cache.cachedImageForPath(path, &found);
        missing += found ? 0 : 1;
    }
    return missing;
}

double allocatorFreeMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.fordblks) / (1 << 20);
}

// Runs the event loop until the page was painted after the turn, none of its pictures is
// still being made, and the last paint came after the last of them arrived; the time from
// `startNs` to that paint, or -1. (A picture that cannot be made counts as arrived.)
double waitForCompletePage(render::ImageCache &cache, const QStringList &paths, const QElapsedTimer &clock,
                           const PaintWatch &paints, qint64 startNs)
{
    const QSet<QString> page(paths.cbegin(), paths.cend());
    qint64 lastArrivalNs = startNs;
    const QMetaObject::Connection arrivals =
        QObject::connect(&cache, &render::ImageCache::thumbnailReady, [&](const QString &path) {
            if (page.contains(path))
                lastArrivalNs = clock.nsecsElapsed();
        });
    double result = -1;
    while ((clock.nsecsElapsed() - startNs) / 1000000 < kGiveUpMs) {
        const bool waiting = std::any_of(paths.cbegin(), paths.cend(),
                                         [&cache](const QString &path) { return cache.isThumbnailPending(path); });
        if (paints.lastPaintNs >= startNs && paints.lastPaintNs >= lastArrivalNs && !waiting) {
            result = (paints.lastPaintNs - startNs) / 1e6;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
    QObject::disconnect(arrivals);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::initLibraries(argv[0]);
    QApplication application(argc, argv);
    const int turns = std::max(1, application.arguments().value(1, QStringLiteral("20")).toInt());
    const int dwellMs = std::max(0, application.arguments().value(2, QStringLiteral("2000")).toInt());

    QElapsedTimer corpusTimer;
    corpusTimer.start();
    const QString corpus = bench::cacheFolder(QStringLiteral("export-corpus"));
    if (application.arguments().value(1) == QStringLiteral("--make-pictures"))
        return bench::ensureExportCorpus(corpus, kPictures).isEmpty() ? 1 : 0;
    // Made in a process of its own, so that making them leaves nothing in this one's memory.
    if (QProcess::execute(application.applicationFilePath(), {QStringLiteral("--make-pictures")}) != 0) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    if (corpusTimer.elapsed() > 1000)
        std::printf("pictures made in %.0f s\n", corpusTimer.elapsed() / 1e3);
    const QStringList paths = bench::ensureExportCorpus(corpus, kPictures);

    QTemporaryDir dir;
    app::CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
                              dir.filePath(QStringLiteral("work")));
    root.mainWindow().resize(1366, 768);
    root.mainWindow().show();
    root.model().finishStartup();
    workspace::PreviewPanel *panel = root.mainWindow().findChild<workspace::PreviewPanel *>();
    if (!panel) {
        std::fprintf(stderr, "the window holds no preview\n");
        return 1;
    }
    render::ImageCache &cache = root.controllers().imageCache();
    QElapsedTimer clock;
    clock.start();
    PaintWatch paints(clock);
    panel->pageView()->installEventFilter(&paints);

    const double beforeMb = bench::statusMegabytes("VmRSS:");
    const qint64 openNs = clock.nsecsElapsed();
    if (!bench::makeProgramDocument(root, paths, kPages, kRows, kColumns)) {
        std::fprintf(stderr, "cannot make the document\n");
        return 1;
    }
    model::Output &output = root.model().output();
    workspace::Preview &preview = panel->preview();
    const double openMs = waitForCompletePage(cache, picturesOnPage(output, 0), clock, paints, openNs);
    std::printf("%d cores, load %s; %lld pages of %d x %d frames, %lld pictures; looking %d ms at each page\n",
                QThread::idealThreadCount(), bench::loadAverage().constData(), qlonglong(output.pageCount()), kRows,
                kColumns, qlonglong(paths.size()), dwellMs);
    std::printf("resident before the document            %6.0f MB\n", beforeMb);
    std::printf("page 1 complete after opening           %6.0f ms, resident %4.0f MB (thumbnails %3.0f MB)\n", openMs,
                bench::statusMegabytes("VmRSS:"), cache.thumbnailBytes() / double(1 << 20));
    bench::runEventLoopFor(dwellMs);
    std::printf("after looking at page 1                         resident %4.0f MB (thumbnails %3.0f MB, "
                "allocator free %3.0f MB)\n",
                bench::statusMegabytes("VmRSS:"), cache.thumbnailBytes() / double(1 << 20), allocatorFreeMegabytes());

    std::vector<double> turnMs;
    std::vector<double> residentMb;
    for (int turn = 1; turn <= turns && preview.previewPageNumber() < output.pageCount(); ++turn) {
        const qint64 next = preview.previewPageNumber(); // 0-based index of the next page
        const QStringList shown = picturesOnPage(output, next);
        const int toMake = missingThumbnails(cache, shown);
        const qint64 startNs = clock.nsecsElapsed();
        preview.nextPage();
        const double ms = waitForCompletePage(cache, shown, clock, paints, startNs);
        bench::runEventLoopFor(dwellMs);
        const double rss = bench::statusMegabytes("VmRSS:");
        turnMs.push_back(ms);
        residentMb.push_back(rss);
        std::printf("turn %2d to page %2lld: complete %6.0f ms (%2d of %2lld to make), resident %4.0f MB "
                    "(thumbnails %3.0f MB, allocator free %3.0f MB)\n",
                    turn, qlonglong(next + 1), ms, toMake, qlonglong(shown.size()), rss,
                    cache.thumbnailBytes() / double(1 << 20), allocatorFreeMegabytes());
    }
    if (turnMs.empty())
        return 1;
    const bench::Spread turnSpread = bench::spreadOf(turnMs);
    const auto [low, high] =
        std::minmax_element(residentMb.begin() + qsizetype(residentMb.size() / 2), residentMb.end());
    std::printf("turns: median %.0f ms, slowest %.0f ms (-1: not complete within %lld s)\n", turnSpread.median,
                turnSpread.slowest, kGiveUpMs / 1000);
    std::printf("resident: highest %.0f MB; over the last %lld turns %.0f to %.0f MB; peak %.0f MB\n",
                *std::max_element(residentMb.begin(), residentMb.end()),
                qlonglong(residentMb.end() - (residentMb.begin() + qsizetype(residentMb.size() / 2))), *low, *high,
                bench::statusMegabytes("VmHWM:"));
    return 0;
}
