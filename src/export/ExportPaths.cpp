/*
 * Makes the names and paths of exported files. A page's path is built in steps: the composed name,
 * the document's name where that is blank, the safe name with its extension, then the run's
 * folder. The blank check comes before the name is made safe and given its extension, because a
 * name with an extension would no longer look empty.
 */
#include "export/ExportPaths.h"

#include "export/ExportSnapshot.h"
#include "export/FileNaming.h"
#include "export/OutputExport.h"
#include "model/keys/FileNamingKeys.h"
#include "render/PageImage.h"

#include <QDir>

namespace vellora::exporting {

QString nameOrDocumentName(const QString &name, const QString &documentName)
{
    // A name of spaces alone counts as empty; any other name is returned with its spaces
    // untouched.
    if (!name.trimmed().isEmpty())
        return name;
    const QString print = OutputExport::fileNameForPrint(documentName);
    // Cuts the last four characters, the length of ".pdf", because the caller adds its own
    // extension.
    return print.left(print.size() - 4);
}

QString exportFileExtension(model::OutputType outputType, model::ImagesFormat imagesFormat)
{
    switch (outputType) {
    case model::OutputType::SinglePdf:
    case model::OutputType::PdfPerPage:
        return QStringLiteral("pdf");
    case model::OutputType::ImagePerPage:
        // Drops the leading dot: ".jpg" becomes "jpg".
        return render::imageFileExtension(imagesFormat).mid(1);
    default:
        return {};
    }
}

QString exportFileName(const QString &name, const QString &documentName, const QString &extension)
{
    return safeFileName(nameOrDocumentName(name, documentName), extension);
}

QString pageFileName(const FileNameComposer &naming, const QString &documentName, int pageNumber,
                     const QString &extension)
{
    namespace arg = model::keys::fileNameArguments;
    // The naming is only read here, so advancing the serial numbers between pages is left to the
    // caller.
    const QVariantMap arguments{{arg::documentName, documentName}, {arg::pageSequence, QString::number(pageNumber)}};
    return exportFileName(naming.composedFileName(NameForExport, arguments), documentName, extension);
}

QString pageFilePath(const ExportSnapshot &run, const FileNameComposer &naming, int pageNumber,
                     const QString &extension)
{
    return QDir(run.destFolderPath).filePath(pageFileName(naming, run.documentName, pageNumber, extension));
}

} // namespace vellora::exporting
