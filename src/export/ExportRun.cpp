/*
 * Carries out one export or print, page by page, through a sink that decides where the pages go.
 * The run works on its own file row and its own serial numbers, and hands changes to the
 * controller and the history as calls posted with onMainThread(). A row is begun by startRow(),
 * gathers warnings and errors in m_fileRow, and reaches the table again only through publishRow()
 * or completeRow().
 */
#include "export/ExportRun.h"

#include "export/OutputExport.h"
#include "export/PageSink.h"
#include "model/Port.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PreferencesKeys.h"
#include "platform/FileAttributes.h"

#include <QFileInfo>

namespace vellora::exporting {

namespace row = model::keys::outputLog;

ExportRun::ExportRun(OutputExport &controller, const ExportSnapshot &snapshot)
    : m_out(controller)
    , m_snapshot(snapshot)
    , m_type(snapshot.outputType)
    , m_naming(snapshot.naming)
    , m_existing(controller.m_exportStopped,
                 snapshot.preferences.value(model::keys::preferences::warnBeforeReplacingFiles).toBool(),
                 [&controller](const QString &fileName) {
                     // The port is required only when a question is put, so a run that never asks
                     // can do without it.
                     return controller.m_questionRelay.ask(
                         model::requirePort(controller.m_ports.existingFileQuestion, "existing-file question"),
                         fileName);
                 })
    , m_drawing(snapshot, m_type, controller.m_exportStopped, controller.m_pictureDecode)
{
}

bool ExportRun::stopped() const
{
    return m_out.m_exportStopped;
}

int ExportRun::pageNumber() const
{
    return m_out.m_exportPageNumber;
}

void ExportRun::run()
{
    const qint64 first = m_snapshot.firstPage;
    const qint64 last = m_snapshot.lastPage;
    // Later steps look pages up by index without checking again: with 5 pages, the last index may
    // be 4 at most.
    if (first < 0 || last >= m_snapshot.pages.size())
        return;
    const std::unique_ptr<PageSink> sink = makePageSink(*this);
    if (!sink)
        return; // an output type this run cannot make

    // Queued before the sink begins, so the pool can already decode while the sink gets ready.
    m_drawing.queuePictures();
    // A sink that could not begin is not finished either.
    if (!sink->begin())
        return;
    m_drawing.loadBackgroundImage();

    // A stop lets the page under way end, unless it stopped what the page still needed
    // (a picture decoding, the bands of a large image): that page is left out whole, so
    // the files hold only finished pages. No further page is begun.
    for (qint64 i = first; i <= last && !stopped(); ++i) {
        // Set before the page begins, because pageNumber() reads it for the page's messages and
        // its history row. Index 0 is page 1.
        m_out.m_exportPageNumber = int(i + 1);
        const PageStart start = sink->beginPage(i);
        if (start == PageStart::EndRun)
            break;
        // A skipped page gets neither endPage() nor pageDone(); the loop goes on with the next
        // one.
        if (start == PageStart::Skip)
            continue;
        // False means the page is incomplete. It is dropped instead of ended, and the loop is left
        // so that finish() still closes the run.
        if (!sink->drawPage(i)) {
            sink->dropPage(i);
            break;
        }
        sink->endPage(i);
        sink->pageDone(i);
    }
    sink->finish();
}

// Takes the page's pictures in drawing order, waiting for those still decoding. Warnings are
// collected first and written to the row only when the whole page is there, so a page given up by
// a stop leaves no warning behind.
std::optional<std::vector<render::FramePicture>> ExportRun::takePictures(qint64 pageIndex)
{
    std::vector<render::FramePicture> pictures;
    std::vector<QString> warnings;
    std::vector<std::pair<QString, QString>> colourWarnings;
    for (const ExportPageDrawing::QueuedPicture &queued : m_drawing.queuedPictures(pageIndex)) {
        if (!printing())
            showStatus(OutputExport::tr("Image: %1").arg(QFileInfo(queued.path).fileName()));
        pictures.push_back(m_drawing.take(queued));
        // A stopped decode says nothing of the picture: it is no warning.
        if (pictures.back().result == render::FrameDrawResult::Stopped)
            return std::nullopt;
        if (pictures.back().result != render::FrameDrawResult::Drawn)
            warnings.push_back(queued.path);
        else if (!pictures.back().colourWarning.isEmpty())
            colourWarnings.emplace_back(queued.path, pictures.back().colourWarning);
    }
    if (!printing()) {
        for (const auto &[path, warning] : colourWarnings) {
            // The set is emptied for each new row. In a single PDF, a picture on pages 2 and 5 is
            // warned of for page 2 only, whereas a picture that could not be drawn is warned of on
            // both.
            if (m_colourWarned.contains(path))
                continue; // once per picture and file
            m_colourWarned.insert(path);
            ExportHistory::markRowColourWarning(m_fileRow, path, int(pageIndex + 1), warning);
        }
        for (const QString &path : warnings)
            ExportHistory::markRowWarning(m_fileRow, path, int(pageIndex + 1));
    }
    return pictures;
}

bool ExportRun::drawPage(const render::RenderContext &context, qint64 pageIndex)
{
    const std::optional<std::vector<render::FramePicture>> pictures = takePictures(pageIndex);
    if (!pictures)
        return false;
    m_drawing.draw(context, pageIndex, *pictures);
    return true;
}

// Begins the run's own row and posts a copy of it. Later changes to m_fileRow don't reach that
// copy, so they show only once the row is published.
void ExportRun::startRow(const QString &path, bool listAsExported)
{
    const ExportHistory::Environment &clocks = m_out.m_history.environment();
    m_fileRow = ExportHistory::newFileRow(clocks.now());
    m_colourWarned.clear();
    m_rowStartTime = clocks.mediaTime();
    setRow(path, row::exportFilePath);
    m_out.onMainThread([controller = &m_out, started = m_fileRow, path, listAsExported] {
        controller->m_history.addFileRow(started);
        if (listAsExported)
            controller->m_exportedFiles.append(path);
    });
}

// Changes the run's row only; the caller has to publish it.
void ExportRun::setRowError(ExportErrorCode code, int pageNumber, const QString &reason)
{
    setRow(int(code), row::customErrorCode);
    setRow(exportErrorMessage(code, pageNumber, reason), row::customErrorMessage);
}

void ExportRun::publishRow()
{
    // The whole row replaces the last one in the history, so this must come before another row is
    // added.
    m_out.onMainThread([controller = &m_out, whole = m_fileRow] { controller->m_history.replaceLastRow(whole); });
}

// Ends the row in one of three ways. A failure code writes its error. ExportOk on a row without an
// earlier error adds size and time. ExportOk on a row that already holds an error code, such as
// ImageNotCreated, publishes it as it stands.
void ExportRun::completeRow(ExportErrorCode code, int pageNumber, const QString &reason)
{
    if (code != ExportOk) {
        setRowError(code, pageNumber, reason);
        setRow(false, row::overwritePrevious); // an earlier file stays as it was
    } else if (m_fileRow.value(row::customErrorCode).toInt() == ExportOk) {
        // The size is read from the disk, so the file must be fully written and closed by now.
        setRow(platform::fileSize(m_fileRow.value(row::exportFilePath).toString()), row::fileSizeNumber);
        // Media time only moves forward, so a clock change can't spoil the result: a start at 10.0
        // and an end at 11.23 give "1.23 s".
        setRow(ExportHistory::elapsedTimeText(m_out.m_history.environment().mediaTime() - m_rowStartTime),
               row::outputTime);
    }
    publishRow();
}

void ExportRun::showStatus(const QString &text)
{
    m_out.onMainThread([controller = &m_out, text] { controller->setRunStatusText(text); });
}

void ExportRun::advanceSerialNumbers()
{
    // Both sets of counters advance: the run's own at once, for the name of its next file, and the
    // controller's on the main thread, so that later names carry on from there.
    m_naming.advanceSerialNumbers();
    m_out.onMainThread([controller = &m_out] { controller->m_fileNaming.advanceSerialNumbers(); });
}

void ExportRun::reportProgress(qint64 pageIndex)
{
    // Counts within the page range: with firstPage 4, page index 6 gives 3.
    m_out.onMainThread([controller = &m_out, value = int(pageIndex - m_snapshot.firstPage + 1)] {
        controller->setRunProgressValue(value);
    });
}

void ExportRun::reportPrintedPage(qint64 pageIndex)
{
    // Numbers here are those of the document, not of the range: printing indexes 4 to 9 reports
    // page 5 of 10 first.
    m_out.onMainThread([controller = &m_out, page = int(pageIndex + 1), count = int(m_snapshot.lastPage + 1)] {
        Q_EMIT controller->printPageDrawn(page, count);
    });
}

} // namespace vellora::exporting
