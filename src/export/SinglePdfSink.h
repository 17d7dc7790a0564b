#pragma once

#include "export/DocumentPdfSink.h"
#include "export/ExportPdfFile.h"

namespace vellora::exporting {

// One PDF file for every page of the run, with one history row.
class SinglePdfSink final : public DocumentPdfSink
{
public:
    explicit SinglePdfSink(ExportRun &run) : DocumentPdfSink(run), m_file(run) {}

    // A file that cannot be opened ends the run: its row tells why (Skip wrote its own
    // code; Stop records nothing more).
    bool begin() override;
    // Closes the file with the pages finished; a run stopped before any page was
    // finished writes no file, and its row says so.
    void finish() override;

private:
    ExportPdfFile m_file;
};

} // namespace vellora::exporting
