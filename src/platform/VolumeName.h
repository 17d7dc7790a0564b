#pragma once

#include <QString>

namespace vellora::platform {

// The name of the volume (mounted file system) holding an existing path: its label,
// else the folder name of its mount point. "" when the path does not exist or the
// volume has neither (the root file system without a label).
QString volumeNameForFilePath(const QString &path);

// The volume name for a caption: the path is cleaned and walked up to its nearest
// existing ancestor first; "-" for an empty path or when no name can be found.
QString volumeNameForPath(const QString &path);

} // namespace vellora::platform
