#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vellora::model {
class Preferences;
}

namespace vellora::exporting {

// Opens a file in the desktop's default application for its kind, or shows files in the
// file manager. The composition root hands the desktop's implementation to the export
// run and the windows; tests hand in a recording fake. Main thread only.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // False when no application could be asked to open it.
    virtual bool openFile(const QString &path) = 0;
    // Shows the files selected in the file manager (nothing for an empty list). False when
    // no file manager could be asked.
    virtual bool revealFiles(const QStringList &paths) = 0;

protected:
    FileOpener() = default;
    FileOpener(const FileOpener &) = delete;
    FileOpener &operator=(const FileOpener &) = delete;
};

// Opens the files of the run that just ended: the history rows from the last one back
// to the run's start (or an earlier conclusion), each file or warning row with code 0
// whose file still exists, so the last file written opens first. Returns how many
// were handed to the opener; `notOpened` (when given) receives, in the same order, the
// files the opener could not open. Main thread.
int openAllExportedFiles(FileOpener &opener, const QVariantList &outputLog, QStringList *notOpened = nullptr);

// The ending of a run: opens the run's files unless it was stopped or the
// preference `autoSwitchWhenFinished` is off. Call before the conclusion row is added.
int openExportedFilesAfterRun(FileOpener &opener, const QVariantList &outputLog, bool exportStopped,
                              const model::Preferences &preferences);

} // namespace vellora::exporting
