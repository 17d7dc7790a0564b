#pragma once

#include <QByteArray>
#include <QList>
#include <QPageRanges>
#include <QPageSize>
#include <QString>
#include <utility>

namespace vellora::platform {

// How a PDF goes to a printer: the settings the print dialog left, in CUPS's terms.
struct CupsJobSettings
{
    enum class Sides { OneSided, LongEdge, ShortEdge };

    QString printer; // the CUPS destination; empty: the default destination
    QString title;   // the job's name in the queue
    int copies = 1;
    bool collate = true;
    QPageRanges pages; // 1-based; empty: all pages
    QPageSize paper;   // invalid: the printer's own paper
    Sides sides = Sides::OneSided;
    bool grayscale = false;
    bool lastPageFirst = false;
};

using CupsOptions = QList<std::pair<QByteArray, QByteArray>>;

// The job options for `settings`: copies, collation, page ranges ("1-3,5"), media
// ("A4", "Letter" or "Custom.WxH" in points), sides, colour mode and page order. No orientation:
// the PDF's pages carry their own size and the print filter turns them to the paper,
// so asking for landscape as well would turn them a second time.
CupsOptions cupsOptionsFor(const CupsJobSettings &settings);

struct CupsPrintResult
{
    int jobId = 0;
    QString error; // the reason when no job was made
    bool ok() const { return jobId > 0; }
};

// Sends the PDF at `pdfPath` whole to the printer (its pages stay vector; CUPS converts
// them for the printer). Blocks while the file is handed to the spooler.
CupsPrintResult cupsPrintFile(const QString &pdfPath, const CupsJobSettings &settings);

} // namespace vellora::platform
