/*
 * Starts, ends and cancels export and print runs, and holds the state the windows show. A start
 * checks its preconditions on the main thread, takes a snapshot and runs exportDocument() on a
 * separate thread or, if so set, on the calling one. The end comes back through onMainThread() to
 * endRun(), which opens files, adds the conclusion rows and runs the callbacks in a fixed order.
 * Cancelling only sets atomic flags; the run state changes on the main thread alone, through
 * changeRunState().
 */
#include "export/OutputExport.h"

#include "export/ExportHistory.h"
#include "export/ExportPaths.h"
#include "export/ExportRun.h"
#include "export/FileNaming.h"
#include "export/FileOpener.h"
#include "model/Globals.h"
#include "model/Output.h"
#include "model/Port.h"
#include "model/UserInteraction.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/LibraryInit.h"
#include "platform/ThreadHandOff.h"
#include "render/RenderContext.h"
#include "render/SettingsValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <memory>

namespace vellora::exporting {

namespace prefs = model::keys::preferences;

namespace {

// Only composes the path; printDocument() creates the folder when it needs it.
QString defaultWorkingFolderPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Working Files"));
}

// The export a stored `outputType` asks for; a damaged value (or printing, which the
// export settings never hold) exports nothing.
model::OutputType exportTypeFromSetting(int stored)
{
    switch (static_cast<model::OutputType>(stored)) {
    case model::OutputType::SinglePdf:
    case model::OutputType::PdfPerPage:
    case model::OutputType::ImagePerPage:
        return static_cast<model::OutputType>(stored);
    default:
        return model::OutputType::Preview;
    }
}

} // namespace

// Applies the change to a copy and compares, so a change without effect emits nothing. The new
// state is stored before the signal, so directly connected listeners already read it. Code on the
// export thread has to come here through onMainThread().
template <typename Change>
void OutputExport::changeRunState(Change change)
{
    Q_ASSERT(QThread::currentThread() == thread());
    ExportRunState next = m_runState;
    change(next);
    if (next == m_runState)
        return;
    m_runState = std::move(next);
    Q_EMIT runStateChanged();
}

// Keeps references to the four model and helper objects without owning them, so they must outlive
// this object and the thread its destructor joins.
OutputExport::OutputExport(model::Globals &globals, model::Output &output, FileNaming &fileNaming,
                           ExportHistory &history, QObject *parent)
    : QObject(parent)
    , m_globals(globals)
    , m_output(output)
    , m_fileNaming(fileNaming)
    , m_history(history)
    , m_workingFolderPath(defaultWorkingFolderPath())
{
}

OutputExport::~OutputExport()
{
    // The run sees the stop flag between its steps; a question it waits for is answered
    // Stop here, so the join needs nothing from this thread's event loop. What the run
    // posted meanwhile is dropped with this object.
    m_exportStopped = true;
    // Closed after the flag is set, so a run released from its question already finds the stop.
    m_questionRelay.close();
    // Destroying a std::thread that is still joinable would terminate the process.
    if (m_exportThread.joinable())
        m_exportThread.join();
}

void OutputExport::setPorts(const ExportPorts &ports)
{
    // The export thread reads the ports without a lock, so they must not change under it.
    Q_ASSERT(!m_runState.running);
    m_ports = ports;
}

void OutputExport::setRunStatusText(const QString &text)
{
    changeRunState([&text](ExportRunState &state) { state.statusText = text; });
}

void OutputExport::setRunProgressValue(int value)
{
    changeRunState([value](ExportRunState &state) { state.progressValue = value; });
}

void OutputExport::setExportWindowOpen(bool open)
{
    changeRunState([open](ExportRunState &state) { state.exportWindowOpen = open; });
}

// When the page loop runs on the main thread the work happens inside this call; from the export
// thread it is moved into the queue and the caller goes on at once.
void OutputExport::onMainThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        platform::postToThread(this, std::move(work));
}

bool OutputExport::canStartExport()
{
    // Checks only that a folder path is set, not that the folder exists.
    if (!m_globals.getPreferencesValue().value(prefs::destFolderPath).toString().isEmpty())
        return true;
    model::UserInteraction &user = model::requirePort(m_ports.userInteraction, "user interaction");
    user.beep();
    user.showModalAlert(tr("No export folder selected."), tr("Select an export folder and try again."), tr("OK"),
                        QString(), model::AlertStyle::Warning);
    return false;
}

void OutputExport::validateExportFromToRange()
{
    const qint64 count = m_output.pageCount();
    // In a document of ten pages the highest valid index is 9, so a range of 3 to 10 falls back to
    // 0 to 0. That is a range of one page, not the whole document.
    if (count <= 0 || m_exportFromPageIndex < 0 || m_exportFromPageIndex > m_exportToPageIndex
        || m_exportToPageIndex > count - 1) {
        m_exportFromPageIndex = 0;
        m_exportToPageIndex = 0;
    }
}

void OutputExport::resetExportStateForDocument()
{
    m_exportPagesType = 0;
    m_exportFromPageIndex = 0;
    m_exportToPageIndex = 0;
    m_exportedFiles.clear();
    changeRunState([](ExportRunState &state) { state.exportAgainAvailable = false; });
}

void OutputExport::prepareExportGlobals()
{
    m_exportOutputType =
        exportTypeFromSetting(render::numberOr<int>(m_globals.getOutputValue(), model::keys::output::outputType, 0));
    // The serial numbers start over before the snapshot is taken, so the run's naming begins from
    // the reset values.
    m_fileNaming.resetSerialNumbers();
    m_exportedFiles.clear();
    m_globals.saveAllGlobalsToDisk();
}

// Prepares everything the run reads while still on the main thread, then starts the page loop.
// True means the run was started; on the export thread it is usually still going when this
// returns, on the calling thread it has already ended.
bool OutputExport::startExportingButtonAction()
{
    if (m_runState.running || !canStartExport())
        return false;

    m_exportStopped = false;
    m_history.prepareOutputLogForNewExport();
    int progressMaximum = render::numberOr<int>(m_globals.getOutputValue(), model::keys::output::numberOfPages, 1);
    prepareExportGlobals();

    // Taken after prepareExportGlobals(), which sets the output type passed in here.
    ExportSnapshot run = ExportSnapshot::take(m_exportOutputType, m_globals, m_output, m_fileNaming);
    run.workingFolderPath = m_workingFolderPath; // where a PDF to protect is drawn
    // The range counts both ends, so pages 2 to 5 give a progress maximum of 4. Without a range
    // the maximum is the stored number of pages, or 1 when none is stored.
    if (m_exportPagesType == 1) {
        validateExportFromToRange();
        run.firstPage = m_exportFromPageIndex;
        run.lastPage = m_exportToPageIndex;
        progressMaximum = int(run.lastPage - run.firstPage + 1);
    }
    // The controls of a run under way, all at once before the first page.
    changeRunState([progressMaximum](ExportRunState &state) {
        state.running = true;
        state.startEnabled = false;
        state.cancelShown = true;
        state.historyButtonsEnabled = false;
        state.progressShown = true;
        state.progressDeterminate = true;
        state.progressMaximum = progressMaximum;
        state.progressValue = 0;
        state.statusShown = true;
        state.statusText = tr("Creating file…");
        state.exportAgainAvailable = false;
    });

    if (m_runsOnCallingThread) {
        exportDocument(run);
        endRun();
    } else {
        // A thread that has returned stays joinable until joined, and assigning over a joinable
        // std::thread would terminate the process.
        if (m_exportThread.joinable())
            m_exportThread.join(); // the last run's thread, done but for returning
        // The snapshot moves into the thread, which then depends on no local of this function.
        // endRun() is posted last, so it runs behind every row and step the run posted.
        m_exportThread = std::thread([this, run = std::move(run)] {
            exportDocument(run);
            onMainThread([this] { endRun(); });
        });
    }
    return true;
}

bool OutputExport::printDocument(std::function<void(const QString &)> done)
{
    if (m_runState.running)
        return false;
    ExportSnapshot run = ExportSnapshot::take(model::OutputType::Printing, m_globals, m_output, m_fileNaming);
    run.workingFolderPath = m_workingFolderPath;
    // The page number plays no part in the path of a print PDF, so 0 will do.
    const QString pdf = filePathForPDFDocument(run, run.naming, 0);
    // What an earlier print left there is never sent again: the render starts without it.
    QDir().mkpath(m_workingFolderPath);
    const QFileInfo earlier(pdf);
    // exists() follows a link and is false when its target is gone, so isSymLink() is asked as
    // well.
    if ((earlier.exists() || earlier.isSymLink()) && !QFile::remove(pdf))
        return false;

    m_exportStopped = false;
    m_printPDFCreationCancelled = false;
    m_exportOutputType = model::OutputType::Printing;
    m_globals.saveAllGlobalsToDisk();
    // Stored only after the refusals above, so `done` is never called for a print that returned
    // false.
    m_printDone = std::move(done);
    changeRunState([](ExportRunState &state) {
        state.running = true;
        state.startEnabled = false;
    });

    // The PDF is written whole or not at all, so one that exists now was completed by
    // this render; a stopped render is not printed either.
    const auto render = [this, run = std::move(run), pdf] {
        exportDocument(run);
        // The stop flag has to be read here, as the render ends, because endRun() clears it before
        // it calls `done`.
        return !m_exportStopped && !m_printPDFCreationCancelled && QFileInfo(pdf).isFile() ? pdf : QString();
    };
    if (m_runsOnCallingThread) {
        endRun(render());
    } else {
        if (m_exportThread.joinable())
            m_exportThread.join();
        m_exportThread = std::thread([this, render] {
            const QString drawn = render();
            onMainThread([this, drawn] { endRun(drawn); });
        });
    }
    return true;
}

void OutputExport::cancelPrintPDFCreation()
{
    // Without the type check, a late cancel from the print progress would stop an ordinary export.
    if (!m_runState.running || m_exportOutputType != model::OutputType::Printing)
        return;
    // The stop flag ends the page loop but is cleared in endRun(); this one stays set until the
    // next print, so printPDFCreationCancelled() still answers afterwards.
    m_printPDFCreationCancelled = true;
    m_exportStopped = true;
}

void OutputExport::exportDocument(const ExportSnapshot &run)
{
    // The caller still goes on to endRun(), so the controls come back for an empty document too.
    if (run.pages.isEmpty())
        return; // a document without pages: nothing to draw, no file
    ExportRun(*this, run).run();
    // What the run's pictures left in the allocator goes back once, as the run ends.
    // Not after every page: the next page's decodes would fault that memory in again,
    // zero-filled, which cost more CPU than the decoding saved.
    platform::releaseFreedMemory();
}

// Closes a run on the main thread. The order matters: files are gathered before the conclusion
// rows are added, since the search through the history stops at a conclusion, and the callbacks
// and runEnded() follow once state and history are final.
void OutputExport::endRun(const QString &printedPdf)
{
    // Start is usable again as soon as the run is over, before the files open.
    changeRunState([](ExportRunState &state) {
        state.running = false;
        state.startEnabled = true;
    });
    // Read once, so the opening of files and the conclusion rows agree on how the run ended.
    const bool stopped = m_exportStopped;
    // The desktop tells at once or later which files it could not open; they are named
    // in one alert once the run is over in every window.
    struct NotOpened
    {
        bool runEnding = true;
        QStringList paths;
    };
    // Shared with the callback, which may come long after this function has returned.
    const auto notOpened = std::make_shared<NotOpened>();
    // A print run adds no conclusion rows, opens no files and leaves the progress controls as they
    // are, since its start did not touch them.
    if (m_exportOutputType != model::OutputType::Printing) {
        if (!stopped && m_globals.getPreferencesValue().value(prefs::autoSwitchWhenFinished).toBool())
            openAllExportedFiles(model::requirePort(m_ports.fileOpener, "file opener"), m_history.outputLogArray(),
                                 [self = QPointer(this), notOpened](const QStringList &paths) {
                                     if (notOpened->runEnding)
                                         notOpened->paths = paths;
                                     else if (self)
                                         self->alertFilesNotOpened(paths);
                                 });
        changeRunState([](ExportRunState &state) {
            state.cancelShown = false;
            state.historyButtonsEnabled = true;
            state.progressShown = false;
            state.progressDeterminate = true;
            state.statusShown = false;
        });
        m_history.addConclusionRows(m_exportOutputType, stopped);
        changeRunState([](ExportRunState &state) {
            state.exportAndPrintEnabled = true;
            state.exportAgainAvailable = true;
        });
    }
    // Cleared before the callbacks below, which therefore see exportStopped() as false.
    m_exportStopped = false;
    // The member is emptied before the call, so a callback that starts another run can store a new
    // one without losing it or being called twice.
    if (std::function<void(const QString &)> done = std::exchange(m_printDone, {}))
        done(printedPdf);
    if (std::function<void()> block = std::exchange(m_exportCompletionBlock, {}))
        block();
    Q_EMIT runEnded();
    // From here on a late answer shows its own alert. If the opener has answered already, the
    // stored paths are shown below; if not, the list is empty and no alert appears.
    notOpened->runEnding = false;
    alertFilesNotOpened(notOpened->paths);
}

// The opener was given the newest file first, while the alert names files in the order written, so
// files 3, 2, 1 are turned back into 1, 2, 3.
void OutputExport::alertFilesNotOpened(const QStringList &lastFirst)
{
    if (!lastFirst.isEmpty())
        exporting::alertFilesNotOpened(model::requirePort(m_ports.userInteraction, "user interaction"),
                                       QStringList(lastFirst.crbegin(), lastFirst.crend()));
}

void OutputExport::cancelExportButtonAction()
{
    // The controls stay as they are until endRun() runs. A cancel with no run under way has no
    // lasting effect, since each start clears the flag.
    m_exportStopped = true;
}

void OutputExport::exportAgainAction()
{
    if (!m_runState.exportAgainAvailable || m_runState.running) {
        model::requirePort(m_ports.userInteraction, "user interaction").beep();
        return;
    }
    changeRunState([](ExportRunState &state) {
        state.exportAndPrintEnabled = false;
        state.exportAgainSheetShown = true;
    });
    // Set before the start, because a run on the calling thread ends, and uses this block, inside
    // startExportingButtonAction().
    m_exportCompletionBlock = [self = QPointer<OutputExport>(this)] {
        if (!self)
            return;
        self->changeRunState([](ExportRunState &state) {
            state.exportAgainSheetShown = false;
            state.exportAndPrintEnabled = true;
        });
    };
    if (!startExportingButtonAction()) {
        // Nothing runs (the export folder was cleared meanwhile): close the sheet again.
        if (std::function<void()> block = std::exchange(m_exportCompletionBlock, {}))
            block();
    }
}

QString OutputExport::filePathForPDFDocument(const ExportSnapshot &run, const FileNameComposer &naming, int pageNumber)
{
    switch (run.outputType) {
    case model::OutputType::SinglePdf:
        return QDir(run.destFolderPath)
            .filePath(exportFileName(run.output.value(model::keys::output::pdfSingleFileName).toString(),
                                     run.documentName, QStringLiteral("pdf")));
    case model::OutputType::PdfPerPage:
        return pageFilePath(run, naming, pageNumber, QStringLiteral("pdf"));
    case model::OutputType::Printing:
        return QDir(run.workingFolderPath).filePath(fileNameForPrint(run.documentName));
    default:
        return {};
    }
}

QString OutputExport::fileNameForPrint(const QString &documentName)
{
    QString name = documentName.isEmpty() ? tr("Untitled") : documentName;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "Report.v2.txt" becomes "Report.v2". A leading dot is kept, as
    // in ".notes", and so is a dot before the last slash, as in "a.b/c". This has to come before
    // the slashes are replaced, since it depends on their position.
    if (dot > slash + 1)
        name.truncate(dot);
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    name = name.trimmed();
    // A name of nothing but blanks passes the first check and is empty only after trimming.
    if (name.isEmpty())
        name = tr("Untitled");
    return name + QStringLiteral(".pdf");
}

// Before the controller exists, or after it is gone, the null pointer counts as no run.
bool outputIsInProgress()
{
    const OutputExport *run = OutputExport::instancePointer();
    return run && run->isOutputInProgress();
}

} // namespace vellora::exporting
