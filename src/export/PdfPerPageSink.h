#pragma once

#include "export/ExportPdfFile.h"
#include "export/PageSink.h"
#include "render/RenderContext.h"

namespace vellora::exporting {

// One PDF file per page under its composed name, each with its history row; the serial
// numbers advance with each page, written or not, so no two pages compose one name.
class PdfPerPageSink final : public PageSink
{
public:
    explicit PdfPerPageSink(ExportRun &run) : PageSink(run), m_file(run) {}

    // A page whose file cannot be opened (or is skipped) is left out, its name with it;
    // a stop while it opens ends the run.
    PageStart beginPage(qint64 pageIndex) override;
    bool drawPage(qint64 pageIndex) override;
    // The page's file is not written, and its row says the run was stopped.
    void dropPage(qint64 pageIndex) override;
    void endPage(qint64 pageIndex) override;

private:
    render::RenderContext m_context;
    ExportPdfFile m_file;
};

} // namespace vellora::exporting
