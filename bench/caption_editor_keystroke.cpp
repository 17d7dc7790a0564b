// Typing into the caption editor as the program runs it: the program put together by the
// composition root, its window shown offscreen, a document of 10,000 small pictures on
// pages of 6 × 5 frames, one page in the middle shown, one frame selected and its caption
// editor open. Each keystroke is timed with the event-loop turn that follows it, where
// the page is drawn again and the inspector refreshes.
//
// Lines: the first keystroke (the automatic caption becomes typed text, so the pictures
// flow again), the keystrokes after it, and for comparison keystrokes that would flow the
// pictures again each time. Median and slowest, against a budget of 50 ms a keystroke.
//
//   bench_caption_editor_keystroke [keystrokes]   (default 30)
#include "BenchSupport.h"
#include "ProgramBench.h"

#include "ExportCorpus.h"
#include "app/CompositionRoot.h"
#include "model/ModelRoot.h"
#include "platform/LibraryInit.h"
#include "platform/UserDefaults.h"
#include "workspace/CaptionEditor.h"
#include "workspace/FrameSelection.h"
#include "workspace/InspectorPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vellora;

namespace {

constexpr int kPictures = 10'000;
constexpr int kRows = 6;
constexpr int kColumns = 5;
constexpr int kPages = (kPictures + kRows * kColumns - 1) / (kRows * kColumns);
constexpr double kBudgetMs = 50;

// One keystroke into the text view and the turn after it, in milliseconds.
double keystroke(QTextEdit *text, int i)
{
    const QChar letter(char16_t(u'a' + i % 26));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(letter));
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::sendEvent(text, &press);
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

void printLine(const char *name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("  %-58s %8.2f %8.2f %6.0f ms  %s\n", name, ms[ms.size() / 2], ms.back(), kBudgetMs,
                ms.back() <= kBudgetMs ? "PASS" : "OVER");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::initLibraries(argv[0]);
    QApplication application(argc, argv);
    const int keystrokes = std::max(3, application.arguments().value(1, QStringLiteral("30")).toInt());

    const QStringList paths = bench::smallPictureCorpus(kPictures);
    if (paths.size() < kPictures) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }

    QTemporaryDir dir;
    app::CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
                              dir.filePath(QStringLiteral("work")));
    root.mainWindow().resize(1400, 900);
    root.mainWindow().show();
    root.model().finishStartup();
    if (!bench::makeProgramDocument(root, paths.mid(0, kPictures), kPages, kRows, kColumns)) {
        std::fprintf(stderr, "cannot make the document\n");
        return 1;
    }
    auto *inspector = root.mainWindow().findChild<workspace::InspectorPanel *>();
    if (!inspector) {
        std::fprintf(stderr, "the window holds no inspector\n");
        return 1;
    }
    model::ModelRoot &model = root.model();
    const qint64 page = model.output().pageCount() / 2;
    bench::showPageSettled(model, page);
    workspace::FrameSelection::instance().selectOne({page, 2, 2});
    inspector->toggleCaptionEditor();
    QCoreApplication::processEvents();
    QTextEdit *text = inspector->captionEditor()->textView();
    if (text->isHidden()) {
        std::fprintf(stderr, "the caption editor shows no text\n");
        return 1;
    }
    text->moveCursor(QTextCursor::End);
    std::printf("%d cores; %lld pages of %d x %d frames, %d pictures, page %lld shown; %d keystrokes\n",
                QThread::idealThreadCount(), qlonglong(model.output().pageCount()), kRows, kColumns, kPictures,
                qlonglong(page + 1), keystrokes);
    std::printf("  %-58s %8s %8s %9s\n", "keystroke with its refresh", "median", "worst", "budget");

    printLine("first keystroke (caption becomes typed, pictures flow)", {keystroke(text, 0)});
    std::vector<double> ms;
    for (int i = 1; i <= keystrokes; ++i)
        ms.push_back(keystroke(text, i));
    printLine("further keystrokes", ms);
    ms.clear();
    for (int i = 1; i <= keystrokes; ++i) {
        model.globals().pageModelFlags().fileListChanged = true; // as if each one flowed again
        ms.push_back(keystroke(text, i));
    }
    printLine("for comparison: keystrokes that flow the pictures each time", ms);
    return 0;
}
