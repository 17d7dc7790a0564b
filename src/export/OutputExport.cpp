#include "export/OutputExport.h"

#include "export/ExistingFiles.h"
#include "export/ExportHistory.h"
#include "export/FileNaming.h"
#include "export/FileOpener.h"
#include "export/PasswordProtection.h"
#include "model/Globals.h"
#include "model/LayoutGeometry.h"
#include "model/Output.h"
#include "model/PageModel.h"
#include "model/Port.h"
#include "model/UserInteraction.h"
#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"
#include "model/keys/FileNamingKeys.h"
#include "model/keys/OutputKeys.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PageKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/FileAttributes.h"
#include "platform/LibraryInit.h"
#include "platform/RenderTarget.h"
#include "platform/ThreadHandOff.h"
#include "render/FrameDrawing.h"
#include "render/PageBackground.h"
#include "render/PageComposer.h"
#include "render/PageComposerSetup.h"
#include "render/PageContext.h"
#include "render/PageImage.h"
#include "render/PicturePrefetcher.h"
#include "render/SettingsValues.h"
#include "render/TextBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <vector>

namespace vellora::exporting {

namespace prefs = model::keys::preferences;
namespace row = model::keys::outputLog;
namespace item = model::keys::pageItem;

namespace {

QString defaultWorkingFolderPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Working Files"));
}

// A file name that came out empty (no single-file name typed, every name component off)
// would make a hidden ".pdf": the document's name stands in for it.
QString nameOrDocumentName(const QString &name, const QString &documentName)
{
    if (!name.trimmed().isEmpty())
        return name;
    const QString print = OutputExport::fileNameForPrint(documentName);
    return print.left(print.size() - 4);
}

// The path of the file of one page: the composed name in the export folder.
QString pageFilePath(const ExportSnapshot &run, const FileNameComposer &naming, int pageNumber,
                     const QString &extension)
{
    namespace arg = model::keys::fileNameArguments;
    const QVariantMap arguments{{arg::documentName, run.documentName},
                                {arg::pageSequence, QString::number(pageNumber)}};
    return exportPathInFolder(run.destFolderPath,
                              nameOrDocumentName(naming.composedFileName(NameForExport, arguments), run.documentName),
                              extension);
}

// A name in the export file's folder, free and hidden, for the file drawn before it
// is protected; short, so it fits wherever the export name fits.
QString unprotectedPathBeside(const QString &exportPath)
{
    const QDir folder = QFileInfo(exportPath).dir();
    QString path;
    do {
        path = folder.filePath(
            QStringLiteral(".%1.unprotected").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    } while (somethingExistsAt(path));
    return path;
}

bool isPerPageFile(int outputType)
{
    return outputType == int(render::OutputType::PdfPerPage) || outputType == int(render::OutputType::ImagePerPage);
}

} // namespace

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

// ---------------------------------------------------------------------------------
// The page loop of one run, on the export thread. It reads the run's snapshot, its ports
// and the stop flag; it fills the history row of the file under way itself and hands it
// to the main thread whole, and everything else the main thread must know goes through
// onMainThread too, in program order.

struct OutputExport::PageLoop
{
    PageLoop(OutputExport &controller, const ExportSnapshot &run);
    void run();

private:
    bool printing() const { return type == render::OutputType::Printing; }
    bool stopped() const { return out.m_exportStopped; }
    // Opens the render's PDF file at `path`: 0, 9 (cannot create, with the reason),
    // 13 (stopped), 14 (skipped).
    int openPdf(render::RenderContext &context, const QString &path, QString *reason);
    // Closes a finished PDF file, protects it and completes its row.
    void finishPdfFile(render::RenderContext &context, int failureCode);
    // Writes the page's image file; the result as the image row records it.
    render::PageImageResult writeImage(qint64 pageIndex, const QString &path, QString *reason);
    // The pictures of the page's frames in drawing order, each taken from the prefetcher
    // once for the page: the status text names each, and one that cannot be drawn makes
    // the file's row a warning row.
    std::vector<render::FramePicture> takePictures(qint64 pageIndex);
    // Draws the page with its pictures; an image page calls it once per band.
    void drawPage(const render::RenderContext &context, qint64 pageIndex,
                  const std::vector<render::FramePicture> &pictures);
    void discardPictures(qint64 pageIndex);
    // A file row for the file composed as `path`, added to the history at once.
    void startRow(const QString &path, bool listAsExported);
    void setRow(const QVariant &value, const QString &key) { ExportHistory::setRowEntry(fileRow, value, key); }
    // Hands the file row as it stands to the history, in place of its earlier state.
    void publishRow();
    // The row of a PDF file closed with `code` (its reason, if any): a failure is
    // recorded, a success gets the file's size and the time it took.
    void completeRow(int code, int pageNumber, const QString &reason = {});
    // The row of an image file by the page image's result.
    void completeImageRow(render::PageImageResult result, const QString &reason);
    void showStatus(const QString &text);
    void advanceSerialNumbers();

    OutputExport &out;
    const ExportSnapshot &snapshot;
    const render::OutputType type;
    FileNameComposer naming;
    ExistingFiles existing;
    const QSizeF pageSize;
    render::PageComposerSetup layers;
    const render::PageImageSettings imageSettings;
    const render::PageComposer composer;
    render::PicturePrefetcher prefetcher;
    std::vector<std::vector<int>> tickets; // per page of the range, in drawing order
    QString exportPath; // where the open PDF file goes; it is drawn elsewhere while unprotected
    QVariantMap fileRow; // the history row of the file under way
    double rowStartTime = 0.0;
};

OutputExport::PageLoop::PageLoop(OutputExport &controller, const ExportSnapshot &run)
    : out(controller),
      snapshot(run),
      type(static_cast<render::OutputType>(run.outputType)),
      naming(run.naming),
      existing(controller.m_exportStopped, run.preferences.value(prefs::warnBeforeReplacingFiles).toBool(),
               [&controller](const QString &fileName) {
                   return controller.m_questionRelay.ask(
                       model::requirePort(controller.m_ports.existingFileQuestion, "existing-file question"),
                       fileName);
               }),
      pageSize(run.pageSize()),
      layers(type, run.document, run.captions, run.output, run.preferences, run.pages, run.textEnvironment,
             run.rowCount, run.columnCount),
      imageSettings(render::PageImageSettings::fromOutputSettings(run.output)),
      composer(layers.inputs()),
      prefetcher(layers.frames)
{
    // Stop ends the decodes under way too, so it never waits for a large picture.
    prefetcher.setRunStopFlag(&controller.m_exportStopped);
}

int OutputExport::PageLoop::openPdf(render::RenderContext &context, const QString &path, QString *reason)
{
    context.target.reset();
    context.outputType = type;
    exportPath = path;
    QString writePath = path;
    if (!printing()) {
        // The run's own paths count as taken too, so no page writes over another.
        exportPath = existing.exportFilePath(path, fileRow, reason);
        if (exportPath.isEmpty()) {
            if (stopped())
                return int(render::PdfOpenResult::Stopped);
            return int(reason->isEmpty() ? render::PdfOpenResult::Skipped : render::PdfOpenResult::CannotCreate);
        }
        // A file to protect never shows unprotected under its export name: it is drawn
        // under a hidden name and only its protected copy is moved into place.
        writePath = pdfProtectionRequested(snapshot.output) ? unprotectedPathBeside(exportPath) : exportPath;
    }
    platform::PdfMetadata metadata = platform::PdfMetadata::forPath(exportPath);
    if (render::writesAuthorAndKeywords(type)) {
        metadata.author = snapshot.output.value(model::keys::output::pdfAuthor).toString();
        metadata.keywords = snapshot.output.value(model::keys::output::pdfKeywords).toString();
    }
    context.target = platform::RenderTarget::createPdfFile(writePath, pageSize, metadata, reason);
    if (!context.target || !context.target->beginPage(pageSize)) {
        context.target.reset(); // leaves no file behind
        return int(render::PdfOpenResult::CannotCreate);
    }
    return int(render::PdfOpenResult::Opened);
}

void OutputExport::PageLoop::finishPdfFile(render::RenderContext &context, int failureCode)
{
    QString reason;
    const QString written = context.target ? context.target->filePath() : QString();
    int code = ExportOk;
    if (!render::endPDFDocument(context, &reason)) {
        code = failureCode;
    } else if (written != exportPath) {
        // Protected into place, or not at all: an earlier file there stays on failure.
        if (applyPDFFilterToFile(written, exportPath, snapshot.output, &reason) != PdfFilterResult::Protected)
            code = PdfNotProtected;
        QFile::remove(written);
    }
    context.target.reset();
    completeRow(code, out.m_exportPageNumber, reason);
}

void OutputExport::PageLoop::startRow(const QString &path, bool listAsExported)
{
    const ExportHistory::Environment &clocks = out.m_history.environment();
    fileRow = ExportHistory::newFileRow(clocks.now());
    rowStartTime = clocks.mediaTime();
    setRow(path, row::exportFilePath);
    out.onMainThread([controller = &out, started = fileRow, path, listAsExported] {
        controller->m_history.addFileRow(started);
        if (listAsExported)
            controller->m_exportedFiles.append(path);
    });
}

void OutputExport::PageLoop::publishRow()
{
    out.onMainThread([controller = &out, whole = fileRow] { controller->m_history.replaceLastRow(whole); });
}

void OutputExport::PageLoop::completeRow(int code, int pageNumber, const QString &reason)
{
    if (code != ExportOk) {
        setRow(code, row::customErrorCode);
        setRow(exportErrorMessage(code, pageNumber, reason), row::customErrorMessage);
        setRow(false, row::overwritePrevious); // an earlier file stays as it was
    } else if (fileRow.value(row::customErrorCode).toInt() == ExportOk) {
        setRow(platform::fileSize(fileRow.value(row::exportFilePath).toString()), row::fileSizeNumber);
        setRow(ExportHistory::elapsedTimeText(out.m_history.environment().mediaTime() - rowStartTime),
               row::outputTime);
    }
    publishRow();
}

void OutputExport::PageLoop::completeImageRow(render::PageImageResult result, const QString &reason)
{
    if (result == render::PageImageResult::Failed) {
        completeRow(ImageNotCreated, 0, reason);
        return;
    }
    if (result == render::PageImageResult::Written) {
        completeRow(ExportOk, 0);
        return;
    }
    publishRow(); // skipped or stopped: the row already tells
}

void OutputExport::PageLoop::showStatus(const QString &text)
{
    out.onMainThread([controller = &out, text] {
        controller->changeRunState([&text](ExportRunState &state) { state.statusText = text; });
    });
}

render::PageImageResult OutputExport::PageLoop::writeImage(qint64 pageIndex, const QString &path, QString *reason)
{
    const QString target = existing.exportFilePath(path, fileRow, reason);
    if (target.isEmpty()) {
        if (stopped())
            return render::PageImageResult::Stopped;
        return reason->isEmpty() ? render::PageImageResult::Skipped : render::PageImageResult::Failed;
    }
    if (!imageSettings.hasKnownFormat())
        return render::PageImageResult::Failed;
    // Drawn a band at a time as the file is written, with every picture decoded once.
    const std::vector<render::FramePicture> pictures = takePictures(pageIndex);
    // Stop ends a large page between its bands; the file, never completed, is not written.
    const auto draw = [&](const render::RenderContext &context) {
        if (stopped())
            return false;
        drawPage(context, pageIndex, pictures);
        return true;
    };
    const render::PageImageResult result = render::renderPageImage(target, pageSize, imageSettings, draw, reason);
    return result == render::PageImageResult::Failed && stopped() ? render::PageImageResult::Stopped : result;
}

void OutputExport::PageLoop::advanceSerialNumbers()
{
    naming.advanceSerialNumbers();
    out.onMainThread([controller = &out] { controller->m_fileNaming.advanceSerialNumbers(); });
}

void OutputExport::PageLoop::discardPictures(qint64 pageIndex)
{
    for (const int ticket : tickets[size_t(pageIndex - snapshot.firstPage)])
        prefetcher.discard(ticket);
}

std::vector<render::FramePicture> OutputExport::PageLoop::takePictures(qint64 pageIndex)
{
    const QVariantMap page = snapshot.pages.at(pageIndex).toMap();
    const int pageNumber = int(pageIndex + 1);
    std::vector<render::FramePicture> pictures;
    auto ticket = tickets[size_t(pageIndex - snapshot.firstPage)].cbegin();
    for (qint64 r = 0; r < snapshot.rowCount; ++r) {
        for (qint64 c = 0; c < snapshot.columnCount; ++c) {
            const QVariantMap cellItem = page.value(model::pageItemKey(r, c)).toMap();
            if (!model::itemTypeHoldsPicture(render::numberOr<qint64>(cellItem, item::itemType, -1)))
                continue;
            const QString path = cellItem.value(item::pictureFilePath).toString();
            if (!printing())
                showStatus(OutputExport::tr("Image: %1").arg(QFileInfo(path).fileName()));
            pictures.push_back(prefetcher.take(*ticket++));
            if (!printing() && pictures.back().result != render::FrameDrawResult::Drawn)
                ExportHistory::markRowWarning(fileRow, path, pageNumber);
        }
    }
    return pictures;
}

void OutputExport::PageLoop::drawPage(const render::RenderContext &context, qint64 pageIndex,
                                      const std::vector<render::FramePicture> &pictures)
{
    render::PreparedPictureSource source(pictures);
    composer.drawPage(context, snapshot.pages.at(pageIndex).toMap(), int(pageIndex + 1), source);
}

void OutputExport::PageLoop::run()
{
    const qint64 first = snapshot.firstPage;
    const qint64 last = snapshot.lastPage;
    if (first < 0 || last >= snapshot.pages.size())
        return;
    const bool singleFile = type == render::OutputType::SinglePdf || printing();
    if (!singleFile && !isPerPageFile(int(type)))
        return; // an output type this run cannot make

    // Every picture of the range queued in drawing order: the pool decodes ahead of the
    // page being drawn.
    for (qint64 i = first; i <= last; ++i) {
        const QVariantMap page = snapshot.pages.at(i).toMap();
        std::vector<int> &pageTickets = tickets.emplace_back();
        for (qint64 r = 0; r < snapshot.rowCount; ++r)
            for (qint64 c = 0; c < snapshot.columnCount; ++c) {
                const QVariantMap cellItem = page.value(model::pageItemKey(r, c)).toMap();
                if (model::itemTypeHoldsPicture(render::numberOr<qint64>(cellItem, item::itemType, -1)))
                    pageTickets.push_back(prefetcher.enqueue(render::FrameCell::fromPageItem(cellItem)));
            }
    }
    render::RenderContext context;
    if (singleFile) {
        const QString path = filePathForPDFDocument(snapshot, naming, 0);
        if (!printing())
            startRow(path, false);
        QString reason;
        const int result = openPdf(context, path, &reason);
        if (result != 0) {
            if (!printing()) {
                // Skip wrote its own code; Stop records nothing more.
                if (!stopped() && result != int(render::PdfOpenResult::Skipped)) {
                    setRow(int(SingleFileNotCreated), row::customErrorCode);
                    setRow(exportErrorMessage(SingleFileNotCreated, 0, reason), row::customErrorMessage);
                }
                publishRow();
            }
            return;
        }
    }
    if (layers.background.on && layers.background.wantsImage())
        layers.backgroundImage = render::loadBackgroundImage(layers.background, layers.frames.dpi);

    for (qint64 i = first; i <= last; ++i) {
        if (stopped())
            break; // no further page is begun
        out.m_exportPageNumber = int(i + 1);
        const int pageNumber = int(i + 1);
        if (singleFile && i > first) {
            // The next page is begun only now, so a run stopped after a page leaves no
            // empty page behind.
            render::startPDFPage(context);
        }

        QString imagePath;
        if (type == render::OutputType::PdfPerPage) {
            const QString path = filePathForPDFDocument(snapshot, naming, pageNumber);
            startRow(path, true);
            QString reason;
            const int result = openPdf(context, path, &reason);
            if (result != 0 || stopped()) {
                // A file opened just as the run stopped is not written either, and its
                // row must not read as a success.
                context.target.reset();
                if (stopped()) {
                    setRow(int(UserCanceled), row::customErrorCode);
                    setRow(exportErrorMessage(UserCanceled), row::customErrorMessage);
                    publishRow();
                    break;
                }
                if (result != int(render::PdfOpenResult::Skipped)) {
                    setRow(int(PageFileNotCreated), row::customErrorCode);
                    setRow(exportErrorMessage(PageFileNotCreated, pageNumber, reason), row::customErrorMessage);
                }
                publishRow();
                discardPictures(i);
                continue; // no progress step for a page not written
            }
        } else if (type == render::OutputType::ImagePerPage) {
            const QString extension = render::imageFileExtension(imageSettings.format).mid(1);
            imagePath = pageFilePath(snapshot, naming, pageNumber, extension);
            startRow(imagePath, true);
        }

        render::PageImageResult imageResult = render::PageImageResult::Written;
        QString imageReason;
        if (type == render::OutputType::ImagePerPage)
            imageResult = writeImage(i, imagePath, &imageReason);
        else
            drawPage(context, i, takePictures(i));

        switch (type) {
        case render::OutputType::SinglePdf:
        case render::OutputType::Printing:
            render::endPDFPage(context);
            break;
        case render::OutputType::PdfPerPage:
            finishPdfFile(context, PageFileNotCreated);
            advanceSerialNumbers();
            break;
        case render::OutputType::ImagePerPage:
            if (imageResult != render::PageImageResult::Written)
                discardPictures(i);
            completeImageRow(imageResult, imageReason);
            advanceSerialNumbers();
            break;
        case render::OutputType::Preview:
            break;
        }
        // The page's pictures are gone: what they left in the allocator goes back now.
        platform::releaseFreedMemory();

        if (printing()) {
            out.onMainThread([controller = &out, page = pageNumber, count = int(last + 1)] {
                Q_EMIT controller->printPageDrawn(page, count);
            });
        } else {
            out.onMainThread([controller = &out, value = int(i - first + 1)] {
                controller->changeRunState([value](ExportRunState &state) { state.progressValue = value; });
            });
        }
        if (stopped())
            break;
    }

    if (type == render::OutputType::SinglePdf)
        finishPdfFile(context, SingleFileNotCreated);
    else if (printing())
        render::endPDFDocument(context);
}

// ---------------------------------------------------------------------------------

OutputExport::OutputExport(model::Globals &globals, model::Output &output, FileNaming &fileNaming,
                           ExportHistory &history, QObject *parent)
    : QObject(parent),
      m_globals(globals),
      m_output(output),
      m_fileNaming(fileNaming),
      m_history(history),
      m_workingFolderPath(defaultWorkingFolderPath())
{
}

OutputExport::~OutputExport()
{
    // The run sees the stop flag between its steps; a question it waits for is answered
    // Stop here, so the join needs nothing from this thread's event loop. What the run
    // posted meanwhile is dropped with this object.
    m_exportStopped = true;
    m_questionRelay.close();
    if (m_exportThread.joinable())
        m_exportThread.join();
}

void OutputExport::setPorts(const ExportPorts &ports)
{
    Q_ASSERT(!m_runState.running);
    m_ports = ports;
}

void OutputExport::setExportWindowOpen(bool open)
{
    changeRunState([open](ExportRunState &state) { state.exportWindowOpen = open; });
}

void OutputExport::onMainThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        platform::postToThread(this, std::move(work));
}

bool OutputExport::canStartExport()
{
    if (!m_globals.getPreferencesValue().value(prefs::destFolderPath).toString().isEmpty())
        return true;
    model::UserInteraction &user = model::requirePort(m_ports.userInteraction, "user interaction");
    user.beep();
    user.showModalAlert(tr("No export folder selected."), tr("Select an export folder and try again."), tr("OK"),
                        QString());
    return false;
}

void OutputExport::validateExportFromToRange()
{
    const qint64 count = m_output.pageCount();
    if (count <= 0 || m_exportFromPageIndex < 0 || m_exportFromPageIndex > m_exportToPageIndex
        || m_exportToPageIndex > count - 1) {
        m_exportFromPageIndex = 0;
        m_exportToPageIndex = 0;
    }
}

void OutputExport::resetExportStateForDocument()
{
    m_exportPagesType = 0;
    m_exportedFiles.clear();
    changeRunState([](ExportRunState &state) { state.exportAgainAvailable = false; });
}

void OutputExport::prepareExportGlobals()
{
    m_exportOutputType = render::numberOr<int>(m_globals.getOutputValue(), model::keys::output::outputType, 0);
    if (m_exportOutputType < 0 || m_exportOutputType > int(render::OutputType::ImagePerPage))
        m_exportOutputType = -1; // a damaged setting exports nothing (and never prints)
    m_fileNaming.resetSerialNumbers();
    m_exportedFiles.clear();
    m_globals.saveAllGlobalsToDisk();
}

bool OutputExport::startExportingButtonAction()
{
    if (m_runState.running || !canStartExport())
        return false;

    m_exportStopped = false;
    m_history.prepareOutputLogForNewExport();
    int progressMaximum = render::numberOr<int>(m_globals.getOutputValue(), model::keys::output::numberOfPages, 1);
    prepareExportGlobals();

    ExportSnapshot run = ExportSnapshot::take(m_exportOutputType, m_globals, m_output, m_fileNaming);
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
        if (m_exportThread.joinable())
            m_exportThread.join(); // the last run's thread, done but for returning
        m_exportThread = std::thread([this, run = std::move(run)] {
            exportDocument(run);
            onMainThread([this] { endRun(); });
        });
    }
    return true;
}

void OutputExport::exportDocument(const ExportSnapshot &run)
{
    if (run.pages.isEmpty())
        return; // a document without pages: nothing to draw, no file
    PageLoop(*this, run).run();
}

void OutputExport::endRun()
{
    // Start is usable again as soon as the run is over, before the files open.
    changeRunState([](ExportRunState &state) {
        state.running = false;
        state.startEnabled = true;
    });
    const bool stopped = m_exportStopped;
    if (m_exportOutputType != int(render::OutputType::Printing)) {
        if (!stopped && m_globals.getPreferencesValue().value(prefs::autoSwitchWhenFinished).toBool())
            openAllExportedFiles(model::requirePort(m_ports.fileOpener, "file opener"), m_history.outputLogArray());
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
    m_exportStopped = false;
    if (std::function<void()> block = std::exchange(m_exportCompletionBlock, {}))
        block();
    Q_EMIT runEnded();
}

void OutputExport::cancelExportButtonAction()
{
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

QString OutputExport::filePathForPDFDocument(const ExportSnapshot &run, const FileNameComposer &naming,
                                             int pageNumber)
{
    switch (run.outputType) {
    case int(render::OutputType::SinglePdf):
        return exportPathInFolder(
            run.destFolderPath,
            nameOrDocumentName(run.output.value(model::keys::output::pdfSingleFileName).toString(), run.documentName),
            QStringLiteral("pdf"));
    case int(render::OutputType::PdfPerPage):
        return pageFilePath(run, naming, pageNumber, QStringLiteral("pdf"));
    case int(render::OutputType::Printing):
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
    if (dot > slash + 1)
        name.truncate(dot);
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    name = name.trimmed();
    if (name.isEmpty())
        name = tr("Untitled");
    return name + QStringLiteral(".pdf");
}

bool outputIsInProgress()
{
    const OutputExport *run = OutputExport::instancePointer();
    return run && run->isOutputInProgress();
}

} // namespace vellora::exporting
