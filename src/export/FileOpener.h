#pragma once

#include "model/SharedInstance.h"

#include <QString>
#include <QVariantList>

namespace vellora::model {
class Preferences;
}

namespace vellora::exporting {

// Opens a file in the desktop's default application for its kind. The application
// installs its implementation at start-up (constructing one makes it the shared
// instance); tests install a recording fake. Main thread only.
class FileOpener : public model::SharedInstance<FileOpener>
{
public:
    virtual ~FileOpener() = default;
    // False when no application could be asked to open it.
    virtual bool openFile(const QString &path) = 0;

protected:
    FileOpener() = default;
};

// Opens the files of the run that just ended: the history rows from the last one back
// to the run's start (or an earlier conclusion), each file or warning row with code 0
// whose file still exists, so the last file written opens first. Returns how many
// were handed to the opener; none without an opener. Main thread.
int openAllExportedFiles(const QVariantList &outputLog);

// The ending of a run: opens the run's files unless it was stopped or the
// preference `autoSwitchWhenFinished` is off. Call before the conclusion row is added.
int openExportedFilesAfterRun(const QVariantList &outputLog, bool exportStopped,
                              const model::Preferences &preferences);

} // namespace vellora::exporting
