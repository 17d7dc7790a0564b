/*
 * Decides under which path an exported file is written when its name may be taken, on disk or by
 * an earlier claim. exportFilePath() looks at the disk, then takes the path, asks the user, adds a
 * number or replaces, and notes any departure from the plain case in the file's row.
 * DuplicateQuestionRelay carries a question to the main thread while the asking thread waits on
 * state shared with the posted job; closing the relay ends a wait that has no answer yet as Stop.
 */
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
#include <condition_variable>
#include <mutex>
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
    // lstat() looks at a symbolic link itself, so a link whose target is missing still counts as a
    // file here and not as a free name.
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

struct DuplicateQuestionRelay::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
};

DuplicateQuestionRelay::DuplicateQuestionRelay(QObject *mainThreadObject)
    : m_mainThreadObject(mainThreadObject), m_state(std::make_shared<State>())
{
}

DuplicateQuestionRelay::~DuplicateQuestionRelay()
{
    close();
}

DuplicateFileChoice DuplicateQuestionRelay::ask(ExistingFileQuestion &question, const QString &fileName)
{
    // A job posted to this same thread could not run while the call waits for it, so the question
    // is asked directly.
    if (QThread::currentThread() == m_mainThreadObject->thread())
        return question.askWhatToDoWithDuplicateFile(fileName);

    struct Answer
    {
        bool given = false;
        DuplicateFileChoice choice = DuplicateFileChoice::Stop;
    };
    const auto answer = std::make_shared<Answer>();
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed)
            return DuplicateFileChoice::Stop;
    }
    // The job holds the state and the answer, never the relay: the relay may be gone by
    // the time a modal question returns.
    platform::postToThread(m_mainThreadObject, [state = m_state, answer, &question, fileName] {
        {
            // The relay may close between posting and running; the question is then not shown.
            std::lock_guard lock(state->mutex);
            if (state->closed)
                return;
        }
        // Asked without the lock, so close() can get in and release the waiting thread while the
        // alert is still open.
        const DuplicateFileChoice choice = question.askWhatToDoWithDuplicateFile(fileName);
        std::lock_guard lock(state->mutex);
        answer->given = true;
        answer->choice = choice;
        state->changed.notify_all();
    });
    std::unique_lock lock(m_state->mutex);
    // The condition is tested under the lock before sleeping, so an answer or a close that came
    // earlier is not missed. An answer given before the close still counts.
    m_state->changed.wait(lock, [&] { return answer->given || m_state->closed; });
    return answer->given ? answer->choice : DuplicateFileChoice::Stop;
}

void DuplicateQuestionRelay::close()
{
    std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
    m_state->changed.notify_all();
}

DuplicateAnswer duplicateAnswer(DuplicateFileChoice choice, std::atomic<bool> &stopped)
{
    switch (choice) {
    case DuplicateFileChoice::Replace:
        return DuplicateReplace;
    case DuplicateFileChoice::AddDigit:
        return DuplicateAddDigit;
    case DuplicateFileChoice::Skip:
        return DuplicateSkip;
    case DuplicateFileChoice::Stop:
        break;
    }
    // Stop is answered as Skip for the file at hand, so callers need no separate case; the stop
    // itself travels in the flag.
    stopped = true;
    return DuplicateSkip;
}

ExistingFiles::ExistingFiles(std::atomic<bool> &exportStopped, bool warnBeforeReplacingFiles, DuplicateQuestion ask)
    : m_exportStopped(exportStopped), m_warnBeforeReplacing(warnBeforeReplacingFiles), m_ask(std::move(ask))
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
    // For "a.b.pdf" the name is "a.b" and the extension "pdf", so the numbered names run
    // "a.b1.pdf", "a.b2.pdf" and so on.
    const QString name = info.completeBaseName();
    const QDir folder = info.dir();
    QString candidate = path;
    for (int number = 1; number <= maximumDuplicateNumber; ++number) {
        if (!m_claimed.contains(candidate)) {
            const PathPresence::Kind kind = presenceAt(candidate).kind;
            // An unreachable candidate ends the search too; exportFilePath() looks at it again and
            // reports the reason. Folders and other non-files count as taken, so the next number
            // is tried.
            if (kind == PathPresence::Absent || kind == PathPresence::Unreachable)
                return candidate;
        }
        candidate = folder.filePath(name + QString::number(number)
                                    + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension));
    }
    return candidate;
}

QString ExistingFiles::filePathAfterDuplication(const QString &path, QVariantMap &fileRow)
{
    const DuplicateAnswer answer = duplicateAnswer(m_ask(QFileInfo(path).fileName()), m_exportStopped);
    if (answer == DuplicateAddDigit) {
        const QString chosen = firstFreeNumberedPath(path);
        ExportHistory::setRowEntry(fileRow, chosen, row::exportFilePath);
        return chosen;
    }
    // A Stop lands here too, so its file is logged as skipped.
    if (answer == DuplicateSkip) {
        ExportHistory::setRowEntry(fileRow, int(DuplicateSkipped), row::customErrorCode);
        ExportHistory::setRowEntry(fileRow, exportErrorMessage(DuplicateSkipped), row::customErrorMessage);
        return {};
    }
    // Replace: the old file stays until the new one is complete and renamed over it.
    ExportHistory::setRowEntry(fileRow, true, row::overwritePrevious);
    return path;
}

QString ExistingFiles::exportFilePath(const QString &path, QVariantMap &fileRow, QString *cannotWrite)
{
    const PathPresence presence = presenceAt(path);
    // Comes before the question, so the user is not asked about a path that cannot even be looked
    // up.
    if (presence.kind == PathPresence::Unreachable) {
        if (cannotWrite)
            *cannotWrite = presence.reason;
        return {};
    }
    QString chosen;
    if (!m_claimed.contains(path) && presence.kind == PathPresence::Absent) {
        chosen = path;
    } else if (m_warnBeforeReplacing) {
        chosen = filePathAfterDuplication(path, fileRow);
    } else if (m_claimed.contains(path)) {
        // Replacing without a warning is meant for files found on disk. A claimed path gets a
        // number instead, so that the earlier claim is not overwritten.
        chosen = firstFreeNumberedPath(path);
        ExportHistory::setRowEntry(fileRow, chosen, row::exportFilePath);
    } else {
        ExportHistory::setRowEntry(fileRow, true, row::overwritePrevious);
        chosen = path;
    }
    // Empty after Skip or Stop; cannotWrite stays untouched, which lets the caller tell this from
    // a path that cannot be written.
    if (chosen.isEmpty())
        return {};
    // Replace never takes the place of a folder or a FIFO, and a numbered name may be
    // one too long.
    const PathPresence target = chosen == path ? presence : presenceAt(chosen);
    if (target.kind == PathPresence::NotAFile || target.kind == PathPresence::Unreachable) {
        // Takes back the mark that Replace or the silent overwrite may have set, as nothing will
        // be overwritten.
        ExportHistory::setRowEntry(fileRow, false, row::overwritePrevious);
        if (cannotWrite)
            *cannotWrite = target.reason;
        return {};
    }
    claim(chosen);
    return chosen;
}

} // namespace vellora::exporting
