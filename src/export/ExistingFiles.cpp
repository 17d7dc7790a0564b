#include "export/ExistingFiles.h"

#include "export/ExistingFileQuestion.h"
#include "export/ExportHistory.h"
#include "model/keys/OutputLogKeys.h"
#include "platform/ThreadHandOff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>

namespace vellora::exporting {

namespace row = model::keys::outputLog;

QString ExistingFileQuestion::duplicateFileMessage(const QString &fileName)
{
    return QCoreApplication::translate("ExistingFileQuestion",
                                       "The file \"%1\" already exists in the destination folder.")
        .arg(fileName);
}

PathPresence presenceAt(const QString &path)
{
    if (path.isEmpty())
        return {};
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        // Only "no such entry" means free: a name too long, a file where a folder should
        // be or a folder that cannot be searched keep the file from being written.
        if (errno == ENOENT)
            return {};
        return {PathPresence::Unreachable, qt_error_string(errno)};
    }
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))
        return {PathPresence::File, {}};
    if (S_ISDIR(status.st_mode))
        return {PathPresence::NotAFile, qt_error_string(EISDIR)};
    return {PathPresence::NotAFile,
            QCoreApplication::translate("ExistingFiles", "Not a regular file (a FIFO, socket or device).")};
}

bool somethingExistsAt(const QString &path)
{
    return presenceAt(path).kind != PathPresence::Absent;
}

int askWhatToDoWithDuplicateFileAlert(const QString &fileName, std::atomic<bool> &stopped)
{
    DuplicateFileChoice choice = DuplicateFileChoice::Skip;
    auto ask = [&choice, &fileName] {
        if (ExistingFileQuestion *question = ExistingFileQuestion::instancePointer())
            choice = question->askWhatToDoWithDuplicateFile(fileName);
    };
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        ask();
    else
        platform::runOnThreadAndWait(application, ask);

    switch (choice) {
    case DuplicateFileChoice::Replace: return DuplicateReplace;
    case DuplicateFileChoice::AddDigit: return DuplicateAddDigit;
    case DuplicateFileChoice::Skip: return DuplicateSkip;
    case DuplicateFileChoice::Stop: break;
    }
    stopped = true;
    return DuplicateSkip;
}

ExistingFiles::ExistingFiles(ExportHistory &history, std::atomic<bool> &exportStopped,
                             bool warnBeforeReplacingFiles)
    : m_history(history), m_exportStopped(exportStopped), m_warnBeforeReplacing(warnBeforeReplacingFiles)
{
}

bool ExistingFiles::isTaken(const QString &path) const
{
    return m_claimed.contains(path) || somethingExistsAt(path);
}

QString ExistingFiles::firstFreeNumberedPath(const QString &path) const
{
    const QFileInfo info(path);
    const QString extension = info.suffix();
    const QString name = info.completeBaseName();
    const QDir folder = info.dir();
    QString candidate = path;
    for (int number = 1; number <= maximumDuplicateNumber; ++number) {
        if (!m_claimed.contains(candidate)) {
            const PathPresence::Kind kind = presenceAt(candidate).kind;
            if (kind == PathPresence::Absent || kind == PathPresence::Unreachable)
                return candidate;
        }
        candidate = folder.filePath(name + QString::number(number) +
                                    (extension.isEmpty() ? QString() : QLatin1Char('.') + extension));
    }
    return candidate;
}

QString ExistingFiles::filePathAfterDuplication(const QString &path)
{
    const int answer = askWhatToDoWithDuplicateFileAlert(QFileInfo(path).fileName(), m_exportStopped);
    if (answer == DuplicateAddDigit) {
        const QString chosen = firstFreeNumberedPath(path);
        m_history.setLastLogEntry(chosen, row::exportFilePath);
        return chosen;
    }
    if (answer == DuplicateSkip) {
        m_history.setLastLogEntry(int(DuplicateSkipped), row::customErrorCode);
        m_history.setLastLogEntry(exportErrorMessage(DuplicateSkipped), row::customErrorMessage);
        return {};
    }
    // Replace: the old file stays until the new one is complete and renamed over it.
    m_history.setLastLogEntry(true, row::overwritePrevious);
    return path;
}

QString ExistingFiles::exportFilePath(const QString &path, QString *cannotWrite)
{
    const PathPresence presence = presenceAt(path);
    if (presence.kind == PathPresence::Unreachable) {
        if (cannotWrite)
            *cannotWrite = presence.reason;
        return {};
    }
    QString chosen;
    if (!m_claimed.contains(path) && presence.kind == PathPresence::Absent) {
        chosen = path;
    } else if (m_warnBeforeReplacing) {
        chosen = filePathAfterDuplication(path);
    } else if (m_claimed.contains(path)) {
        chosen = firstFreeNumberedPath(path);
        m_history.setLastLogEntry(chosen, row::exportFilePath);
    } else {
        m_history.setLastLogEntry(true, row::overwritePrevious);
        chosen = path;
    }
    if (chosen.isEmpty())
        return {};
    // Replace never takes the place of a folder or a FIFO, and a numbered name may be
    // one too long.
    const PathPresence target = chosen == path ? presence : presenceAt(chosen);
    if (target.kind == PathPresence::NotAFile || target.kind == PathPresence::Unreachable) {
        m_history.setLastLogEntry(false, row::overwritePrevious);
        if (cannotWrite)
            *cannotWrite = target.reason;
        return {};
    }
    claim(chosen);
    return chosen;
}

} // namespace vellora::exporting
