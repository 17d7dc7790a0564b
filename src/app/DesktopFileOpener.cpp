#include "app/DesktopFileOpener.h"

#include "workspace/FileManagerReveal.h"

#include <QDesktopServices>
#include <QUrl>

namespace vellora::app {

bool DesktopFileOpener::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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
