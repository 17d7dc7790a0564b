#pragma once

#include "app/PrintProgressSheet.h"

#include <QObject>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSizeF>
#include <memory>

namespace vellora::model {
class ModelRoot;
class UserInteraction;
} // namespace vellora::model
namespace vellora::exporting {
class OutputExport;
}

namespace vellora::app {

class PrintSink;

// File > Print…: every page is drawn into a fresh temporary PDF on the export thread
// behind the "Preparing to Print" sheet; then the print dialog opens with the page's
// size as the paper, and the accepted job goes to the print sink: the PDF itself to
// the printer, or its chosen pages to a file. Cancel ends the render after the page
// under way and nothing is printed. Main thread only; nothing here waits for the render.
class PrintController final : public QObject
{
    Q_OBJECT
public:
    PrintController(QWidget &mainWindow, model::ModelRoot &model, exporting::OutputExport &run,
                    model::UserInteraction &user, PrintSink &sink, QObject *parent = nullptr);
    ~PrintController() override;

    void printDocument();
    // The page size of the document in points, read as single-precision values.
    QSizeF documentPageSizeForPrinting() const;

    // While shown (tests look at them).
    PrintProgressSheet *progressSheet() const { return m_sheet; }
    QPrintDialog *printDialog() const { return m_dialog; }
    QPrinter *printer() const { return m_printer.get(); }

Q_SIGNALS:
    // The print dialog is open, or the print ended without it (cancelled or failed).
    void printDialogShown();
    void printEndedWithoutDialog();
    // A job went to the sink; `sent` false when it refused it.
    void jobSent(bool sent);

private:
    void closeSheet();
    void renderEnded(const QString &pdfPath);
    void printTemporaryPDF(const QString &pdfPath);
    void sendJob(const QString &pdfPath);

    QWidget &m_window;
    model::ModelRoot &m_model;
    exporting::OutputExport &m_run;
    model::UserInteraction &m_user;
    PrintSink &m_sink;
    QSizeF m_pageSize;
    bool m_cancelled = false;
    QPointer<PrintProgressSheet> m_sheet;
    QPointer<QPrintDialog> m_dialog;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace vellora::app
