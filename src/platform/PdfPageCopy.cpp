/*
 * Copies chosen pages from one PDF into a new one with qpdf. The page ranges become a list of
 * indexes, the pages are added to an empty document in that order, and the result is built in
 * memory before anything is written to the destination. Errors from qpdf arrive as exceptions and
 * are turned into a message and false.
 */
#include "platform/PdfPageCopy.h"

#include "platform/SaveFile.h"

#include <QByteArray>
#include <QFile>
#include <QObject>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace vellora::platform {

namespace {

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

QString reasonOf(const std::exception &error)
{
    // The specific qpdf types are tested first, as what() would add file names and positions to
    // the reason.
    if (const auto *system = dynamic_cast<const QPDFSystemError *>(&error))
        return qt_error_string(system->getErrno());
    if (const auto *pdf = dynamic_cast<const QPDFExc *>(&error))
        return QString::fromStdString(pdf->getMessageDetail());
    return QString::fromUtf8(error.what());
}

// The 0-based indexes of the pages to copy, in the order the ranges give them.
std::vector<size_t> chosenPages(const QPageRanges &pages, size_t count)
{
    std::vector<size_t> chosen;
    if (pages.isEmpty()) {
        for (size_t i = 0; i < count; ++i)
            chosen.push_back(i);
        return chosen;
    }
    // Ranges are cut to the document: 3 to 9 in a file of 5 pages gives the indexes 2, 3 and 4.
    for (const QPageRanges::Range &range : pages.toRangeList())
        for (int page = qMax(1, range.from); page <= range.to && size_t(page) <= count; ++page)
            chosen.push_back(size_t(page - 1));
    return chosen;
}

} // namespace

bool writePdfPages(const QString &source, const QPageRanges &pages, const QString &destination, QString *errorText,
                   bool lastPageFirst)
{
    // Declared outside the try block so that both documents are destroyed, and the source closed,
    // before the destination is written.
    QByteArray bytes;
    try {
        QPDF in;
        in.setSuppressWarnings(true);
        in.processFile(QFile::encodeName(source).constData());
        const std::vector<QPDFPageObjectHelper> sourcePages = QPDFPageDocumentHelper(in).getAllPages();
        std::vector<size_t> chosen = chosenPages(pages, sourcePages.size());
        // This reverses the whole list, so ranges 1-2 and 5 come out as 5, 2, 1.
        if (lastPageFirst)
            std::reverse(chosen.begin(), chosen.end());
        if (chosen.empty()) {
            setError(errorText, QObject::tr("None of the chosen pages is in the document."));
            return false;
        }
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        // False appends the page at the end. Stream data may be read from the source only while
        // writing, so `in` has to live until write() is done.
        for (size_t index : chosen)
            outPages.addPage(sourcePages[index], false);
        // Title and creator stay with the pages.
        QPDFObjectHandle info = in.getTrailer().getKey("/Info");
        if (info.isDictionary())
            out.getTrailer().replaceKey("/Info", out.copyForeignObject(info));
        QPDFWriter writer(out);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // The bytes are copied because the buffer ends with this block.
        bytes = QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &error) {
        setError(errorText, reasonOf(error));
        return false;
    }
    return writeFileWhole(destination, bytes, errorText);
}

} // namespace vellora::platform
