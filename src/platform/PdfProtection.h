#pragma once

#include <QString>

namespace vellora::platform {

enum class PdfProtectionStatus {
    Protected,   // the file now needs the password
    Unreadable,  // not a PDF that can be read without a password; left as it was
    WriteFailed, // the protected copy could not be written; the file is left as it was
};

// Writes the PDF file at `sourcePath` encrypted with AES-256 (security handler
// revision 6) as the file at `destinationPath`, with `password` as both its user
// password (needed to open it) and its owner password (needed to change it). The new
// file is written to a temporary name beside the destination and replaces it only
// when complete, so on any failure the destination is as it was; a link at the
// destination is replaced itself, never written through. The source is only read. The
// two paths may be the same.
// Safe on any thread; each call has its own library objects.
PdfProtectionStatus protectPdfFile(const QString &sourcePath, const QString &destinationPath, const QString &password,
                                   QString *errorText = nullptr);
// The same in place.
inline PdfProtectionStatus protectPdfFile(const QString &path, const QString &password, QString *errorText = nullptr)
{
    return protectPdfFile(path, path, password, errorText);
}

} // namespace vellora::platform
