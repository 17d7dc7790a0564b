#pragma once

#include "export/PageSink.h"
#include "render/RenderContext.h"

namespace vellora::exporting {

// The pages of a run drawn into one open PDF, one after another; the file is opened by
// begin() and closed by finish() of the sink that makes it.
class DocumentPdfSink : public PageSink
{
public:
    using PageSink::PageSink;

    PageStart beginPage(qint64 pageIndex) override;
    bool drawPage(qint64 pageIndex) override;
    // The pages finished before stay; when there are none, the file is abandoned (no
    // target is left for finish()).
    void dropPage(qint64 pageIndex) override;
    void endPage(qint64 pageIndex) override;

protected:
    render::RenderContext m_context;
};

} // namespace vellora::exporting
