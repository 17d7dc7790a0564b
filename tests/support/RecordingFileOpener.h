#pragma once

#include "export/FileOpener.h"

#include <QStringList>
#include <functional>

namespace vellora::testing {

// Stands in for the desktop: records the files it is asked to open, in order, and
// calls `onOpen` (when set) before answering.
class RecordingFileOpener final : public exporting::FileOpener
{
public:
    QStringList openedFiles;
    bool answer = true;
    std::function<void(const QString &path)> onOpen;

    bool openFile(const QString &path) override
    {
        openedFiles.append(path);
        if (onOpen)
            onOpen(path);
        return answer;
    }
};

} // namespace vellora::testing
