#pragma once

#include "export/FileOpener.h"

#include <QObject>

namespace vellora::app {

// Opens files with the desktop's default application through its launcher (xdg-open,
// found on the PATH) and shows them in the file manager; the composition root hands it
// to the export run and the windows. The launcher runs on its own: nothing waits on it.
class DesktopFileOpener final : public QObject, public exporting::FileOpener
{
    Q_OBJECT

public:
    DesktopFileOpener() = default;

    // False when there is no launcher or it cannot be started.
    bool openFile(const QString &path) override;
    // `done` comes on a later turn of the event loop, once each launcher has ended or
    // has run for a few seconds; files whose launcher could not start or ended with a
    // failure are not opened.
    void openFiles(const QStringList &paths, const OpenFilesDone &done) override;
    // Asks the file manager over D-Bus to show the files; their folders open instead when
    // none answers.
    bool revealFiles(const QStringList &paths) override;
};

} // namespace vellora::app
