#include "export/DocumentPdfSink.h"

#include "export/ExportRun.h"
#include "render/PageContext.h"

namespace vellora::exporting {

PageStart DocumentPdfSink::beginPage(qint64 pageIndex)
{
    // Opening the file begins its first page; a later page is begun only now, so a run
    // stopped after a page leaves no empty page behind.
    if (pageIndex > m_run.snapshot().firstPage)
        render::startPDFPage(m_context);
    return PageStart::Draw;
}

void DocumentPdfSink::drawPage(qint64 pageIndex)
{
    m_run.drawPage(m_context, pageIndex);
}

void DocumentPdfSink::endPage(qint64)
{
    render::endPDFPage(m_context);
}

} // namespace vellora::exporting
