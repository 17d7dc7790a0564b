/*
 * Turns print settings into CUPS name and value pairs and submits a PDF with them as one job.
 * cupsPrintFile first settles on a destination, then has cupsOptionsFor build the list, copies it
 * into the C array that CUPS takes, submits the file and frees the array. A failure comes back as
 * text in the result with a job id of 0.
 */
#include "platform/CupsPrint.h"

#include <QFile>
#include <QObject>
#include <QSizeF>

#include <cups/cups.h>

namespace vellora::platform {

namespace {

QByteArray sidesValue(CupsJobSettings::Sides sides)
{
    switch (sides) {
    case CupsJobSettings::Sides::LongEdge:
        return QByteArrayLiteral("two-sided-long-edge");
    case CupsJobSettings::Sides::ShortEdge:
        return QByteArrayLiteral("two-sided-short-edge");
    case CupsJobSettings::Sides::OneSided:
        break;
    }
    return QByteArrayLiteral("one-sided");
}

QByteArray rangesValue(const QPageRanges &pages)
{
    QByteArray text;
    for (const QPageRanges::Range &range : pages.toRangeList()) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(range.from);
        // A range of one page is written as a bare number: 2 to 4 and 7 to 7 give "2-4,7".
        if (range.to != range.from)
            text += '-' + QByteArray::number(range.to);
    }
    return text;
}

QByteArray mediaValue(const QPageSize &paper)
{
    if (paper.id() != QPageSize::Custom)
        return paper.key().toUtf8();
    // CUPS reads a custom size in points, width first, portrait.
    const QSizeF points = paper.size(QPageSize::Point);
    // The shorter side goes first whichever way round the size was given: 300 by 200 points
    // becomes "Custom.200x300".
    const double narrow = qMin(points.width(), points.height());
    const double wide = qMax(points.width(), points.height());
    return "Custom." + QByteArray::number(narrow, 'g', 6) + 'x' + QByteArray::number(wide, 'g', 6);
}

// The destination to print to: the one named, or the default one; empty when none.
QByteArray destinationName(const QString &printer)
{
    if (!printer.isEmpty())
        return printer.toUtf8();
    // A null name asks CUPS for the default destination.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    // Copied before cupsFreeDests releases the string that dest->name points to.
    QByteArray name(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

} // namespace

CupsOptions cupsOptionsFor(const CupsJobSettings &settings)
{
    CupsOptions options;
    // A count of zero or less is sent as one copy.
    options.append({QByteArrayLiteral("copies"), QByteArray::number(qMax(1, settings.copies))});
    if (settings.copies > 1)
        options.append({QByteArrayLiteral("multiple-document-handling"),
                        settings.collate ? QByteArrayLiteral("separate-documents-collated-copies")
                                         : QByteArrayLiteral("separate-documents-uncollated-copies")});
    if (!settings.pages.isEmpty())
        options.append({QByteArrayLiteral("page-ranges"), rangesValue(settings.pages)});
    if (settings.paper.isValid())
        options.append({QByteArrayLiteral("media"), mediaValue(settings.paper)});
    options.append({QByteArrayLiteral("sides"), sidesValue(settings.sides)});
    if (settings.grayscale)
        options.append({QByteArrayLiteral("print-color-mode"), QByteArrayLiteral("monochrome")});
    if (settings.lastPageFirst)
        options.append({QByteArrayLiteral("outputorder"), QByteArrayLiteral("reverse")});
    return options;
}

CupsPrintResult cupsPrintFile(const QString &pdfPath, const CupsJobSettings &settings)
{
    CupsPrintResult result;
    const QByteArray printer = destinationName(settings.printer);
    if (printer.isEmpty()) {
        result.error = QObject::tr("No printer is set up.");
        return result;
    }
    int count = 0;
    cups_option_t *options = nullptr;
    // cupsAddOption may move the array and returns its new length, so both `options` and `count`
    // must be carried from call to call. CUPS copies the strings, so the temporary list may go
    // when the loop ends.
    for (const auto &[name, value] : cupsOptionsFor(settings))
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    const QByteArray title = settings.title.toUtf8();
    result.jobId =
        cupsPrintFile(printer.constData(), QFile::encodeName(pdfPath).constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    // CUPS keeps just its latest error, so the text is fetched here, before another request can
    // replace it.
    if (result.jobId <= 0) {
        result.jobId = 0;
        result.error = QString::fromUtf8(cupsLastErrorString());
    }
    return result;
}

} // namespace vellora::platform
