#pragma once

#include "export/DocumentPdfSink.h"

namespace vellora::exporting {

// The temporary PDF of a print run: no history rows, no status texts; each page drawn is
// announced for the print progress.
class PrintPdfSink final : public DocumentPdfSink
{
public:
    using DocumentPdfSink::DocumentPdfSink;

    // A PDF that cannot be opened ends the run silently.
    bool begin() override;
    void pageDone(qint64 pageIndex) override;
    void finish() override;
};

} // namespace vellora::exporting
