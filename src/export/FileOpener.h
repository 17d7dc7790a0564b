#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace vellora::model {
class Preferences;
class UserInteraction;
} // namespace vellora::model

namespace vellora::exporting {

// Opens a file in the desktop's default application for its kind, or shows files in the
// file manager. The composition root hands the desktop's implementation to the export
// run and the windows; tests hand in a recording fake. Main thread only.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // The files of one openFiles() call that could not be opened, in the order given.
    using OpenFilesDone = std::function<void(const QStringList &notOpened)>;

    // False when no application could be asked to open it.
    virtual bool openFile(const QString &path) = 0;
    // Opens each file, never waiting on an application. `done` (when set) comes once,
    // on this thread, when every file has opened or failed to: no application could be
    // asked, or the one asked failed. It may come before the call returns. By default
    // each file goes to openFile().
    virtual void openFiles(const QStringList &paths, const OpenFilesDone &done);
    // Shows the files selected in the file manager (nothing for an empty list). False when
    // no file manager could be asked.
    virtual bool revealFiles(const QStringList &paths) = 0;

protected:
    FileOpener() = default;
    FileOpener(const FileOpener &) = delete;
    FileOpener &operator=(const FileOpener &) = delete;
};

// The files of the run that just ended: the history rows from the last one back to the
// run's start (or an earlier conclusion), each file or warning row with code 0 whose
// file still exists, so the last file written comes first. Gather them before the
// run's conclusion row is added.
QStringList exportedFilesToOpen(const QVariantList &outputLog);

// Opens the files of the run that just ended (exportedFilesToOpen) and returns how many
// were handed to the opener; `done` as for FileOpener::openFiles. Main thread.
int openAllExportedFiles(FileOpener &opener, const QVariantList &outputLog, const FileOpener::OpenFilesDone &done = {});

// The ending of a run: opens the run's files unless it was stopped or the
// preference `autoSwitchWhenFinished` is off. Call before the conclusion row is added.
int openExportedFilesAfterRun(FileOpener &opener, const QVariantList &outputLog, bool exportStopped,
                              const model::Preferences &preferences);

// Tells in one alert that the desktop could not open `paths` (exported files, in the
// order they were written), naming the first few.
void alertFilesNotOpened(model::UserInteraction &user, const QStringList &paths);

} // namespace vellora::exporting
