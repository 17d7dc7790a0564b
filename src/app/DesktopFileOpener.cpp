#include "app/DesktopFileOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace vellora::app {

bool DesktopFileOpener::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace vellora::app
