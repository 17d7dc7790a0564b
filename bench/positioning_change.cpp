// What a frame edit with its snapshot step costs on a large document: 500 pages of
// 5 × 4 frames holding 10,000 pictures (list entries naming files that need not exist;
// no caption composer). Times, as the mean and the slowest of several runs: manual
// positioning of four selected frames on the shown page (the snapshot, the change, the
// flow of every picture, the refreshes and the list selection), its Undo and Redo, the
// batch change of every picture of every page, and Skip of the four frames with its Undo;
// and, for comparison, one flow of every picture alone, which each of them includes.
//
//   bench_positioning_change [runs]   (default 10)
#include "model/FileListEntry.h"
#include "model/ModelRoot.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileListKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PicturesKeys.h"
#include "platform/UserDefaults.h"
#include "workspace/FrameSelection.h"
#include "workspace/PageItemTypeChanges.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace vellora;

namespace {

constexpr int kRows = 5;
constexpr int kColumns = 4;
constexpr int kPictures = 10'000;

struct Figure
{
    const char *name;
    std::vector<double> ms;

    void time(const std::function<void()> &run)
    {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    void print() const
    {
        double sum = 0;
        for (double value : ms)
            sum += value;
        std::printf("  %-44s mean %7.1f ms, slowest %7.1f ms\n", name, sum / double(ms.size()),
                    *std::max_element(ms.begin(), ms.end()));
    }
};

void makeDocument(model::ModelRoot &model)
{
    model::Globals &globals = model.globals();
    globals.getDocumentValue().insert(model::keys::document::rowCount, kRows);
    globals.getDocumentValue().insert(model::keys::document::columnCount, kColumns);
    globals.getOutputValue().insert(model::keys::output::numberOfPages, 1);
    model.output().recreatePageInfoArrayInMemory();
    QVariantList list;
    list.reserve(kPictures);
    for (int i = 0; i < kPictures; ++i) {
        QVariantMap entry =
            model::fileListEntry::createWith(QStringLiteral("/home/someone/Pictures/2026/Holiday/Day %1/IMG_%2.jpg")
                                                 .arg(i / 200)
                                                 .arg(i, 6, 10, QLatin1Char('0')),
                                             {});
        entry.insert(model::keys::fileList::rowSelected, false);
        list.append(entry);
    }
    globals.setFolderFileListValue(list);
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, kPictures);
    globals.pageModelFlags().autoAddPagesRequested = true;
    model.output().updatePageInfoArray();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int runs = std::max(1, app.arguments().value(1, QStringLiteral("10")).toInt());
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    model::ModelRoot model(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))), {});
    model.finishStartup();
    makeDocument(model);
    workspace::FrameSelection selection(model);
    workspace::PageItemTypeChanges changes(model, selection);
    QUndoStack &undo = model.undoStack().stack();

    const int shownPage = 250;
    model.output().setPreviewPageNumber(shownPage);
    for (const workspace::GridCell &cell : {workspace::GridCell{shownPage - 1, 0, 0},
                                            {shownPage - 1, 1, 2},
                                            {shownPage - 1, 3, 1},
                                            {shownPage - 1, 4, 3}})
        selection.addEntry(cell);
    std::printf("%d cores; %lld pages of %d x %d frames, %d pictures; %d runs\n", QThread::idealThreadCount(),
                qlonglong(model.output().pageCount()), kRows, kColumns, kPictures, runs);

    Figure flow{"one flow of every picture (for comparison)", {}};
    Figure manual{"positioning of 4 frames, with its snapshot", {}};
    Figure undoManual{"its Undo", {}};
    Figure redoManual{"its Redo", {}};
    Figure batch{"batch positioning of every picture (10,000)", {}};
    Figure undoBatch{"its Undo", {}};
    Figure skip{"Skip of 4 frames", {}};
    Figure undoSkip{"its Undo", {}};
    for (int run = 0; run < runs; ++run) {
        flow.time([&] {
            model.globals().pageModelFlags().fileListChanged = true;
            model.output().updatePreviewNow();
        });
        manual.time([&] { changes.changeSelectionPositioningToManual(); });
        undoManual.time([&] { undo.undo(); });
        redoManual.time([&] { undo.redo(); });
        batch.time([&] {
            changes.batchChangePositioning(run % 2 ? model::PlacementType::Automatic : model::PlacementType::Manual,
                                           workspace::BatchScope::AllPages);
        });
        undoBatch.time([&] { undo.undo(); });
        skip.time([&] { changes.skipSelectedCells(); });
        undoSkip.time([&] { undo.undo(); });
        undo.clear();
    }
    for (const Figure *figure : {&flow, &manual, &undoManual, &redoManual, &batch, &undoBatch, &skip, &undoSkip})
        figure->print();
    return 0;
}
