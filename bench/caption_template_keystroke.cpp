// A keystroke in the caption template of a 2,000-picture document (100 A4 pages of 5 × 4
// small JPEGs with camera metadata), after the pictures' metadata was read once: the
// token field stores the template, every caption is composed again by the re-flow, and
// page 1 of the preview is drawn at 600 × 850. Prints the mean and the slowest of the
// keystrokes, each from the key press to the drawn page.
//
//   bench_caption_template_keystroke [keystrokes]   (default 20)
#include "BenchSupport.h"
#include "ExportCorpus.h"

#include "controls/TokenField.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"
#include "platform/LibraryInit.h"
#include "render/ImageCache.h"
#include "settings/CaptionTemplateGroup.h"
#include "workspace/PreviewRender.h"
#include "workspace/PreviewZoom.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace vellora;

namespace {

// Measures the whole chain behind one key press by running it synchronously. Main lays the
// document out once, then sends made-up key events to a token field whose edited signal runs a
// handler that stores the template, composes the captions and renders the first page. The time
// around each event therefore covers all of these steps. The handler and the loop share the drawn
// flag and the flow total, which are read only after the last keystroke. The first layout has to
// precede the loop, or the cost of reading metadata would land in the keystroke figures.
constexpr int kPictures = 2000;
constexpr int kRows = 5;
constexpr int kColumns = 4;
// In points of 1/72 inch: 210 mm / 25.4 × 72 = 595.2756, and 297 mm gives 841.8898.
const QSizeF kA4(595.2756, 841.8898);

// Other work on the machine stretches the figures; the line says how much there was.
QString loadAverage()
{
    // The first three fields are the 1, 5 and 15 minute averages: "0.52 0.58 0.59 1/467 1234"
    // becomes "0.52 0.58 0.59".
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("unknown");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept; an empty value counts as unset.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::initLibraries(argv[0]);
    QApplication app(argc, argv);
    // Text that is no number converts to 0 and is raised to 1, so the means below never divide by
    // zero.
    const int count = std::max(1, app.arguments().value(1, QStringLiteral("20")).toInt());

    bench::ExportCorpusOptions small;
    small.width = 160;
    small.height = 120;
    small.pngEvery = 0;
    small.pdfEvery = 0;
    const QStringList paths =
        bench::ensureExportCorpus(bench::cacheFolder(QStringLiteral("caption-corpus")), kPictures, small);
    if (paths.isEmpty()) {
        std::fprintf(stderr, "cannot write the corpus\n");
        return 1;
    }
    bench::ExportDocument document(paths, QDir::tempPath(), {kA4, kRows, kColumns});
    model::Globals &globals = *document.globals;
    globals.pageModelFlags().startupFinished = true;
    // A template that reads the metadata: name, camera model, date taken.
    namespace tokens = model::tokens;
    const QVariantList captionTemplate{tokens::tokenElement(QStringLiteral("File name")), QStringLiteral(" "),
                                       tokens::tokenElement(QStringLiteral("Camera model")), QStringLiteral(" "),
                                       tokens::tokenElement(QStringLiteral("Date time original"))};
    globals.setValue(model::schema::Area::Captions, QVariant(captionTemplate), model::keys::captions::formattedCaption);
    QElapsedTimer timer;
    timer.start();
    globals.pageModelFlags().fileListChanged = true;
    document.output->updatePreviewNow();
    const double firstFlowSeconds = double(timer.nsecsElapsed()) / 1e9;

    controls::TokenField field;
    // The field starts from the template already laid out. The handler is connected only
    // afterwards, so nothing done here enters the flow total.
    field.setTemplate(QVariant(captionTemplate));
    render::ImageCache cache;
    workspace::PreviewRenderer renderer;
    const QSizeF fitted = workspace::previewBaseFitSize(kA4, QSizeF(600, 850));
    const workspace::PreviewRenderRequest request{fitted, QRect(QPoint(0, 0), fitted.toSize()), 1.0,
                                                  render::RenderFlag::PreviewImages};
    // One null image turns this false for good, and the && then skips later renders; the program
    // ends with an error instead of printing shortened times.
    bool drawn = true;
    double flowTotal = 0;
    QObject::connect(&field, &controls::TokenField::edited, &field, [&](const QStringList &stored) {
        QElapsedTimer flow;
        flow.start();
        // Only this call is timed as flow; the render after it counts in the keystroke time alone.
        settings::storeCaptionTemplate(globals, *document.output, stored);
        flowTotal += double(flow.nsecsElapsed()) / 1e6;
        drawn = drawn && !renderer.render(globals, *document.output, cache, 0, request).isNull();
    });
    std::printf("%d cores; %d pictures on %lld pages; first flow with the metadata read: %.2f s\n",
                QThread::idealThreadCount(), kPictures, qlonglong(document.output->inMemoryPageArray().size()),
                firstFlowSeconds);

    double total = 0;
    double slowest = 0;
    for (int i = 0; i < count; ++i) {
        // Key code and text wrap together after z: keystroke 27 (i = 26) is "a" again.
        const QChar letter(char16_t(u'a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(letter));
        timer.restart();
        // sendEvent returns only after the handler has run; a posted event would leave the work
        // outside the timer.
        QCoreApplication::sendEvent(&field, &press);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        total += ms;
        slowest = std::max(slowest, ms);
    }
    // The empty check also protects first() below, which needs at least one page.
    if (!drawn || document.output->inMemoryPageArray().isEmpty()) {
        std::fprintf(stderr, "the preview was not drawn\n");
        return 1;
    }
    const QString caption = document.output->inMemoryPageArray()
                                .first()
                                .toMap()
                                .value(model::pageItemKey(0, 0))
                                .toMap()
                                .value(model::keys::pageItem::captionText)
                                .toString();
    std::printf("keystroke to drawn page: mean %.1f ms, slowest %.1f ms (%d keystrokes; target 150 ms)\n",
                total / count, slowest, count);
    std::printf("of which storing and composing every caption again: mean %.1f ms\n", flowTotal / count);
    std::printf("load average while measuring: %s\n", qPrintable(loadAverage()));
    std::printf("first caption now: %s\n", qPrintable(caption));
    // VmHWM is the highest resident size since the process started, so the first layout counts
    // too.
    std::printf("peak %.0f MB\n", bench::statusMegabytes("VmHWM:"));
    return 0;
}
