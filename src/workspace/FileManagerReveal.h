#pragma once

#include <QStringList>

namespace vellora::workspace {

// Asks the desktop's file manager, over D-Bus and without waiting, to show the files
// selected in their folders; without a file manager that answers, each folder opens once,
// in the order of the files. Main thread.
void showItemsInFileManager(const QStringList &paths);

} // namespace vellora::workspace
