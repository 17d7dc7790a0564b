#pragma once

#include "export/ExportHistory.h"
#include "render/PageContext.h"

#include <QSizeF>
#include <QString>

namespace vellora::exporting {

class ExportRun;

// Opens `context` on a PDF file drawn at `writePath`, titled after `titlePath`, with its
// first page begun; Author and Keywords from `output` where the render's type carries
// them. A file that cannot be made leaves nothing behind.
render::PdfOpenResult openPdfRender(render::RenderContext &context, render::OutputType type, const QString &writePath,
                                    const QString &titlePath, const QSizeF &pageSize, const QVariantMap &output,
                                    QString *reason);

// An exported PDF file: opened where the run's existing-file decision puts it, drawn
// in the working folder while it waits for protection, and closed with its history row.
class ExportPdfFile
{
public:
    explicit ExportPdfFile(ExportRun &run) : m_run(run) {}

    // Opens `context` for the file composed as `path`: Opened, CannotCreate (with the
    // reason), Stopped or Skipped by the existing-file question.
    render::PdfOpenResult open(render::RenderContext &context, const QString &path, QString *reason);
    // Closes the file, protects it when asked and completes its row; `failureCode` is
    // the row's code when the file cannot be written.
    void finish(render::RenderContext &context, ExportErrorCode failureCode);

private:
    ExportRun &m_run;
    QString m_exportPath; // where the file goes; a file to protect is drawn in the working folder
};

} // namespace vellora::exporting
