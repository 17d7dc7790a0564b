#pragma once

#include "export/ExistingFiles.h"
#include "export/ExportHistory.h"
#include "export/ExportPageDrawing.h"
#include "export/ExportSnapshot.h"
#include "export/FileNaming.h"

#include <QSet>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace vellora::exporting {

class OutputExport;

// One export or print run on the export thread: its page loop, and what the sinks of its
// output type share. It reads the run's snapshot, the controller's ports and stop flag;
// it fills the history row of the file under way itself and hands it to the main thread
// whole, and everything else the main thread must know goes there too, in program order.
class ExportRun
{
public:
    ExportRun(OutputExport &controller, const ExportSnapshot &snapshot);

    // Walks the page range through the sink of the run's output type.
    void run();

    const ExportSnapshot &snapshot() const { return m_snapshot; }
    render::OutputType type() const { return m_type; }
    bool printing() const { return m_type == render::OutputType::Printing; }
    bool stopped() const;
    // The 1-based page under way.
    int pageNumber() const;
    // The run's own file naming: its serial numbers advance with each page file.
    const FileNameComposer &naming() const { return m_naming; }
    ExistingFiles &existingFiles() { return m_existing; }
    ExportPageDrawing &drawing() { return m_drawing; }

    // The pictures of the page's frames in drawing order, each taken once for the page:
    // the status text names each, and one that cannot be drawn whole makes the file's
    // row a warning row. None when the run was stopped while one of them decoded: the
    // page cannot be finished without it, and no warning is recorded for it.
    std::optional<std::vector<render::FramePicture>> takePictures(qint64 pageIndex);
    // Draws the page with pictures taken for it; false, with nothing drawn, when they
    // could not all be had (takePictures).
    bool drawPage(const render::RenderContext &context, qint64 pageIndex);

    // A file row for the file composed as `path`, added to the history at once.
    void startRow(const QString &path, bool listAsExported);
    QVariantMap &fileRow() { return m_fileRow; }
    void setRow(const QVariant &value, const QString &key) { ExportHistory::setRowEntry(m_fileRow, value, key); }
    // Sets the row's code and its message.
    void setRowError(ExportErrorCode code, int pageNumber = 0, const QString &reason = {});
    // Hands the file row as it stands to the history, in place of its earlier state.
    void publishRow();
    // The row of a file closed with `code` (its reason, if any): a failure is recorded, a
    // success gets the file's size and the time it took.
    void completeRow(ExportErrorCode code, int pageNumber, const QString &reason = {});

    void showStatus(const QString &text);
    void advanceSerialNumbers();
    // The export's progress bar shows the page as done.
    void reportProgress(qint64 pageIndex);
    // Printing: the page is drawn into the PDF to print.
    void reportPrintedPage(qint64 pageIndex);

private:
    OutputExport &m_out;
    const ExportSnapshot &m_snapshot;
    const render::OutputType m_type;
    FileNameComposer m_naming;
    ExistingFiles m_existing;
    ExportPageDrawing m_drawing;
    QVariantMap m_fileRow;        // the history row of the file under way
    QSet<QString> m_colourWarned; // pictures whose missing colours the row already tells
    double m_rowStartTime = 0.0;
};

} // namespace vellora::exporting
