#include "export/PasswordProtection.h"

#include "model/keys/OutputKeys.h"
#include "platform/PdfProtection.h"

namespace vellora::exporting {

namespace keys = model::keys::output;

bool pdfProtectionRequested(const QVariantMap &outputSettings)
{
    return outputSettings.value(keys::encrypt).toBool()
           && !outputSettings.value(keys::pdfPassword).toString().isEmpty();
}

PdfFilterResult applyPDFFilterToFile(const QString &path, const QVariantMap &outputSettings, QString *errorText)
{
    return applyPDFFilterToFile(path, path, outputSettings, errorText);
}

PdfFilterResult applyPDFFilterToFile(const QString &sourcePath, const QString &destinationPath,
                                     const QVariantMap &outputSettings, QString *errorText)
{
    if (!pdfProtectionRequested(outputSettings))
        return PdfFilterResult::NotRequested;
    const QString password = outputSettings.value(keys::pdfPassword).toString();
    return platform::protectPdfFile(sourcePath, destinationPath, password, errorText)
                   == platform::PdfProtectionStatus::Protected
               ? PdfFilterResult::Protected
               : PdfFilterResult::Failed;
}

} // namespace vellora::exporting
