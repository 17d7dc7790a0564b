#pragma once

#include <QString>

namespace vellora::platform {

enum class PdfProtectionStatus {
    Protected,   // the file now needs the password
    Unreadable,  // not a PDF that can be read without a password; left as it was
    WriteFailed, // the protected copy could not be written; the file is left as it was
};

// Rewrites the PDF file at `path` encrypted with AES-256 (security handler revision 6),
// with `password` as both its user password (needed to open it) and its owner password
// (needed to change it). The new file is written to a temporary name beside `path` and
// replaces it only when complete, so on any failure the file is untouched.
// Safe on any thread; each call has its own library objects.
PdfProtectionStatus protectPdfFile(const QString &path, const QString &password,
                                   QString *errorText = nullptr);

} // namespace vellora::platform
