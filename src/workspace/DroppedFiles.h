#pragma once

#include <QStringList>

namespace vellora::workspace {

// The files that dropped or chosen paths stand for, in the order they are found (never
// sorted; a file reached twice is listed twice). A dropped file is taken as itself; a
// folder gives its files, and with `includeSubfolders` those of its subfolders at every
// depth. Left out: dot-named items, names the folder's ".hidden" file lists, packages
// (never entered), ".DS_Store", missing files and broken links, and with
// `importOnlyImages` files that are no pictures. A symbolic link to a file gives the
// file it points to; a link to a folder is never entered, so a link loop cannot hang.
//
// Files and folders whose names are not text (platform::UnnamedItem) cannot be taken:
// their names are added to `leftOut` when given.
//
// Reads the file system; safe on any thread.
QStringList expandedFilePathsForDroppedPaths(const QStringList &paths, bool importOnlyImages, bool includeSubfolders,
                                             QStringList *leftOut = nullptr);

} // namespace vellora::workspace
