#pragma once

#include "export/FileOpener.h"

namespace vellora::app {

// Opens files with the desktop's default application and shows them in the file
// manager; the composition root hands it to the export run and the windows.
class DesktopFileOpener final : public exporting::FileOpener
{
public:
    bool openFile(const QString &path) override;
    // Asks the file manager over D-Bus to show the files; their folders open instead when
    // none answers.
    bool revealFiles(const QStringList &paths) override;
};

} // namespace vellora::app
