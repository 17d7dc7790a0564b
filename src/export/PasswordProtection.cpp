#include "export/PasswordProtection.h"

#include "model/keys/OutputKeys.h"
#include "platform/PdfProtection.h"

namespace vellora::exporting {

namespace keys = model::keys::output;

PdfFilterResult applyPDFFilterToFile(const QString &path, const QVariantMap &outputSettings,
                                     QString *errorText)
{
    const QString password = outputSettings.value(keys::pdfPassword).toString();
    if (!outputSettings.value(keys::encrypt).toBool() || password.isEmpty())
        return PdfFilterResult::NotRequested;
    return platform::protectPdfFile(path, password, errorText) == platform::PdfProtectionStatus::Protected
        ? PdfFilterResult::Protected
        : PdfFilterResult::Failed;
}

} // namespace vellora::exporting
