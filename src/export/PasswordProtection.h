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

// Whether the Output settings ask for protection: `encrypt` set and a non-empty
// `pdfPassword`.
bool pdfProtectionRequested(const QVariantMap &outputSettings);

// Protects the PDF file at `path` in place when pdfProtectionRequested; otherwise the
// file is not touched. The file is replaced only by a complete protected copy.
//
// Reads only the settings it is given (the run's snapshot of the "Output" area), so
// it may run on the export thread. Never for image files or the PDF to print.
PdfFilterResult applyPDFFilterToFile(const QString &path, const QVariantMap &outputSettings,
                                     QString *errorText = nullptr);

// The same from a finished, unprotected file to the export file: the protected copy
// appears at `destinationPath` only when complete (an earlier file there stays until
// then, and stays on failure); the source is left for the caller to remove. Without
// protection requested nothing is written.
PdfFilterResult applyPDFFilterToFile(const QString &sourcePath, const QString &destinationPath,
                                     const QVariantMap &outputSettings, QString *errorText = nullptr);

} // namespace vellora::exporting
