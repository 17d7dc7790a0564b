#include "export/ExportPdfFile.h"

#include "export/ExistingFiles.h"
#include "export/ExportRun.h"
#include "export/PasswordProtection.h"
#include "model/keys/OutputKeys.h"
#include "platform/RenderTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace vellora::exporting {

namespace {

// A name in the export file's folder, free and hidden, for the file drawn before it
// is protected; short, so it fits wherever the export name fits.
QString unprotectedPathBeside(const QString &exportPath)
{
    const QDir folder = QFileInfo(exportPath).dir();
    QString path;
    do {
        path = folder.filePath(
            QStringLiteral(".%1.unprotected").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    } while (somethingExistsAt(path));
    return path;
}

} // namespace

render::PdfOpenResult openPdfRender(render::RenderContext &context, render::OutputType type, const QString &writePath,
                                    const QString &titlePath, const QSizeF &pageSize, const QVariantMap &output,
                                    QString *reason)
{
    context.target.reset();
    context.outputType = type;
    platform::PdfMetadata metadata = platform::PdfMetadata::forPath(titlePath);
    if (render::writesAuthorAndKeywords(type)) {
        metadata.author = output.value(model::keys::output::pdfAuthor).toString();
        metadata.keywords = output.value(model::keys::output::pdfKeywords).toString();
    }
    context.target = platform::RenderTarget::createPdfFile(writePath, pageSize, metadata, reason);
    if (!context.target || !context.target->beginPage(pageSize)) {
        context.target.reset(); // leaves no file behind
        return render::PdfOpenResult::CannotCreate;
    }
    return render::PdfOpenResult::Opened;
}

render::PdfOpenResult ExportPdfFile::open(render::RenderContext &context, const QString &path, QString *reason)
{
    context.target.reset();
    // The run's own paths count as taken too, so no page writes over another.
    m_exportPath = m_run.existingFiles().exportFilePath(path, m_run.fileRow(), reason);
    if (m_exportPath.isEmpty()) {
        if (m_run.stopped())
            return render::PdfOpenResult::Stopped;
        return reason->isEmpty() ? render::PdfOpenResult::Skipped : render::PdfOpenResult::CannotCreate;
    }
    // A file to protect never shows unprotected under its export name: it is drawn under
    // a hidden name and only its protected copy is moved into place.
    const QVariantMap &output = m_run.snapshot().output;
    const QString writePath = pdfProtectionRequested(output) ? unprotectedPathBeside(m_exportPath) : m_exportPath;
    return openPdfRender(context, m_run.type(), writePath, m_exportPath, m_run.drawing().pageSize(), output, reason);
}

void ExportPdfFile::finish(render::RenderContext &context, ExportErrorCode failureCode)
{
    QString reason;
    const QString written = context.target ? context.target->filePath() : QString();
    ExportErrorCode code = ExportOk;
    if (!render::endPDFDocument(context, &reason)) {
        code = failureCode;
    } else if (written != m_exportPath) {
        // Protected into place, or not at all: an earlier file there stays on failure.
        if (applyPDFFilterToFile(written, m_exportPath, m_run.snapshot().output, &reason) != PdfFilterResult::Protected)
            code = PdfNotProtected;
        QFile::remove(written);
    }
    context.target.reset();
    m_run.completeRow(code, m_run.pageNumber(), reason);
}

} // namespace vellora::exporting
