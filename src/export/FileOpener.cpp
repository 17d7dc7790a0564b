#include "export/FileOpener.h"

#include "export/ExportHistory.h"
#include "model/Preferences.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QFileInfo>
#include <QVariantMap>

namespace vellora::exporting {

namespace row = model::keys::outputLog;

int openAllExportedFiles(FileOpener &opener, const QVariantList &outputLog, QStringList *notOpened)
{
    int opened = 0;
    for (qsizetype i = outputLog.size() - 1; i >= 0; --i) {
        const QVariantMap entry = outputLog.at(i).toMap();
        const int type = entry.value(row::type, -1).toInt();
        if (type == RowConclusion || type == RowStart)
            break;
        if (type != RowFile && type != RowFileWithWarnings)
            continue;
        if (entry.value(row::customErrorCode).toInt() != ExportOk)
            continue;
        const QString path = entry.value(row::exportFilePath).toString();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        if (opener.openFile(path))
            ++opened;
        else if (notOpened)
            notOpened->append(path);
    }
    return opened;
}

int openExportedFilesAfterRun(FileOpener &opener, const QVariantList &outputLog, bool exportStopped,
                              const model::Preferences &preferences)
{
    if (exportStopped || !preferences.boolValue(model::keys::preferences::autoSwitchWhenFinished))
        return 0;
    return openAllExportedFiles(opener, outputLog);
}

} // namespace vellora::exporting
