/*
 * Reads a PDF with qpdf and writes it back encrypted through a pipeline that ends in a
 * ReplacingFile. Failures while reading give Unreadable, and those from opening the destination
 * onwards give WriteFailed. The destination changes only at commit(), the last step, after the
 * writer and the pipeline have both succeeded.
 */
#include "platform/PdfProtection.h"

#include "platform/ReplacingFile.h"
#include "platform/SaveFile.h"

#include <QFile>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace vellora::platform {

namespace {

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

// The library's reason without the file names it puts in front (the source may be a
// temporary file the user never sees).
QString reasonOf(const std::exception &error)
{
    if (const auto *system = dynamic_cast<const QPDFSystemError *>(&error))
        return qt_error_string(system->getErrno());
    if (const auto *pdf = dynamic_cast<const QPDFExc *>(&error))
        return QString::fromStdString(pdf->getMessageDetail());
    return QString::fromUtf8(error.what());
}

// The writer's output, streamed into a save file so that the result appears whole.
class SaveFilePipeline final : public Pipeline
{
public:
    // The null next pipeline makes this the end of qpdf's chain.
    explicit SaveFilePipeline(ReplacingFile &file) : Pipeline("save file", nullptr), m_writer(file) {}

    void write(unsigned char const *data, size_t length) override
    {
        // Nothing is thrown for a failed write; protectPdfFile() asks ok() once the writer is
        // done.
        m_writer.write(reinterpret_cast<const char *>(data), qint64(length));
    }
    void finish() override { m_writer.flush(); }
    bool ok() const { return m_writer.ok(); }

private:
    BlockWriter m_writer;
};

} // namespace

PdfProtectionStatus protectPdfFile(const QString &sourcePath, const QString &destinationPath, const QString &password,
                                   QString *errorText)
{
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        // Without a password given, a file that needs one to open throws here, while one that has
        // only an owner password opens.
        pdf.processFile(QFile::encodeName(sourcePath).constData());
    } catch (const std::exception &error) {
        setError(errorText, reasonOf(error));
        return PdfProtectionStatus::Unreadable;
    }

    // Opened only after the source was read, so an unreadable source never touches the
    // destination.
    ReplacingFile file(destinationPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(errorText, file.errorString());
        return PdfProtectionStatus::WriteFailed;
    }
    SaveFilePipeline output(file);
    try {
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&output);
        // The string is named so that it outlives the two pointers taken from it; toStdString()
        // gives UTF-8.
        const std::string secret = password.toStdString();
        // Every permission is granted, printing is unrestricted and the metadata is encrypted too.
        writer.setR6EncryptionParameters(secret.c_str(), secret.c_str(), true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
        // The writer still reads streams from the source here, which works for equal paths because
        // the output has not replaced it yet.
        writer.write();
    } catch (const std::exception &error) {
        file.cancelWriting();
        setError(errorText, reasonOf(error));
        return PdfProtectionStatus::WriteFailed;
    }
    // The order matters: after a failed write, commit() is not called.
    if (!output.ok() || !file.commit()) {
        setError(errorText, file.errorString().isEmpty() ? QStringLiteral("The protected file could not be written.")
                                                         : file.errorString());
        return PdfProtectionStatus::WriteFailed;
    }
    return PdfProtectionStatus::Protected;
}

} // namespace vellora::platform
