#pragma once

#include "export/FileOpener.h"

#include <QStringList>

namespace vellora::testing {

// Stands in for the desktop: records the files it is asked to open, in order.
// Construct one in a test to install it; it uninstalls itself when destroyed.
class RecordingFileOpener final : public exporting::FileOpener
{
public:
    QStringList openedFiles;
    bool answer = true;

    bool openFile(const QString &path) override
    {
        openedFiles.append(path);
        return answer;
    }
};

} // namespace vellora::testing
