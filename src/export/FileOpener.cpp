#include "export/FileOpener.h"

#include "model/Preferences.h"
#include "model/keys/PreferencesKeys.h"

#include <QFileInfo>
#include <QVariantMap>

namespace vellora::exporting {

namespace {

// Keys and row kinds of the export history's rows.
const QString typeKey = QStringLiteral("type");
const QString exportFilePathKey = QStringLiteral("exportFilePath");
const QString customErrorCodeKey = QStringLiteral("customErrorCode");
enum : int { RowFile = 0, RowFileWithWarnings = 1, RowConclusion = 2, RowStart = 4 };

} // namespace

int openAllExportedFiles(const QVariantList &outputLog)
{
    FileOpener *opener = FileOpener::instancePointer();
    if (!opener)
        return 0;
    int opened = 0;
    for (qsizetype i = outputLog.size() - 1; i >= 0; --i) {
        const QVariantMap row = outputLog.at(i).toMap();
        const int type = row.value(typeKey, -1).toInt();
        if (type == RowConclusion || type == RowStart)
            break;
        if ((type != RowFile && type != RowFileWithWarnings) || row.value(customErrorCodeKey).toInt() != 0)
            continue;
        const QString path = row.value(exportFilePathKey).toString();
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        if (opener->openFile(path))
            ++opened;
    }
    return opened;
}

int openExportedFilesAfterRun(const QVariantList &outputLog, bool exportStopped,
                              const model::Preferences &preferences)
{
    if (exportStopped || !preferences.boolValue(model::keys::preferences::autoSwitchWhenFinished))
        return 0;
    return openAllExportedFiles(outputLog);
}

} // namespace vellora::exporting
