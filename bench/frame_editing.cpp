// The frame-editing commands as the program runs them, each with the refresh it triggers:
// the program put together by the composition root, its window shown offscreen, a
// document of 10,000 small pictures (real files, so that commands which read a picture's
// size can) on pages of 6 × 5 frames, one page in the middle shown. Each command runs
// through the menu item, the inspector field or the mouse event a user would use (or the
// command object behind them), with the undo stack and the selection as a user leaves
// them, and is timed with the event-loop turn that follows (where the window repaints).
// The thumbnails of the shown page are decoded before the timing starts: their
// asynchronous decodes are not part of any figure.
//
// One line a command: its median and slowest time over the repetitions, the median CPU
// time of the main thread (what the command costs on a machine busy with other work), its
// budget (100 ms for a command on the shown page, 500 ms for a batch over every picture)
// and PASS or OVER by the slowest time. A command the program does not offer (its item disabled) says so. The
// program exits 0 either way.
//
// With a command named (any part of its line's name), only the commands whose name holds
// it are timed; the others run once, untimed, so that the program stands as they leave it.
// The timed steps run inside one function, timedStep, for a profiler to pick out.
//
//   bench_frame_editing [repetitions] [command]   (default 15, every command)
#include "BenchSupport.h"
#include "ProgramBench.h"

#include "ExportCorpus.h"
#include "app/CompositionRoot.h"
#include "app/Menu.h"
#include "app/MenuTags.h"
#include "controls/NumericField.h"
#include "model/ModelRoot.h"
#include "model/PageArray.h"
#include "model/UndoStack.h"
#include "platform/LibraryInit.h"
#include "platform/RectString.h"
#include "platform/UserDefaults.h"
#include "workspace/CaptionEditor.h"
#include "workspace/EmbedPlacement.h"
#include "workspace/FrameContentCommands.h"
#include "workspace/FrameSelection.h"
#include "workspace/ImageTypeChanges.h"
#include "workspace/InspectorPanel.h"
#include "workspace/ManualPlacement.h"
#include "workspace/PageItemTypeChanges.h"
#include "workspace/PreviewPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QQueue>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace vellora;

namespace {

constexpr int kPictures = 10'000;
// Files outside the list, chosen to embed and to replace with.
constexpr int kSpareFiles = 4;
constexpr int kRows = 6;
constexpr int kColumns = 5;
constexpr int kPages = (kPictures + kRows * kColumns - 1) / (kRows * kColumns);
constexpr double kCommandBudgetMs = 100;
constexpr double kBatchBudgetMs = 500;

// Alerts answered with their first button, choosers with the files queued for them.
class BenchInteraction final : public model::UserInteraction
{
public:
    QQueue<QStringList> chosenFiles;

    int showModalAlert(const QString &, const QString &, const QString &, const QString &, model::AlertStyle) override
    {
        return model::AlertFirstButtonReturn;
    }
    bool displayCautionAlertTwoButtons(const QString &, const QString &, const QString &, const QString &) override
    {
        return true;
    }
    void presentSingleAlertSheet(const QString &) override {}
    QString chooseFolder(const QString &, bool) override { return {}; }
    QStringList chooseFilesAndFolders(const QString &) override
    {
        return chosenFiles.isEmpty() ? QStringList() : chosenFiles.dequeue();
    }
    QString chooseImageFile(const QString &)
    {
        return chosenFiles.isEmpty() ? QString() : chosenFiles.dequeue().value(0);
    }
    void beep() override {}
};

struct Result
{
    double medianMs = 0;
    double worstMs = 0;
    double cpuMedianMs = 0;
    bool ran = false;
};

// CPU time of the calling thread.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A command with the event-loop turn after it.
__attribute__((noinline)) bool timedStep(const std::function<bool(int)> &step, int i)
{
    const bool ran = step(i);
    QCoreApplication::processEvents();
    return ran;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printResult(const char *name, const Result &result, double budgetMs)
{
    if (!result.ran) {
        std::printf("  %-52s %8s %8s %8s %6.0f ms  not offered\n", name, "-", "-", "-", budgetMs);
        return;
    }
    std::printf("  %-52s %8.2f %8.2f %8.2f %6.0f ms  %s\n", name, result.medianMs, result.worstMs, result.cpuMedianMs,
                budgetMs, result.worstMs <= budgetMs ? "PASS" : "OVER");
}

class Bench
{
public:
    Bench(app::CompositionRoot &root, BenchInteraction &interaction, int repetitions, QString only)
        : m_root(root)
        , m_model(root.model())
        , m_selection(workspace::FrameSelection::instance())
        , m_changes(m_model, m_selection)
        , m_content(m_model, m_selection, m_changes, interaction)
        , m_imageTypes(m_model, m_selection, m_changes)
        , m_interaction(interaction)
        , m_repetitions(repetitions)
        , m_only(std::move(only))
    {
        m_preview = root.mainWindow().findChild<workspace::PreviewPanel *>();
        m_inspector = root.mainWindow().findChild<workspace::InspectorPanel *>();
    }

    // Times `step(i)` with the event-loop turn after it; `prepare` runs untimed before
    // each. A step answering false was not offered, and ends the command.
    void run(const char *name, double budgetMs, const std::function<bool(int)> &step,
             const std::function<void(int)> &prepare = {}, int repetitions = 0)
    {
        if (!m_only.isEmpty() && !QString::fromUtf8(name).contains(m_only)) {
            if (prepare) {
                prepare(0);
                QCoreApplication::processEvents();
            }
            step(0);
            QCoreApplication::processEvents();
            return;
        }
        std::vector<double> ms;
        std::vector<double> cpu;
        QElapsedTimer timer;
        for (int i = 0; i < (repetitions > 0 ? repetitions : m_repetitions); ++i) {
            if (prepare) {
                prepare(i);
                QCoreApplication::processEvents();
            }
            const double cpuStart = threadCpuMs();
            timer.restart();
            const bool ran = timedStep(step, i);
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            if (!ran) {
                ms.clear();
                break;
            }
            ms.push_back(elapsed);
            cpu.push_back(threadCpuMs() - cpuStart);
        }
        Result result;
        if (!ms.empty())
            result = {median(ms), *std::max_element(ms.begin(), ms.end()), median(cpu), true};
        printResult(name, result, budgetMs);
        std::fflush(stdout);
    }

    // A menu item as the user picks it.
    bool menu(int tag) { return m_root.menu().run(tag); }

    // The frames that commands act on: `cells` of the shown page, clicked as a user would
    // (the first plainly, the others with Ctrl).
    void select(const std::vector<std::pair<int, int>> &cells)
    {
        bool first = true;
        for (const auto &[row, column] : cells) {
            m_selection.mouseDownOnPreview(centre(row, column), first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
        QCoreApplication::processEvents();
    }
    void selectFour() { select({{0, 0}, {1, 2}, {3, 1}, {5, 4}}); }
    void selectOne(int row, int column) { select({{row, column}}); }
    // Clicks the frame again when a command left it unselected, as the user would.
    void keepSelected(int row, int column)
    {
        const std::optional<workspace::GridCell> target = m_selection.singleTarget();
        if (!target || target->row != row || target->column != column)
            selectOne(row, column);
    }

    QPointF centre(int row, int column) const
    {
        return platform::rectFromString(
                   m_model.output()
                       .getPageItemObject(model::keys::pageItem::pictureBoxRect, shownPage(), row, column)
                       .toString())
            .center();
    }
    qint64 shownPage() const { return m_model.output().previewPageNumber() - 1; }

    // The mouse on the page view, at a page point.
    void mouse(QEvent::Type type, const QPointF &pagePoint, Qt::MouseButtons buttons)
    {
        QWidget *view = m_preview->pageView();
        const QPointF local = m_preview->mapFromPage(pagePoint);
        QMouseEvent event(type, local, view->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    // Types the text into the field (all of it replaced), untimed; commitField() then
    // presses Return.
    void typeInto(workspace::PlacementValue value, const QString &text)
    {
        QLineEdit *line = m_inspector->placementField(value)->lineEdit();
        line->selectAll();
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(line, &press);
        }
    }
    bool commitField(workspace::PlacementValue value)
    {
        controls::NumericField *field = m_inspector->placementField(value);
        if (!field->isEnabled() || !field->isEdited())
            return false;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        return !field->isEdited();
    }

    model::ModelRoot &model() { return m_model; }
    int repetitions() const { return m_repetitions; }
    workspace::PageItemTypeChanges &changes() { return m_changes; }
    workspace::FrameContentCommands &content() { return m_content; }
    workspace::ImageTypeChanges &imageTypes() { return m_imageTypes; }
    BenchInteraction &interaction() { return m_interaction; }
    workspace::PreviewPanel *preview() { return m_preview; }
    workspace::InspectorPanel *inspector() { return m_inspector; }

private:
    app::CompositionRoot &m_root;
    model::ModelRoot &m_model;
    workspace::FrameSelection &m_selection;
    // The composition root's own instance is private; this one acts on the same model
    // and selection, and keeps no state of its own.
    workspace::PageItemTypeChanges m_changes;
    // Likewise for the frame content commands, with the benchmark's chooser, and the
    // image type changes.
    workspace::FrameContentCommands m_content;
    workspace::ImageTypeChanges m_imageTypes;
    BenchInteraction &m_interaction;
    workspace::PreviewPanel *m_preview = nullptr;
    workspace::InspectorPanel *m_inspector = nullptr;
    int m_repetitions;
    QString m_only;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::initLibraries(argv[0]);
    QApplication application(argc, argv);
    const int repetitions = std::max(3, application.arguments().value(1, QStringLiteral("15")).toInt());

    QStringList paths = bench::smallPictureCorpus(kPictures + kSpareFiles);
    const QStringList spares = paths.mid(kPictures);
    paths.resize(kPictures);
    if (spares.size() != kSpareFiles) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }

    QTemporaryDir dir;
    BenchInteraction interaction;
    app::PortOverrides ports;
    ports.userInteraction = &interaction;
    app::CompositionRoot root(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini"))),
                              dir.filePath(QStringLiteral("work")), ports);
    root.mainWindow().resize(1400, 900);
    root.mainWindow().show();
    root.model().finishStartup();
    if (!bench::makeProgramDocument(root, paths, kPages, kRows, kColumns)) {
        std::fprintf(stderr, "cannot make the document\n");
        return 1;
    }
    Bench bench(root, interaction, repetitions, application.arguments().value(2));
    if (!bench.preview() || !bench.inspector() || !bench.preview()->placement()) {
        std::fprintf(stderr, "the window holds no preview or no inspector\n");
        return 1;
    }
    model::ModelRoot &model = bench.model();
    const qint64 page = model.output().pageCount() / 2;
    vellora::bench::showPageSettled(model, page);
    std::printf("%d cores; %lld pages of %d x %d frames, %d pictures, page %lld shown; %d repetitions\n",
                QThread::idealThreadCount(), qlonglong(model.output().pageCount()), kRows, kColumns, kPictures,
                qlonglong(page + 1), repetitions);
    std::printf("  %-52s %8s %8s %8s %9s\n", "command (ms)", "median", "worst", "CPU", "budget");

    using namespace app;
    bench.selectFour();
    bench.run("flow and refresh alone (for comparison)", kCommandBudgetMs, [&](int) {
        model.globals().pageModelFlags().fileListChanged = true;
        model.output().updatePreviewNow();
        return true;
    });
    bench.run("positioning type of 4 frames (menu)", kCommandBudgetMs,
              [&](int i) { return bench.menu(i % 2 ? AutomaticPositioning : ManualPositioning); });
    bench.run("caption type of 4 frames (menu)", kCommandBudgetMs,
              [&](int i) { return bench.menu(i % 2 ? AutomaticCaption : EditableCaption); });
    bench.run("Skip / Unskip of 4 frames (menu)", kCommandBudgetMs, [&](int) { return bench.menu(SkipFrames); });
    bench.run(
        "Undo of a positioning type change", kCommandBudgetMs, [&](int) { return bench.menu(Undo); },
        [&](int i) { bench.menu(i % 2 ? AutomaticPositioning : ManualPositioning); });
    bench.run(
        "Redo of a positioning type change", kCommandBudgetMs, [&](int) { return bench.menu(Redo); },
        [&](int i) {
            bench.menu(i % 2 ? AutomaticPositioning : ManualPositioning);
            bench.menu(Undo);
        });

    // A live drag of one picture positioned by hand: each pointer move is one step.
    bench.selectOne(2, 2);
    bench.menu(ManualPositioning);
    const QPointF start = bench.centre(2, 2);
    bench.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    bench.run("live drag, one pointer move", kCommandBudgetMs, [&](int i) {
        bench.mouse(QEvent::MouseMove, start + QPointF(2.0 * (i + 1), 1.0 * (i + 1)), Qt::LeftButton);
        return true;
    });
    bench.mouse(QEvent::MouseButtonRelease, start, Qt::NoButton);

    // The picture positioned by hand, alone selected.
    using workspace::PlacementValue;
    bench.run("fit (manual picture)", kCommandBudgetMs, [&](int) {
        bench.content().fitManualImage();
        return true;
    });
    bench.run("fill (manual picture)", kCommandBudgetMs, [&](int) {
        bench.content().fillManualImage();
        return true;
    });
    bench.run("centre (manual picture)", kCommandBudgetMs, [&](int) {
        bench.content().centerManualImage();
        return true;
    });
    bench.run("actual size (manual picture)", kCommandBudgetMs, [&](int) {
        bench.content().actualSizeImage();
        return true;
    });
    bench.run("flip horizontally (manual picture)", kCommandBudgetMs, [&](int) {
        bench.content().flipHorizontally();
        return true;
    });
    const struct
    {
        const char *name;
        PlacementValue value;
        const char *texts[2];
    } typed[] = {{"typed angle, Return", PlacementValue::Angle, {"12", "-7"}},
                 {"typed X offset, Return", PlacementValue::OffsetX, {"3", "-2"}},
                 {"typed scale, Return", PlacementValue::Scale, {"140", "90"}}};
    for (const auto &field : typed)
        bench.run(
            field.name, kCommandBudgetMs, [&](int) { return bench.commitField(field.value); },
            [&](int i) { bench.typeInto(field.value, QLatin1String(field.texts[i % 2])); });
    bench.run("Image > Scale Up / Down (menu nudge)", kCommandBudgetMs,
              [&](int i) { return bench.menu(i % 2 ? ScaleDown : ScaleUp); });

    // Spans of an auto-flow frame: one column more, then one less.
    bench.selectOne(4, 0);
    bench.run("span one column right / left", kCommandBudgetMs, [&](int i) {
        return bench.content().span(i % 2 ? workspace::SpanStep::Left : workspace::SpanStep::Right);
    });

    // A file embedded into a frame, as a drop or a placement click does it.
    const qint64 shown = bench.shownPage();
    bench.run("embed a file into a frame (drop / placement)", kCommandBudgetMs, [&](int i) {
        bench.preview()->placement()->importAndEmbedFilePath(spares[i % 2], shown, 4, 3);
        return true;
    });
    bench.selectOne(4, 3);
    bench.run(
        "embed a chosen file into the frame", kCommandBudgetMs,
        [&](int) {
            bench.content().embedChosenFile();
            return bench.interaction().chosenFiles.isEmpty();
        },
        [&](int i) { bench.interaction().chosenFiles.enqueue({spares[i % 2]}); });

    // Replace alternates between two files outside the list: each leaves it again when
    // the other takes its place.
    bench.selectOne(1, 1);
    bench.run(
        "replace an auto-flow picture (chooser)", kCommandBudgetMs,
        [&](int) {
            bench.content().replaceAutoFlowImage();
            return bench.interaction().chosenFiles.isEmpty();
        },
        [&](int i) {
            bench.keepSelected(1, 1);
            bench.interaction().chosenFiles.enqueue({spares[2 + i % 2]});
        });
    bench.run(
        "remove an auto-flow picture", kCommandBudgetMs,
        [&](int) {
            bench.content().removeImage();
            return true;
        },
        [&](int) { bench.keepSelected(5, 0); });

    // Typing into the caption editor of one frame: the first key makes the automatic
    // caption typed text (the pictures flow again), later keys only change the text.
    bench.selectOne(3, 3);
    bench.inspector()->toggleCaptionEditor();
    QCoreApplication::processEvents();
    const auto key = [&](int i) {
        workspace::CaptionEditor *editor = bench.inspector()->captionEditor();
        if (!editor || !editor->textView()->isVisible())
            return false;
        const QChar letter(u'a' + i % 26);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(editor->textView(), &press);
        return true;
    };
    bench.run("caption keystroke, the first on a frame", kCommandBudgetMs, key, [&](int) {
        // The caption made automatic again (its own undo step), untimed.
        bench.menu(AutomaticCaption);
    });
    bench.run("caption keystroke, a later one", kCommandBudgetMs, key);
    if (workspace::CaptionEditor *editor = bench.inspector()->captionEditor(); editor && editor->isVisible())
        bench.inspector()->toggleCaptionEditor();

    // The four frames to embedded and back to auto-flow.
    const auto selectFourAgain = [&](int) {
        if (workspace::FrameSelection::instance().cellsOnPage(bench.shownPage()).size() != 4)
            bench.selectFour();
    };
    bench.run(
        "image type of 4 frames (menu)", kCommandBudgetMs,
        [&](int i) { return bench.menu(i % 2 ? AutoFlowImage : EmbeddedImage); }, selectFourAgain);
    if (bench.repetitions() % 2)
        bench.menu(AutoFlowImage);

    // Every picture of the document, back and forth.
    bench.run("batch positioning, every picture (10,000)", kBatchBudgetMs, [&](int i) {
        bench.changes().batchChangePositioning(i % 2 ? model::PlacementType::Automatic : model::PlacementType::Manual,
                                               workspace::BatchScope::AllPages);
        return true;
    });
    bench.run("batch captions, every picture", kBatchBudgetMs, [&](int i) {
        bench.changes().batchChangeCaptions(i % 2 ? workspace::BatchCaptionMode::Automatic
                                                  : workspace::BatchCaptionMode::KeepShownText,
                                            workspace::BatchScope::AllPages);
        return true;
    });
    bench.run("batch image type, every picture", kBatchBudgetMs, [&](int i) {
        bench.imageTypes().batchChangeImageType(i % 2 ? workspace::ImageTypeMake::AutoFlow
                                                      : workspace::ImageTypeMake::Embedded,
                                                workspace::BatchScope::AllPages);
        return true;
    });
    if (bench.repetitions() % 2)
        bench.imageTypes().batchChangeImageType(workspace::ImageTypeMake::AutoFlow, workspace::BatchScope::AllPages);

    // Locking embeds a page's pictures for good: each repetition locks the next page,
    // shown (and its thumbnails decoded) beforehand.
    bench.run(
        "lock the shown page (menu)", kCommandBudgetMs, [&](int) { return bench.menu(LockPageAutoFlow); },
        [&](int i) { vellora::bench::showPageSettled(model, page + 1 + i, 500); });
    // Locking the document leaves no auto-flow picture: once, last.
    bench.run(
        "lock the document (menu)", kBatchBudgetMs, [&](int) { return bench.menu(LockDocumentAutoFlow); }, {}, 1);
    return 0;
}
