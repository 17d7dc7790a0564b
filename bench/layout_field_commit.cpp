// Committing a layout field in the program as the composition root builds it, the main
// window shown offscreen, on a document of 500 pages of 5 × 6 frames holding 15,000
// pictures (list entries as a document holds them; the files are not there, so frames
// draw their placeholders). Prints, each as mean, median and maximum:
//   - a margin typed: stored, the Elastic re-fit, limits and fields refreshed, and the
//     preview refreshed (frames recomputed, pictures kept in their cells, page drawn);
//   - a column count typed: the same with the grid re-fit, so every picture flows again;
//   - a frame slider move: stored, and the coalesced preview refresh of that turn;
//   - the re-fit alone, without the preview refresh.
//
//   bench_layout_field_commit [repetitions]   (default 40)
#include "app/CompositionRoot.h"
#include "model/FileListEntry.h"
#include "model/keys/PicturesKeys.h"
#include "platform/LibraryInit.h"
#include "platform/UserDefaults.h"
#include "settings/LayoutFields.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vellora;

namespace {

constexpr int kPages = 500;
constexpr int kRows = 6;
constexpr int kColumns = 5;

struct Timing
{
    double meanMs = 0;
    double medianMs = 0;
    double maxMs = 0;
};

// Each step with the event-loop turn that follows it, where the window repaints.
Timing timeOf(int repetitions, const std::function<void(int)> &step)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < repetitions; ++i) {
        timer.restart();
        step(i);
        QCoreApplication::processEvents();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    double sum = 0;
    for (double value : ms)
        sum += value;
    std::sort(ms.begin(), ms.end());
    return {sum / double(ms.size()), ms[ms.size() / 2], ms.back()};
}

void print(const char *what, const Timing &timing, int repetitions)
{
    std::printf("%s: mean %.2f ms, median %.2f ms, max %.2f ms (%d times)\n", what, timing.meanMs, timing.medianMs,
                timing.maxMs, repetitions);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::initLibraries(argv[0]);
    QApplication application(argc, argv);
    const int repetitions = std::max(4, application.arguments().value(1, QStringLiteral("40")).toInt());
    std::printf("%d cores\n", QThread::idealThreadCount());

    QTemporaryDir dir;
    app::CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
                              dir.filePath(QStringLiteral("work")));
    root.mainWindow().resize(1400, 900);
    root.mainWindow().show();
    model::ModelRoot &model = root.model();
    model.finishStartup();
    if (!model.appDocuments().createNewAppDocumentSplashScreen({kPages, 0, true})) {
        std::fprintf(stderr, "cannot create a document of %d pages\n", kPages);
        return 1;
    }
    settings::LayoutFields *fields = settings::LayoutFields::instancePointer();
    if (!fields) {
        std::fprintf(stderr, "the composition root built no layout fields\n");
        return 1;
    }
    fields->endEditing(settings::LayoutField::Rows, QString::number(kRows));
    fields->endEditing(settings::LayoutField::Columns, QString::number(kColumns));

    model::Globals &globals = model.globals();
    QVariantList list;
    model::fileListEntry::FileFacts facts;
    facts.kind = QStringLiteral("JPEG image");
    facts.modified = facts.created = QDateTime::currentDateTime();
    facts.size = 20000;
    const int pictures = kPages * kRows * kColumns;
    list.reserve(pictures);
    for (int i = 0; i < pictures; ++i)
        list.append(model::fileListEntry::createWith(
            QStringLiteral("/pictures/Folder %1/IMG_%2.jpg").arg(i / 500).arg(i, 5, 10, QLatin1Char('0')), facts));
    globals.setFolderFileListValue(list);
    globals.getPicturesValue().insert(model::keys::pictures::fileListCount, int(list.size()));
    globals.pageModelFlags().fileListChanged = true;
    model.output().updatePreviewNow();
    QCoreApplication::processEvents();
    std::printf("%lld pages of %d x %d frames, %d pictures\n", qlonglong(model.output().pageCount()),
                int(globals.get(model::schema::document::rowCount)),
                int(globals.get(model::schema::document::columnCount)), pictures);

    const Timing refitOnly = timeOf(repetitions, [&](int i) {
        globals.set(model::schema::document::leftMargin, i % 2 ? 36.0f : 48.0f);
        fields->adjustFramesElasticityAndUpdateTextFields();
        globals.pageModelFlags().fileListChanged = false;
    });
    const Timing margin = timeOf(repetitions, [&](int i) {
        fields->endEditing(settings::LayoutField::LeftMargin, i % 2 ? QStringLiteral("36") : QStringLiteral("48"));
    });
    const Timing columns = timeOf(repetitions, [&](int i) {
        fields->endEditing(settings::LayoutField::Columns, QString::number(i % 2 ? kColumns : kColumns - 1));
    });
    const Timing slider =
        timeOf(repetitions, [&](int i) { fields->frameSliderMoved(settings::LayoutField::FrameWidth, 60 + (i % 20)); });
    print("re-fit alone (stored, limits and fields refreshed, no preview)", refitOnly, repetitions);
    print("margin typed (re-fit, frames recomputed, page drawn)", margin, repetitions);
    print("column count typed (grid re-fit, every picture flowed again)", columns, repetitions);
    print("frame slider move (stored, one refresh that turn)", slider, repetitions);
    return 0;
}
