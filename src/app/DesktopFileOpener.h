#pragma once

#include "export/FileOpener.h"

namespace vellora::app {

// Opens files with the desktop's default application. Create one at start-up and keep
// it alive for the run; constructing it installs it.
class DesktopFileOpener final : public exporting::FileOpener
{
public:
    bool openFile(const QString &path) override;
};

} // namespace vellora::app
