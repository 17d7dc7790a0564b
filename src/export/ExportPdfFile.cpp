#include "export/ExportPdfFile.h"

#include "export/ExistingFiles.h"
#include "export/ExportRun.h"
#include "export/PasswordProtection.h"
#include "model/keys/OutputKeys.h"
#include "platform/RenderTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace vellora::exporting {

namespace {

// A free name in the program's working folder for the file drawn before it is
// protected: the unprotected pages never reach the export folder, and the working
// folder, readable by its user alone, is emptied at the next start should the program
// end before the draft is removed. Empty, with the reason, when the folder cannot be had.
QString unprotectedDraftPath(const QString &workingFolder, QString *reason)
{
    const QFileInfo folder(workingFolder);
    if (workingFolder.isEmpty() || (!folder.isDir() && !QDir().mkpath(workingFolder))) {
        *reason = QCoreApplication::translate("ExportPdfFile", "The working folder cannot be made.");
        return {};
    }
    // Private whoever made it: the draft is the document unprotected.
    if (!QFile::setPermissions(workingFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *reason = QCoreApplication::translate("ExportPdfFile", "The working folder cannot be made private.");
        return {};
    }
    QString path;
    do {
        path = QDir(workingFolder)
                   .filePath(QStringLiteral("Unprotected %1.pdf")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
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
    // A file to protect is drawn in the working folder; only its protected copy is
    // written into the export folder.
    const QVariantMap &output = m_run.snapshot().output;
    QString writePath = m_exportPath;
    if (pdfProtectionRequested(output)) {
        writePath = unprotectedDraftPath(m_run.snapshot().workingFolderPath, reason);
        if (writePath.isEmpty())
            return render::PdfOpenResult::CannotCreate;
    }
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
