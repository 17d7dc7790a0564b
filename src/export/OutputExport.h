#pragma once

#include "export/ExistingFiles.h"
#include "export/ExportPorts.h"
#include "export/ExportRunState.h"
#include "export/ExportSnapshot.h"
#include "model/SettingEnums.h"
#include "model/SharedInstance.h"
#include "render/FrameDrawing.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

namespace vellora::model {
class Globals;
class Output;
} // namespace vellora::model

namespace vellora::exporting {

class ExportHistory;
class ExportRun;
class FileNaming;

// The output controller's export run: the current document's pages become one PDF
// file, one PDF file per page or one image file per page in the export folder, drawn
// on the export thread while the main thread stays live; every history row, status
// text and progress step comes back to the main thread in the order the run made it,
// and the run ends there with its conclusion row, the optional opening of the exported
// files and "Export Again" becoming available. The same page loop draws the temporary
// PDF of a print run. The windows read runState() whenever runStateChanged() is emitted.
//
// Thread contract: every function is called on the main thread, except exportDocument(),
// which runs on the export thread (or on the main thread when a test asks for it). The
// export thread reads only the run's snapshot, its ports and the stop flag, and hands
// every result to the main thread, history rows whole; the main thread leaves the model
// alone while isOutputInProgress() (other subsystems check it).
class OutputExport : public QObject, public model::SharedInstance<OutputExport>
{
    Q_OBJECT

public:
    // `exportOutputType` before the first run or print since the application started.
    static constexpr model::OutputType kNoRunYet = model::OutputType::Preview;

    OutputExport(model::Globals &globals, model::Output &output, FileNaming &fileNaming, ExportHistory &history,
                 QObject *parent = nullptr);
    // Stops a run under way and waits for its thread; a question the run is waiting for
    // is answered Stop. The event loop does not run meanwhile.
    ~OutputExport() override;

    // The root hands the ports in right after construction, never during a run.
    void setPorts(const ExportPorts &ports);
    const ExportPorts &ports() const { return m_ports; }

    const ExportRunState &runState() const { return m_runState; }
    // The export window tells whether it is visible.
    void setExportWindowOpen(bool open);
    bool isExportWindowOpen() const { return m_runState.exportWindowOpen; }

    // The Start button and the start of Export Again: false when no run was started.
    bool startExportingButtonAction();
    // Export Again: repeats the last run with the settings as they stand now, behind the
    // "Exporting Again" sheet; a beep when there is nothing to repeat.
    void exportAgainAction();
    // The Cancel buttons of the export window and of the Export Again sheet: the page
    // under way is finished, no further page is begun.
    void cancelExportButtonAction();
    void cancelExportAgainAction() { cancelExportButtonAction(); }

    // Printing: every page, whatever the export range, drawn on the export thread into
    // the PDF to print in the working folder. A PDF left there by an earlier print is
    // removed first, so only a file this render completed is ever handed on. `done`
    // runs on the main thread when the render has ended, with the PDF's path, or "" when
    // it was cancelled, stopped or not completed. False (nothing runs) while a run is
    // under way, or when the earlier PDF cannot be removed.
    bool printDocument(std::function<void(const QString &pdfPath)> done);
    // Cancel of the print progress: the page under way is finished, nothing is printed.
    void cancelPrintPDFCreation();
    bool printPDFCreationCancelled() const { return m_printPDFCreationCancelled; }

    // The alert when no export folder is chosen; false then.
    bool canStartExport();

    // The export page range: all pages (0) or `from` … `to` (1), 0-based.
    int exportPagesType() const { return m_exportPagesType; }
    void setExportPagesType(int type) { m_exportPagesType = type; }
    qint64 exportFromPageIndex() const { return m_exportFromPageIndex; }
    qint64 exportToPageIndex() const { return m_exportToPageIndex; }
    void setExportFromPageIndex(qint64 index) { m_exportFromPageIndex = index; }
    void setExportToPageIndex(qint64 index) { m_exportToPageIndex = index; }
    // Keeps the range only when 0 ≤ from ≤ to < page count; otherwise both become 0.
    void validateExportFromToRange();

    // Another document became current: nothing to export again, all pages.
    void resetExportStateForDocument();

    bool isOutputInProgress() const { return m_runState.running; }
    bool exportStopped() const { return m_exportStopped; }
    bool exportAgainAvailable() const { return m_runState.exportAgainAvailable; }
    // The type of the run under way or of the last one; kNoRunYet before the first, and
    // after a run whose stored type no export makes.
    model::OutputType exportOutputType() const { return m_exportOutputType; }
    // The 1-based page the run draws (the file-name composition's page sequence).
    int exportPageNumber() const { return m_exportPageNumber; }
    // The files of the current (or last) run, as first composed.
    const QStringList &exportedFiles() const { return m_exportedFiles; }

    // Run once on the main thread when the run under way ends, then forgotten.
    void setExportCompletionBlock(std::function<void()> block) { m_exportCompletionBlock = std::move(block); }
    bool hasExportCompletionBlock() const { return bool(m_exportCompletionBlock); }

    // The folder of the temporary PDF to print.
    QString workingFolderPath() const { return m_workingFolderPath; }
    void setWorkingFolderPath(const QString &path) { m_workingFolderPath = path; }

    // The page loop of a run over its snapshot (export thread).
    void exportDocument(const ExportSnapshot &run);

    // The PDF file to open for the page being exported, by the run's output type: the
    // single file, the composed page file, or the PDF to print; "" for images and others.
    static QString filePathForPDFDocument(const ExportSnapshot &run, const FileNameComposer &naming, int pageNumber);
    // The temporary PDF's name for printing a document of that name: "Untitled" for no
    // name, the extension removed, "/" and ":" turned into "-", blanks trimmed, ".pdf".
    static QString fileNameForPrint(const QString &documentName);

    // Tests: run the page loop on the calling (main) thread, so that every step the run
    // posts happens at once, in order.
    void setRunsOnCallingThread(bool inline_) { m_runsOnCallingThread = inline_; }
    // Tests: the runs' pictures are decoded by `decode` (on the decoding threads) in place
    // of render::prepareFramePicture(), so that a test can hold one back.
    void setPictureDecode(render::FramePictureDecode decode) { m_pictureDecode = std::move(decode); }

Q_SIGNALS:
    // runState() changed (main thread, emitted directly).
    void runStateChanged();
    // A run has ended (after its conclusion rows and completion block).
    void runEnded();
    // Printing: page `page` of `count` of the PDF to print is drawn.
    void printPageDrawn(int page, int count);

private:
    // The run on the export thread reads the stop flag, the ports and the question relay,
    // and posts its rows and steps to this object.
    friend class ExportRun;

    // Runs `work` on the main thread: at once when already there, else queued behind
    // everything the run posted before.
    void onMainThread(std::function<void()> work);
    void prepareExportGlobals();
    void endRun(const QString &printedPdf = {});
    // Tells the user which of the run's files the desktop could not open (given last
    // first); nothing for none.
    void alertFilesNotOpened(const QStringList &lastFirst);
    // Applies `change` to the run state and announces it when something changed.
    template <typename Change>
    void changeRunState(Change change);
    void setRunStatusText(const QString &text);
    void setRunProgressValue(int value);

    model::Globals &m_globals;
    model::Output &m_output;
    FileNaming &m_fileNaming;
    ExportHistory &m_history;

    ExportPorts m_ports;
    ExportRunState m_runState;
    model::OutputType m_exportOutputType = kNoRunYet;
    std::atomic<bool> m_exportStopped{false};
    std::atomic<int> m_exportPageNumber{0};
    int m_exportPagesType = 0;
    qint64 m_exportFromPageIndex = 0;
    qint64 m_exportToPageIndex = 0;
    QStringList m_exportedFiles;
    std::function<void()> m_exportCompletionBlock;
    std::function<void(const QString &)> m_printDone;
    std::atomic<bool> m_printPDFCreationCancelled{false};
    QString m_workingFolderPath;
    bool m_runsOnCallingThread = false;
    render::FramePictureDecode m_pictureDecode;
    DuplicateQuestionRelay m_questionRelay{this};
    std::thread m_exportThread; // of the run under way or the last one
};

// Whether an export or print runs, for subsystems that hold back meanwhile.
bool outputIsInProgress();

} // namespace vellora::exporting
