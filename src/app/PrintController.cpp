/*
 * Printing passes through callbacks in two stages: the export run draws the pages into a PDF
 * behind the progress sheet, then the print dialog opens for that PDF and an accepted dialog sends
 * a job to the sink. The page size and the cancelled flag are set before the render starts and
 * read after it ends, so they serve one print at a time. The sheet and the dialog delete
 * themselves on closing, which clears their QPointers.
 */
#include "app/PrintController.h"

#include "app/PrintProgressSheet.h"
#include "app/PrintSink.h"
#include "export/OutputExport.h"
#include "model/AppDocuments.h"
#include "model/ModelRoot.h"
#include "model/UserInteraction.h"
#include "model/keys/DocumentKeys.h"
#include "platform/PdfPicture.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace vellora::app {

PrintController::PrintController(QWidget &mainWindow, model::ModelRoot &model, exporting::OutputExport &run,
                                 model::UserInteraction &user, PrintSink &sink, QObject *parent)
    : QObject(parent), m_window(mainWindow), m_model(model), m_run(run), m_user(user), m_sink(sink)
{
    // The page under way is still finished after Cancel, so a report may arrive when the sheet is
    // already gone.
    connect(&m_run, &exporting::OutputExport::printPageDrawn, this, [this](int page, int count) {
        if (m_sheet)
            m_sheet->updatePrintProgressForPage(page, count);
    });
}

PrintController::~PrintController()
{
    // The dialog holds a pointer to m_printer, so it has to go before that member is destroyed.
    delete m_dialog;
    delete m_sheet;
}

QSizeF PrintController::documentPageSizeForPrinting() const
{
    // A missing key reads as 0; printPageLayoutFor then gives an invalid layout and the printer
    // keeps its own.
    const QVariantMap &document = m_model.globals().getDocumentValue();
    return {document.value(model::keys::document::width).toFloat(),
            document.value(model::keys::document::height).toFloat()};
}

void PrintController::printDocument()
{
    // m_dialog covers the time after the render, when the run may be idle but the dialog still
    // uses the shared printer.
    if (m_run.isOutputInProgress() || m_dialog) {
        m_user.beep();
        return;
    }
    m_cancelled = false;
    m_pageSize = documentPageSizeForPrinting();
    m_sheet = new PrintProgressSheet(int(m_model.output().pageCount()), &m_window);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &QDialog::rejected, this, [this] {
        m_cancelled = true;
        m_run.cancelPrintPDFCreation();
    });
    m_sheet->open();
    // The run calls back at once when it runs on this thread (tests): the sheet is up by then.
    if (!m_run.printDocument([this](const QString &pdfPath) { renderEnded(pdfPath); })) {
        closeSheet();
        m_user.beep();
        Q_EMIT printEndedWithoutDialog();
    }
}

void PrintController::closeSheet()
{
    if (!m_sheet)
        return;
    // Closing a visible QDialog rejects it, so without disconnecting first a finished render would
    // count as cancelled and no print dialog would follow.
    m_sheet->disconnect(this);
    m_sheet->close();
    m_sheet = nullptr;
}

void PrintController::renderEnded(const QString &pdfPath)
{
    closeSheet();
    if (m_cancelled) {
        Q_EMIT printEndedWithoutDialog();
        return;
    }
    printTemporaryPDF(pdfPath);
}

void PrintController::printTemporaryPDF(const QString &pdfPath)
{
    // An empty path or a null picture counts as 0 pages and leaves by the same exit as an empty
    // PDF.
    const std::unique_ptr<platform::PdfPicture> pdf = pdfPath.isEmpty() ? nullptr : platform::PdfPicture::open(pdfPath);
    const int pageCount = pdf ? pdf->pageCount() : 0;
    if (pageCount <= 0) {
        m_user.beep();
        Q_EMIT printEndedWithoutDialog();
        return;
    }
    // One printer for the program's run: the dialog offers the last choices again.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(QFileInfo(pdfPath).completeBaseName());
    const QPageLayout layout = printPageLayoutFor(m_pageSize);
    if (layout.isValid())
        m_printer->setPageLayout(layout);
    // The printer outlives each print, so a range chosen for the last document is reset to the
    // whole of this one.
    m_printer->setFromTo(1, pageCount);
    m_printer->setPrintRange(QPrinter::AllPages);

    m_dialog = new QPrintDialog(m_printer.get(), &m_window);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setMinMax(1, pageCount);
    m_dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                         | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    connect(m_dialog, &QDialog::accepted, this, [this, pdfPath] { sendJob(pdfPath); });
    m_dialog->open();
    Q_EMIT printDialogShown();
}

void PrintController::sendJob(const QString &pdfPath)
{
    QString error;
    const bool sent = m_sink.send(printJobFor(*m_printer, pdfPath, m_printer->docName()), &error);
    if (!sent)
        m_user.showModalAlert(tr("The document could not be printed."), error, tr("OK"), {},
                              model::AlertStyle::Critical);
    Q_EMIT jobSent(sent);
}

} // namespace vellora::app
