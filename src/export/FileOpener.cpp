/*
 * Finds the files of a finished run in the history rows, hands them to a FileOpener and words the
 * alert for those that did not open. openExportedFilesAfterRun puts the stop and preference checks
 * in front of openAllExportedFiles, which passes the result of exportedFilesToOpen to openFiles.
 * Failures come back through the `done` callback, and alertFilesNotOpened turns such a list into
 * one message. Nothing here keeps state between calls.
 */
#include "export/FileOpener.h"

#include "export/ExportHistory.h"
#include "model/Preferences.h"
#include "model/UserInteraction.h"
#include "model/keys/OutputLogKeys.h"
#include "model/keys/PreferencesKeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVariantMap>

namespace vellora::exporting {

namespace row = model::keys::outputLog;

namespace {

class Texts
{
    Q_DECLARE_TR_FUNCTIONS(FileOpener)
};

} // namespace

void FileOpener::openFiles(const QStringList &paths, const OpenFilesDone &done)
{
    QStringList notOpened;
    for (const QString &path : paths) {
        if (!openFile(path))
            notOpened.append(path);
    }
    // Called even when the list is empty, so the caller also learns that every file was handed
    // over.
    if (done)
        done(notOpened);
}

QStringList exportedFilesToOpen(const QVariantList &outputLog)
{
    QStringList paths;
    // The signed index lets the loop end at -1, and an empty log starts there.
    for (qsizetype i = outputLog.size() - 1; i >= 0; --i) {
        const QVariantMap entry = outputLog.at(i).toMap();
        const int type = entry.value(row::type, -1).toInt();
        // A conclusion row already added for this run would end the walk at its first step and
        // leave no paths.
        if (type == RowConclusion || type == RowStart)
            break;
        if (type != RowFile && type != RowFileWithWarnings)
            continue;
        if (entry.value(row::customErrorCode).toInt() != ExportOk)
            continue;
        const QString path = entry.value(row::exportFilePath).toString();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

int openAllExportedFiles(FileOpener &opener, const QVariantList &outputLog, const FileOpener::OpenFilesDone &done)
{
    const QStringList paths = exportedFilesToOpen(outputLog);
    opener.openFiles(paths, done);
    // Counts the files handed over, including those that later fail to open.
    return int(paths.size());
}

int openExportedFilesAfterRun(FileOpener &opener, const QVariantList &outputLog, bool exportStopped,
                              const model::Preferences &preferences)
{
    if (exportStopped || !preferences.boolValue(model::keys::preferences::autoSwitchWhenFinished))
        return 0;
    return openAllExportedFiles(opener, outputLog);
}

void alertFilesNotOpened(model::UserInteraction &user, const QStringList &paths)
{
    constexpr int named = 3;
    QStringList names;
    for (qsizetype i = 0; i < paths.size() && names.size() < named; ++i)
        names << Texts::tr("\u201c%1\u201d").arg(QFileInfo(paths[i]).fileName());
    QString list = names.join(Texts::tr(", "));
    // Five paths give three quoted names followed by "and 2 more"; three or fewer are all named.
    if (paths.size() > named)
        list = Texts::tr("%1 and %2 more").arg(list).arg(paths.size() - named);
    const QString message = paths.size() == 1 ? Texts::tr("The exported file could not be opened.")
                                              : Texts::tr("The exported files could not be opened.");
    const QString informative = Texts::tr("The desktop found no application to open %1, or the application failed. The "
                                          "exported files stay in the export folder.")
                                    .arg(list);
    user.showModalAlert(message, informative, Texts::tr("OK"), QString(), model::AlertStyle::Warning);
}

} // namespace vellora::exporting
