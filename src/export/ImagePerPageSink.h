#pragma once

#include "export/PageSink.h"
#include "render/PageImage.h"

#include <QString>

namespace vellora::exporting {

// One image file per page under its composed name, each with its history row, drawn a
// band at a time as it is written; the serial numbers advance with each page, written
// or not.
class ImagePerPageSink final : public PageSink
{
public:
    using PageSink::PageSink;

    PageStart beginPage(qint64 pageIndex) override;
    // Asks where the file goes, then draws and writes it; false when a stop cut the
    // page short (its pictures or its bands), leaving no file.
    bool drawPage(qint64 pageIndex) override;
    // The row of the page cut short says the run was stopped.
    void dropPage(qint64 pageIndex) override;
    void endPage(qint64 pageIndex) override;

private:
    render::PageImageResult writeImage(qint64 pageIndex);
    // The row by the page image's result: skipped or stopped rows already tell.
    void completeRow();

    QString m_path; // as composed for the page under way
    render::PageImageResult m_result = render::PageImageResult::Written;
    QString m_reason;
    bool m_interrupted = false; // the page under way was cut short by a stop
};

} // namespace vellora::exporting
