// Switching between two open documents of 500 pages each (4 × 3 frames, headers,
// footers and a watermark with page tokens) in the program as the composition root
// builds it, the main window shown offscreen. Prints
//   - the whole switch: the current areas stored and installed, every panel reloaded,
//     the pictures re-flowed and the page drawn;
//   - the layout settings panel's own reload: the 24 load steps of every group and
//     every summary composed again.
// Each is the mean, median and maximum over the repetitions.
//
//   bench_settings_panel [repetitions]   (default 40)
#include "app/CompositionRoot.h"
#include "model/keys/DocumentKeys.h"
#include "platform/LibraryInit.h"
#include "platform/UserDefaults.h"
#include "settings/LayoutSettingsPanel.h"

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

struct Timing
{
    double meanMs = 0;
    double medianMs = 0;
    double maxMs = 0;
};

Timing timeOf(int repetitions, const std::function<void(int)> &step)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < repetitions; ++i) {
        timer.restart();
        step(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    double sum = 0;
    for (double value : ms)
        sum += value;
    std::sort(ms.begin(), ms.end());
    return {sum / double(ms.size()), ms[ms.size() / 2], ms.back()};
}

QString token(const char *name)
{
    return QChar(0x2007) + QLatin1String(name) + QChar(0x2007);
}

// Headers, footers and a watermark on, each with a page token to compose.
void addPageTexts(model::Document &document, const QString &title)
{
    namespace d = model::keys::document;
    const QString page = token("Page Number");
    document.setGlobal(true, d::headersOn);
    document.setGlobal(QVariantList{title, page}, d::headersCaption);
    document.setGlobal(true, d::footersOn);
    document.setGlobal(QVariantList{QStringLiteral("Page "), page}, d::footersCaption);
    document.setGlobal(true, d::watermarkOn);
    document.setGlobal(QVariantList{QStringLiteral("Proof")}, d::watermarkCaption);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::initLibraries(argv[0]);
    QApplication application(argc, argv);
    const int repetitions = std::max(2, application.arguments().value(1, QStringLiteral("40")).toInt());
    std::printf("%d cores\n", QThread::idealThreadCount());

    QTemporaryDir dir;
    app::CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
                              dir.filePath(QStringLiteral("work")));
    root.mainWindow().resize(1400, 900);
    root.mainWindow().show();
    model::ModelRoot &model = root.model();
    model.finishStartup();
    model::AppDocuments &documents = model.appDocuments();
    // A portrait and a landscape document, so that every switch changes the settings.
    for (int templateIndex : {0, 1}) {
        if (!documents.createNewAppDocumentSplashScreen({kPages, templateIndex, true})) {
            std::fprintf(stderr, "cannot create a document of %d pages\n", kPages);
            return 1;
        }
        addPageTexts(model.document(), templateIndex == 0 ? QStringLiteral("Portrait ") : QStringLiteral("Wide "));
    }
    const int pages = int(model.output().inMemoryPageArray().size());
    QCoreApplication::processEvents();

    const Timing switching = timeOf(repetitions, [&](int i) { documents.appDocumentSelectionAction(i % 2); });
    settings::LayoutSettingsPanel &panel = root.layoutSettings();
    const Timing reload = timeOf(repetitions, [&](int) { panel.loadDocumentControlsForAppDocument(); });

    std::printf("document switch, %d pages, all panels: mean %.2f ms, median %.2f ms, max %.2f ms (%d switches)\n",
                pages, switching.meanMs, switching.medianMs, switching.maxMs, repetitions);
    std::printf("layout settings reload: mean %.3f ms, median %.3f ms, max %.3f ms (%d reloads)\n", reload.meanMs,
                reload.medianMs, reload.maxMs, repetitions);
    std::printf("headers summary: \"%s\"\n", qPrintable(panel.summaryText(settings::LayoutGroup::Headers)));
    return 0;
}
