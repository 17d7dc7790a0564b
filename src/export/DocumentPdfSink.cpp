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

bool DocumentPdfSink::drawPage(qint64 pageIndex)
{
    return m_run.drawPage(m_context, pageIndex);
}

void DocumentPdfSink::dropPage(qint64 pageIndex)
{
    // Nothing was drawn on it: the pages before it are the whole file.
    if (pageIndex > m_run.snapshot().firstPage)
        render::discardPDFPage(m_context);
    else
        m_context.target.reset(); // no page was finished: the file is not written
}

void DocumentPdfSink::endPage(qint64)
{
    render::endPDFPage(m_context);
}

} // namespace vellora::exporting
