// Selecting frames in a document of 10,000 pictures on 500 pages of 4 × 5 frames, the
// controllers built through exporting::ExportRoot and the picture list panel shown
// offscreen (it follows the frames' selection), no page drawn. Prints the time of
//   - a plain click on a frame: the hit test, the selection, the list rows selected and
//     shown, the announcement;
//   - a Ctrl-click adding a frame and a Shift-click selecting a range of the page;
//   - a list selection of one picture on another page: its frame selected and the
//     preview turned to that page (the re-flow check included, the page not drawn).
// Each is the mean and the maximum over many repetitions.
//
//   bench_item_selection [repetitions]   (default 50)
#include "BenchSupport.h"

#include "export/ExportRoot.h"
#include "model/keys/FileListKeys.h"
#include "platform/LibraryInit.h"
#include "platform/RectString.h"
#include "platform/UserDefaults.h"
#include "render/ImageCache.h"
#include "workspace/FrameSelection.h"
#include "workspace/PictureListPanel.h"

#include <QApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vellora;

namespace {

constexpr int kPictures = 10000;
constexpr int kRows = 4;
constexpr int kColumns = 5;

struct Timing
{
    double meanMs = 0;
    double medianMs = 0;
    double maxMs = 0;
};

// `prepare` runs untimed before each step.
Timing timeOf(int repetitions, const std::function<void(int)> &step, const std::function<void()> &prepare = {})
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < repetitions; ++i) {
        if (prepare)
            prepare();
        timer.restart();
        step(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    double sum = 0;
    for (double value : ms)
        sum += value;
    std::sort(ms.begin(), ms.end());
    return {sum / double(ms.size()), ms[ms.size() / 2], ms.back()};
}

void print(const char *what, const Timing &timing)
{
    std::printf("%-50s mean %6.2f ms, median %6.2f ms, max %6.2f ms (target 30 ms)\n", what, timing.meanMs,
                timing.medianMs, timing.maxMs);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::initLibraries(argv[0]);
    QApplication app(argc, argv);
    const int repetitions = std::max(5, app.arguments().value(1, QStringLiteral("50")).toInt());

    QTemporaryDir settings;
    exporting::ExportRoot root(
        std::make_unique<platform::UserDefaults>(settings.filePath(QStringLiteral("defaults.ini"))), {}, {});
    model::ModelRoot &model = root.model();
    model.finishStartup();
    model::Globals &globals = model.globals();
    model::Output &output = model.output();
    globals.getDocumentValue().insert(model::keys::document::rowCount, kRows);
    globals.getDocumentValue().insert(model::keys::document::columnCount, kColumns);

    auto panel = std::make_unique<workspace::PictureListPanel>(model, root.imageCache());
    panel->setDesktop({});
    panel->resize(360, 900);
    panel->show();
    workspace::FrameSelection selection(model);

    // The entries as a document holds them: no file is read to build them.
    QVariantList list;
    list.reserve(kPictures);
    model::fileListEntry::FileFacts facts;
    facts.kind = QStringLiteral("JPEG image");
    facts.modified = facts.created = QDateTime::currentDateTime();
    facts.size = 20000;
    for (int i = 0; i < kPictures; ++i)
        list.append(model::fileListEntry::createWith(
            QStringLiteral("/pictures/Folder %1/IMG_%2.jpg").arg(i / 500).arg(i, 5, 10, QLatin1Char('0')), facts));
    globals.setFolderFileListValue(list);
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    globals.pageModelFlags().autoAddPagesRequested = true;
    output.updatePageInfoArray();
    globals.events().announceDocuments(model::DocumentsChange::Current);
    QCoreApplication::processEvents();
    output.removeAllPageInfoSelectedFlag();
    output.setPageInfoSelectedFlag(true, 0);
    output.setPreviewPageNumber(1);

    const auto centre = [&output](qint64 page, int row, int column) {
        return platform::rectFromString(
                   output.getPageItemObject(model::keys::pageItem::pictureBoxRect, page, row, column).toString())
            .center();
    };
    std::printf("%d cores; %lld pages of %d x %d frames, %d pictures\n", QThread::idealThreadCount(),
                qlonglong(output.pageCount()), kRows, kColumns, kPictures);

    // Clicks on page 250, frames spread over the grid.
    const qint64 page = 249;
    output.removeAllPageInfoSelectedFlag();
    output.setPageInfoSelectedFlag(true, page);
    output.setPreviewPageNumber(int(page + 1));
    print("plain click", timeOf(repetitions, [&](int i) {
              selection.mouseDownOnPreview(centre(page, i % kRows, i % kColumns), Qt::NoModifier);
          }));
    const auto firstFrame = [&] { selection.mouseDownOnPreview(centre(page, 0, 1), Qt::NoModifier); };
    print("Ctrl-click adding a frame",
          timeOf(
              repetitions,
              [&](int i) { selection.mouseDownOnPreview(centre(page, kRows - 1, i % kColumns), Qt::ControlModifier); },
              firstFrame));
    print("Shift-click over the page",
          timeOf(
              repetitions,
              [&](int i) { selection.mouseDownOnPreview(centre(page, kRows - 1, i % kColumns), Qt::ShiftModifier); },
              firstFrame));
    const int shown = int(selection.cells().size());

    // List rows -> frames: one picture on another page each time, the preview turning.
    const auto listSelection = [&](int i) {
        const int picture = (i * 7919 + 137) % kPictures;
        model.pictures().storeSelectionFlags({picture});
        globals.events().announcePictureList(model::ListChange::Selection);
    };
    print("list selection turning the page", timeOf(repetitions, listSelection));

    // The same without the panel: the frames' own share.
    panel.reset();
    print("plain click, no list panel", timeOf(repetitions, [&](int i) {
              selection.mouseDownOnPreview(centre(page, i % kRows, i % kColumns), Qt::NoModifier);
          }));
    print("list selection turning the page, no list panel", timeOf(repetitions, listSelection));
    std::printf("last Shift range: %d frames; page shown after the list selections: %d\n", shown,
                output.previewPageNumber());
    return 0;
}
