#include "app/DesktopFileOpener.h"

#include "platform/WatchedProcess.h"
#include "workspace/FileManagerReveal.h"

#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace vellora::app {

namespace {

// How long a launcher may run before its file counts as opened: where no desktop service
// takes the file, the launcher runs the application itself and ends only with it.
constexpr int kSettleMilliseconds = 5000;

// Starts the launcher on `path`; `ended` (when set) tells whether it succeeded. Null when
// it cannot be started.
platform::WatchedProcess *launch(const QString &path, QObject *owner, std::function<void(bool)> ended = {})
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty())
        return nullptr;
    platform::WatchedProcess *process = platform::WatchedProcess::start(launcher, {path}, owner);
    if (process) {
        QObject::connect(process, &platform::WatchedProcess::ended, process,
                         [process, ended = std::move(ended)](bool succeeded) {
                             process->deleteLater();
                             if (ended)
                                 ended(succeeded);
                         });
    }
    return process;
}

} // namespace

bool DesktopFileOpener::openFile(const QString &path)
{
    return launch(path, this) != nullptr;
}

void DesktopFileOpener::openFiles(const QStringList &paths, const OpenFilesDone &done)
{
    struct Batch
    {
        QStringList paths;
        OpenFilesDone done;
        std::vector<bool> pending = std::vector<bool>(paths.size(), true);
        std::vector<bool> failed = std::vector<bool>(paths.size(), false);
        qsizetype left = paths.size();
    };
    const auto batch = std::make_shared<Batch>(Batch{paths, done});
    // The answer goes out once, when no file is pending, from the event loop: never
    // from within this call or a launcher's signal.
    const auto answer = [this, batch] {
        QTimer::singleShot(0, this, [batch] {
            QStringList notOpened;
            for (qsizetype i = 0; i < batch->paths.size(); ++i) {
                if (batch->failed[std::size_t(i)])
                    notOpened.append(batch->paths[i]);
            }
            if (batch->done)
                batch->done(notOpened);
        });
    };
    const auto settle = [batch, answer](std::size_t index, bool failed) {
        if (!batch->pending[index])
            return;
        batch->pending[index] = false;
        batch->failed[index] = failed;
        if (--batch->left == 0)
            answer();
    };
    if (paths.isEmpty())
        answer();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const auto ended = [settle, i](bool succeeded) { settle(std::size_t(i), !succeeded); };
        if (!launch(paths[i], this, ended))
            settle(std::size_t(i), true);
    }
    // A launcher still running by then has shown its application.
    QTimer::singleShot(kSettleMilliseconds, this, [batch, settle] {
        for (std::size_t i = 0; i < batch->pending.size(); ++i)
            settle(i, false);
    });
}

bool DesktopFileOpener::revealFiles(const QStringList &paths)
{
    // No file manager has a plain "come forward" call; opening a folder nobody asked for
    // would be worse than nothing.
    if (!paths.isEmpty())
        workspace::showItemsInFileManager(paths);
    return true;
}

} // namespace vellora::app
