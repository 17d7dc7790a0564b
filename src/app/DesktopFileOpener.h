#pragma once

#include "export/FileOpener.h"

namespace vellora::app {

// Opens files with the desktop's default application; the composition root hands it
// to the export run.
class DesktopFileOpener final : public exporting::FileOpener
{
public:
    bool openFile(const QString &path) override;
};

} // namespace vellora::app
