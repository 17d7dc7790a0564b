#include "export/PdfPerPageSink.h"

#include "export/ExportRun.h"
#include "export/OutputExport.h"

namespace vellora::exporting {

PageStart PdfPerPageSink::beginPage(qint64 pageIndex)
{
    const int pageNumber = int(pageIndex + 1);
    const QString path = OutputExport::filePathForPDFDocument(m_run.snapshot(), m_run.naming(), pageNumber);
    m_run.startRow(path, true);
    QString reason;
    const render::PdfOpenResult result = m_file.open(m_context, path, &reason);
    if (result == render::PdfOpenResult::Opened && !m_run.stopped())
        return PageStart::Draw;
    // A file opened just as the run stopped is not written either, and its row must not
    // read as a success.
    m_context.target.reset();
    if (m_run.stopped()) {
        m_run.setRowError(UserCanceled);
        m_run.publishRow();
        return PageStart::EndRun;
    }
    if (result != render::PdfOpenResult::Skipped)
        m_run.setRowError(PageFileNotCreated, pageNumber, reason);
    m_run.publishRow();
    m_run.drawing().discardPictures(pageIndex);
    // The name stays with the page left out: the next page composes a name of its own
    // rather than the one of a file the user chose to keep.
    m_run.advanceSerialNumbers();
    return PageStart::Skip;
}

bool PdfPerPageSink::drawPage(qint64 pageIndex)
{
    return m_run.drawPage(m_context, pageIndex);
}

void PdfPerPageSink::dropPage(qint64)
{
    m_context.target.reset();
    m_run.completeRow(UserCanceled, 0);
}

void PdfPerPageSink::endPage(qint64)
{
    m_file.finish(m_context, PageFileNotCreated);
    m_run.advanceSerialNumbers();
}

} // namespace vellora::exporting
