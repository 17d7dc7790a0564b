#pragma once

#include <QString>
#include <QVariantMap>

namespace vellora::exporting {

// What protecting an exported PDF file came to.
enum class PdfFilterResult {
    NotRequested, // `encrypt` is off or the password is empty: the file is as drawn
    Protected,    // the file opens and changes only with the password
    Failed,       // protection was asked for and could not be applied: the file opens
                  // without the password, so its row takes the code PdfNotProtected
};

// Protects the PDF file at `path` in place when the Output settings have `encrypt`
// set and a non-empty `pdfPassword`: AES-256, with the password as user and owner
// password. Otherwise the file is not touched. The file is replaced only by a
// complete protected copy.
//
// Reads only the settings it is given (the run's snapshot of the "Output" area), so
// it may run on the export thread. Call it once per PDF file that was written without
// error, before the file's size is recorded; never for image files or the PDF to print.
PdfFilterResult applyPDFFilterToFile(const QString &path, const QVariantMap &outputSettings,
                                     QString *errorText = nullptr);

} // namespace vellora::exporting
