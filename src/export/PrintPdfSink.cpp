#include "export/PrintPdfSink.h"

#include "export/ExportPdfFile.h"
#include "export/ExportRun.h"
#include "export/OutputExport.h"

namespace vellora::exporting {

bool PrintPdfSink::begin()
{
    const QString path = OutputExport::filePathForPDFDocument(m_run.snapshot(), m_run.naming(), 0);
    QString reason;
    return openPdfRender(m_context, m_run.type(), path, path, m_run.drawing().pageSize(), m_run.snapshot().output,
                         &reason)
           == render::PdfOpenResult::Opened;
}

void PrintPdfSink::pageDone(qint64 pageIndex)
{
    m_run.reportPrintedPage(pageIndex);
}

void PrintPdfSink::finish()
{
    render::endPDFDocument(m_context);
}

} // namespace vellora::exporting
