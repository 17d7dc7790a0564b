// The picture list panel with 10,000 pictures in 20 folders: the controllers built through
// exporting::ExportRoot, the panel shown offscreen. Prints
//   - the time from loading the document until the list is drawn;
//   - the paint time of each scroll step (wheel steps and scroller-drag jumps), p95 and
//     max, and whether any thumbnail was decoded while the list moved;
//   - the time to switch the list type (each of the three);
//   - the time of each find keystroke (mean and max);
//   - the time from the list coming to rest until the visible rows show their thumbnails.
// The pictures are small JPEGs made once and reused by later runs.
//
//   bench_picture_list_panel [steps]   (default 200)
#include "BenchSupport.h"

#include "export/ExportRoot.h"
#include "model/FileListEntry.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/PicturesKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/LibraryInit.h"
#include "platform/UserDefaults.h"
#include "render/ImageCache.h"
#include "workspace/PictureListModel.h"
#include "workspace/PictureListPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vellora;

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 500;

QByteArray jpegBytes(int variant)
{
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, 400, 300);
    ramp.setColorAt(0, QColor::fromHsv((variant * 45) % 360, 200, 230));
    ramp.setColorAt(1, QColor::fromHsv((variant * 45 + 120) % 360, 160, 90));
    painter.fillRect(image.rect(), ramp);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// kFolders folders of kFilesPerFolder JPEGs; empty when they cannot be written.
QStringList corpus()
{
    const QString root = bench::cacheFolder(QStringLiteral("picture-list-panel"));
    QStringList paths;
    for (int folder = 0; folder < kFolders; ++folder)
        for (int file = 0; file < kFilesPerFolder; ++file)
            paths.append(QStringLiteral("%1/Folder %2/IMG_%3.jpg")
                             .arg(root)
                             .arg(folder + 1, 2, 10, QLatin1Char('0'))
                             .arg(folder * kFilesPerFolder + file + 1, 5, 10, QLatin1Char('0')));
    const QString done = QDir(root).filePath(QStringLiteral(".complete"));
    if (QFile::exists(done))
        return paths;
    QByteArray variants[8];
    for (int i = 0; i < 8; ++i)
        variants[i] = jpegBytes(i);
    for (int i = 0; i < paths.size(); ++i) {
        QDir().mkpath(QFileInfo(paths[i]).absolutePath());
        QFile out(paths[i]);
        if (!out.open(QIODevice::WriteOnly) || out.write(variants[i % 8]) != variants[i % 8].size())
            return {};
    }
    QFile mark(done);
    if (!mark.open(QIODevice::WriteOnly))
        return {};
    return paths;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5))];
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

QByteArray loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// Thumbnails made or on their way for any of the paths.
int thumbnailsTouched(const render::ImageCache &cache, const QStringList &paths)
{
    int touched = 0;
    for (const QString &path : paths) {
        bool found = false;
        cache.cachedImageForPath(path, &found);
        touched += found || cache.isThumbnailPending(path) ? 1 : 0;
    }
    return touched;
}

QStringList visiblePaths(const workspace::PictureListPanel &panel, const QStringList &paths)
{
    QTableView *view = panel.fileView();
    const int first = view->rowAt(0);
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = view->model()->rowCount() - 1;
    QStringList shown;
    for (int row = std::max(0, first); row <= last; ++row)
        shown.append(view->model()
                         ->index(row, 0)
                         .data(workspace::EntryRole)
                         .toMap()
                         .value(model::keys::fileList::filePath)
                         .toString());
    return shown.isEmpty() ? paths.mid(0, 1) : shown;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::initLibraries(argv[0]);
    QApplication app(argc, argv);
    const int steps = std::max(10, app.arguments().value(1, QStringLiteral("200")).toInt());

    const QStringList paths = corpus();
    if (paths.isEmpty()) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }

    QTemporaryDir settings;
    exporting::ExportRoot root(
        std::make_unique<platform::UserDefaults>(settings.filePath(QStringLiteral("defaults.ini"))), {}, {});
    model::ModelRoot &model = root.model();
    model.finishStartup();
    render::ImageCache &cache = root.imageCache();
    model::Globals &globals = model.globals();
    globals.getPreferencesValue().insert(model::keys::preferences::fileListRowSize, 40);

    workspace::PictureListPanel panel(model, cache);
    panel.setDesktop({});
    panel.resize(360, 900);
    panel.show();
    QCoreApplication::processEvents();
    QTableView *files = panel.fileView();

    // The entries as a document holds them: no file is read to build them.
    QVariantList list;
    list.reserve(paths.size());
    model::fileListEntry::FileFacts facts;
    facts.kind = QStringLiteral("JPEG image");
    facts.modified = facts.created = QDateTime::currentDateTime();
    facts.size = 20000;
    for (const QString &path : paths)
        list.append(model::fileListEntry::createWith(path, facts));
    globals.setFolderFileListValue(list);
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    globals.pageModelFlags().autoAddPagesRequested = true;
    model.output().updatePageInfoArray();

    std::printf("%d cores, load %s at the start\n", QThread::idealThreadCount(), loadAverage().constData());

    // Loading: the panel takes the document's list and draws it.
    QElapsedTimer timer;
    timer.start();
    globals.events().announceDocuments(model::DocumentsChange::Current);
    files->viewport()->repaint();
    const double showMs = msSince(timer);
    std::printf("list shown after loading %lld pictures   %8.1f ms (target 300 ms), %d rows\n", qlonglong(paths.size()),
                showMs, files->model()->rowCount());
    // The first screen's thumbnails, so that scrolling starts from a list at rest.
    QElapsedTimer limit;
    limit.start();
    const QStringList firstScreen = visiblePaths(panel, paths);
    while (limit.elapsed() < 10000 && std::any_of(firstScreen.begin(), firstScreen.end(), [&](const QString &path) {
               return cache.cachedImageForPath(path).isNull();
           }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    // Scrolling: wheel steps, then scroller-drag jumps across the whole list.
    cache.createNewImageCache();
    std::vector<double> wheelMs;
    QWidget *viewport = files->viewport();
    for (int i = 0; i < steps; ++i) {
        QWheelEvent wheel(QPointF(40, 40), viewport->mapToGlobal(QPointF(40, 40)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        timer.restart();
        QCoreApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
        wheelMs.push_back(msSince(timer));
    }
    const int duringWheel = thumbnailsTouched(cache, paths);
    std::vector<double> dragMs;
    QScrollBar *bar = files->verticalScrollBar();
    bar->setSliderDown(true);
    for (int i = 0; i < steps; ++i) {
        timer.restart();
        bar->setValue(int(qint64(bar->maximum()) * (i + 1) / steps));
        viewport->repaint();
        dragMs.push_back(msSince(timer));
    }
    const int duringDrag = thumbnailsTouched(cache, paths);
    std::printf("paint per wheel step                     p95 %6.2f ms, max %6.2f ms (targets 8/16 ms, %d steps)\n",
                percentile(wheelMs, 0.95), percentile(wheelMs, 1.0), steps);
    std::printf("paint per scroller-drag jump             p95 %6.2f ms, max %6.2f ms (%d jumps over the list)\n",
                percentile(dragMs, 0.95), percentile(dragMs, 1.0), steps);
    std::printf("thumbnails decoded or asked for while scrolling: %d (wheel), %d (drag)\n", duringWheel,
                duringDrag - duringWheel);

    // At rest: the visible rows ask for theirs; until all have arrived and been drawn.
    bool drawn = false;
    QStringList shown;
    timer.restart();
    bar->setSliderDown(false);
    shown = visiblePaths(panel, paths);
    limit.restart();
    while (limit.elapsed() < 10000 && !drawn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
        drawn = std::all_of(shown.begin(), shown.end(),
                            [&](const QString &path) { return !cache.cachedImageForPath(path).isNull(); });
    }
    QCoreApplication::processEvents(); // the rows repainted with them
    const double restMs = msSince(timer);
    std::printf("visible rows' thumbnails shown after rest %7.1f ms (target 1 s, %lld rows)%s\n", restMs,
                qlonglong(shown.size()), drawn ? "" : " NOT ALL ARRIVED");

    // Switching the list type, each drawn; five rounds, as the machine is shared.
    constexpr int kRounds = 5;
    const char *typeNames[3] = {"files", "folders and files", "grid"};
    std::vector<double> switchMs[3];
    std::vector<double> beforeDrawingMs[3];
    for (int round = 0; round < kRounds; ++round)
        for (int type : {1, 2, 0}) {
            timer.restart();
            panel.setListType(type);
            beforeDrawingMs[type].push_back(msSince(timer));
            (type == 2 ? panel.gridView() : files)->viewport()->repaint();
            if (type == 1)
                panel.folderView()->viewport()->repaint();
            switchMs[type].push_back(msSince(timer));
            QCoreApplication::processEvents();
        }
    for (int type : {1, 2, 0})
        std::printf("switch to %-18s             median %6.1f ms, max %6.1f ms (target 200 ms; median %.1f ms "
                    "before drawing)\n",
                    typeNames[type], percentile(switchMs[type], 0.5), percentile(switchMs[type], 1.0),
                    percentile(beforeDrawingMs[type], 0.5));

    // Find: one keystroke at a time, the list drawn after each; the rounds as above.
    std::vector<double> keyMs;
    std::vector<double> firstKeyMs;
    QLineEdit *find = panel.findField();
    find->setFocus();
    for (int round = 0; round < kRounds; ++round) {
        find->clear();
        for (const QChar c : QStringLiteral("img_1234")) {
            QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier,
                            QString(c));
            timer.restart();
            QCoreApplication::sendEvent(find, &press);
            files->viewport()->repaint();
            keyMs.push_back(msSince(timer));
            if (c == QLatin1Char('i'))
                firstKeyMs.push_back(keyMs.back());
        }
        QCoreApplication::processEvents();
    }
    std::printf("find keystroke (\"%s\")                 median %6.2f ms, p95 %6.2f ms, max %6.2f ms; first key "
                "(all 10,000 match) median %6.2f ms (target 50 ms)\n",
                qPrintable(find->text()), percentile(keyMs, 0.5), percentile(keyMs, 0.95), percentile(keyMs, 1.0),
                percentile(firstKeyMs, 0.5));
    std::printf("load %s at the end; peak %.0f MB\n", loadAverage().constData(), bench::statusMegabytes("VmHWM:"));
    return 0;
}
