#pragma once

#include "export/FileOpener.h"

#include <QStringList>
#include <functional>

namespace vellora::testing {

// Stands in for the desktop: records the files it is asked to open, in order, and
// calls `onOpen` (when set) before answering; records each list it is asked to reveal.
class RecordingFileOpener final : public exporting::FileOpener
{
public:
    QStringList openedFiles;
    QList<QStringList> revealedFiles;
    bool answer = true;
    std::function<void(const QString &path)> onOpen;

    bool openFile(const QString &path) override
    {
        openedFiles.append(path);
        if (onOpen)
            onOpen(path);
        return answer;
    }

    bool revealFiles(const QStringList &paths) override
    {
        revealedFiles.append(paths);
        return answer;
    }
};

} // namespace vellora::testing
