#pragma once

#include "platform/CupsPrint.h"

#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPrinter;

namespace vellora::app {

// One finished print: the rendered PDF and where it goes.
struct PrintJob
{
    QString pdfPath;
    // Not empty: Print to File writes the chosen pages here instead of printing.
    QString outputFile;
    platform::CupsJobSettings settings;
};

// Where a print job is sent once the print dialog was accepted; the program's sink
// hands the PDF to CUPS or writes it to a file, tests hand a fake. Main thread only.
class PrintSink
{
public:
    virtual ~PrintSink() = default;
    // False with the reason when the job could not be sent or written.
    virtual bool send(const PrintJob &job, QString *error) = 0;
};

// The PDF whole to the CUPS destination (vectors kept), or the chosen pages of it to
// the file, written whole.
class CupsPrintSink final : public PrintSink
{
public:
    bool send(const PrintJob &job, QString *error) override;
};

// The paper for a page of `pageSize` points: that size, without margins (the pages
// carry their own), landscape when wider than high. Invalid for an empty size.
QPageLayout printPageLayoutFor(const QSizeF &pageSize);

// The job the print dialog's printer describes for the PDF at `pdfPath`.
PrintJob printJobFor(const QPrinter &printer, const QString &pdfPath, const QString &title);

} // namespace vellora::app
