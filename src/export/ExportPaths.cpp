#include "export/ExportPaths.h"

#include "export/ExportSnapshot.h"
#include "export/FileNaming.h"
#include "export/OutputExport.h"
#include "model/keys/FileNamingKeys.h"

namespace vellora::exporting {

QString nameOrDocumentName(const QString &name, const QString &documentName)
{
    if (!name.trimmed().isEmpty())
        return name;
    const QString print = OutputExport::fileNameForPrint(documentName);
    return print.left(print.size() - 4);
}

QString pageFilePath(const ExportSnapshot &run, const FileNameComposer &naming, int pageNumber,
                     const QString &extension)
{
    namespace arg = model::keys::fileNameArguments;
    const QVariantMap arguments{{arg::documentName, run.documentName},
                                {arg::pageSequence, QString::number(pageNumber)}};
    return exportPathInFolder(run.destFolderPath,
                              nameOrDocumentName(naming.composedFileName(NameForExport, arguments), run.documentName),
                              extension);
}

} // namespace vellora::exporting
