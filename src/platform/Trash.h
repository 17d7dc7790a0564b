#pragma once

#include <QString>
#include <QStringList>

namespace vellora::platform {

// True when the path lies inside one of the user's trash folders (the XDG trash):
// the home trash, and the per-volume ".Trash-<uid>" or ".Trash/<uid>" folder at the
// top of the volume that holds the path.
bool isTrashedFileAtPath(const QString &path);

// The trash folders that could hold the path, as absolute paths: the home trash
// under $XDG_DATA_HOME (and under ~/.local/share) and the per-volume ones.
QStringList trashFoldersForPath(const QString &path);

} // namespace vellora::platform
