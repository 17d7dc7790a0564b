#include "export/PageSink.h"

#include "export/ExportRun.h"
#include "export/ImagePerPageSink.h"
#include "export/PdfPerPageSink.h"
#include "export/PrintPdfSink.h"
#include "export/SinglePdfSink.h"

namespace vellora::exporting {

void PageSink::pageDone(qint64 pageIndex)
{
    m_run.reportProgress(pageIndex);
}

std::unique_ptr<PageSink> makePageSink(ExportRun &run)
{
    switch (run.type()) {
    case render::OutputType::SinglePdf:
        return std::make_unique<SinglePdfSink>(run);
    case render::OutputType::PdfPerPage:
        return std::make_unique<PdfPerPageSink>(run);
    case render::OutputType::ImagePerPage:
        return std::make_unique<ImagePerPageSink>(run);
    case render::OutputType::Printing:
        return std::make_unique<PrintPdfSink>(run);
    case render::OutputType::Preview:
        break;
    }
    return nullptr;
}

} // namespace vellora::exporting
