// Flows 10,000 pictures into a 5 × 4 grid (500 pages, added by the flow itself), then
// flows them again, runs a geometry-only pass, flows them after column counts typed (every
// picture moves; the list is held elsewhere too, as the picture list panel holds it), and
// takes and restores a page-array undo snapshot, printing the time of each and the peak
// memory. The flow reads no file: the list entries name files that need not exist, and the
// captions come from a composer that only formats its inputs (real captions read picture
// metadata, measured elsewhere).
#include "model/FileListEntry.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/UndoStack.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PicturesKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace vellora;

namespace {

constexpr int kPictures = 10000;
constexpr int kRows = 5;
constexpr int kColumns = 4;
constexpr int kRegrids = 20;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QVariantList pictureList()
{
    namespace k = model::keys::fileList;
    QVariantList list;
    list.reserve(kPictures);
    for (int i = 0; i < kPictures; ++i) {
        QVariantMap entry =
            model::fileListEntry::createWith(QStringLiteral("/bench/Folder %1/IMG_%2.jpg").arg(i / 500).arg(i), {});
        entry.insert(k::rowSelected, false);
        entry.insert(k::pageItemKey_placementType, int(i % 10 == 0));
        list.append(entry);
    }
    return list;
}

double millisecondsOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // No display is needed; without this the benchmark cannot start where there is none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    model::Globals globals(QDir(dir.path()).filePath(QStringLiteral("defaults.ini")));
    globals.loadAllAtStartup();
    model::UndoStack undo;
    model::Output output(globals, &undo.stack());
    output.setCaptionComposer([](const QString &path, qint64 sequence, qint64 page) {
        return QStringLiteral("%1 — %2 (page %3)").arg(path.section(QLatin1Char('/'), -1)).arg(sequence).arg(page);
    });

    QVariantMap &document = globals.getDocumentValue();
    document.insert(model::keys::document::rowCount, kRows);
    document.insert(model::keys::document::columnCount, kColumns);
    document.insert(model::keys::document::pictureFrameAngle, 3);
    document.insert(model::keys::document::pictureFrameAngleRandomize, true);
    globals.getOutputValue().insert(model::keys::output::numberOfPages, 1);
    output.recreatePageInfoArrayInMemory();
    globals.setFolderFileListValue(pictureList());
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, kPictures);
    const long before = peakKilobytes();

    model::PageModelFlags &flags = globals.pageModelFlags();
    const double first = millisecondsOf([&] {
        flags.autoAddPagesRequested = true;
        flags.frameAnglesNeedReset = true;
        output.updatePageInfoArray();
    });
    const qint64 pages = output.pageCount();
    const double again = millisecondsOf([&] { output.updatePageInfoArray(); });
    document.insert(model::keys::document::pictureFrameWidth, 90.0f);
    const double geometry = millisecondsOf([&] {
        flags.flowPassEnabled = false;
        output.updatePageInfoArray();
    });
    // Fastest and median: the fastest is what the work costs on a machine others share.
    // Captions come from a table, as the program's come from its cache once composed, and
    // the list held elsewhere is let go of on a worker, as the picture list panel does.
    QHash<QString, QString> captionOf;
    for (const QVariant &entry : globals.getFolderFileListValue()) {
        const QString path = entry.toMap().value(model::keys::fileList::filePath).toString();
        captionOf.insert(path, path.section(QLatin1Char('/'), -1));
    }
    output.setCaptionComposer([&captionOf](const QString &path, qint64, qint64) { return captionOf.value(path); });
    std::vector<double> regrid;
    for (int i = 0; i < kRegrids; ++i) {
        QVariantList heldElsewhere = globals.getFolderFileListValue();
        document.insert(model::keys::document::columnCount, i % 2 ? kColumns : kColumns - 1);
        regrid.push_back(millisecondsOf([&] { output.updatePageInfoArray(); }));
        QThreadPool::globalInstance()->start([held = std::move(heldElsewhere)]() mutable { held = {}; });
        QThreadPool::globalInstance()->waitForDone();
    }
    std::sort(regrid.begin(), regrid.end());
    const long afterFlows = peakKilobytes();
    const double snapshot = millisecondsOf([&] { output.prepareUndoForPageInfoArray(); });
    const double restore = millisecondsOf([&] { undo.stack().undo(); });

    std::printf("auto-flow of %d pictures into %d x %d cells: %lld pages\n", kPictures, kRows, kColumns,
                static_cast<long long>(pages));
    std::printf("  first flow (adding the pages): %8.1f ms\n", first);
    std::printf("  flow again:                    %8.1f ms\n", again);
    std::printf("  geometry-only pass:            %8.1f ms\n", geometry);
    std::printf("  column count typed:            %8.1f ms fastest, %.1f ms median of %zu\n", regrid.front(),
                regrid[regrid.size() / 2], regrid.size());
    std::printf("  page-array undo snapshot:      %8.1f ms\n", snapshot);
    std::printf("  undo of the snapshot:          %8.1f ms\n", restore);
    std::printf("  peak memory: %ld KiB before the first flow, %ld KiB after the flows, %ld KiB at the end\n", before,
                afterFlows, peakKilobytes());
    return pages == kPictures / (kRows * kColumns) ? 0 : 1;
}
