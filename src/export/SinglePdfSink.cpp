#include "export/SinglePdfSink.h"

#include "export/ExportRun.h"
#include "export/OutputExport.h"

namespace vellora::exporting {

bool SinglePdfSink::begin()
{
    const QString path = OutputExport::filePathForPDFDocument(m_run.snapshot(), m_run.naming(), 0);
    m_run.startRow(path, false);
    QString reason;
    const render::PdfOpenResult result = m_file.open(m_context, path, &reason);
    if (result == render::PdfOpenResult::Opened)
        return true;
    if (!m_run.stopped() && result != render::PdfOpenResult::Skipped)
        m_run.setRowError(SingleFileNotCreated, 0, reason);
    m_run.publishRow();
    return false;
}

void SinglePdfSink::finish()
{
    if (!m_context.target) {
        m_run.completeRow(UserCanceled, 0); // stopped before any page was finished
        return;
    }
    m_file.finish(m_context, SingleFileNotCreated);
}

} // namespace vellora::exporting
