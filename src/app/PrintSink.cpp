/*
 * Turns the choices a print dialog leaves in a QPrinter into a plain job, and carries that job
 * out. printJobFor decides the destination by filling outputFile or leaving it empty, and send
 * branches on that alone. printPageLayoutFor comes earlier in a print, giving the paper the dialog
 * opens with.
 */
#include "app/PrintSink.h"

#include "platform/PdfPageCopy.h"

#include <QPrinter>

namespace vellora::app {

bool CupsPrintSink::send(const PrintJob &job, QString *error)
{
    // Writing to a file uses just the page ranges and the page order from the settings.
    if (!job.outputFile.isEmpty())
        return platform::writePdfPages(job.pdfPath, job.settings.pages, job.outputFile, error,
                                       job.settings.lastPageFirst);
    const platform::CupsPrintResult result = platform::cupsPrintFile(job.pdfPath, job.settings);
    if (!result.ok() && error)
        *error = result.error;
    return result.ok();
}

QPageLayout printPageLayoutFor(const QSizeF &pageSize)
{
    // The negated test refuses NaN as well as zero and negative sizes.
    if (!(pageSize.width() > 0 && pageSize.height() > 0))
        return {};
    // Paper sizes are named upright; a standard size close by keeps its name.
    const QSizeF upright(qMin(pageSize.width(), pageSize.height()), qMax(pageSize.width(), pageSize.height()));
    // A page of 842 x 595 points becomes 595 x 842 here and matches A4; the landscape flag then
    // turns it back. A square page stays portrait.
    const QPageSize paper(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const bool landscape = pageSize.width() > pageSize.height();
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

PrintJob printJobFor(const QPrinter &printer, const QString &pdfPath, const QString &title)
{
    PrintJob job;
    job.pdfPath = pdfPath;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        job.outputFile = printer.outputFileName();
    platform::CupsJobSettings &settings = job.settings;
    settings.printer = printer.printerName();
    settings.title = title;
    settings.copies = printer.copyCount();
    settings.collate = printer.collateCopies();
    // Without a chosen range the list keeps its initial value.
    if (printer.printRange() == QPrinter::PageRange)
        settings.pages = printer.pageRanges();
    settings.paper = printer.pageLayout().pageSize();
    switch (printer.duplex()) {
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        settings.sides = platform::CupsJobSettings::Sides::LongEdge;
        break;
    case QPrinter::DuplexShortSide:
        settings.sides = platform::CupsJobSettings::Sides::ShortEdge;
        break;
    case QPrinter::DuplexNone:
        break;
    }
    settings.grayscale = printer.colorMode() == QPrinter::GrayScale;
    settings.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    return job;
}

} // namespace vellora::app
