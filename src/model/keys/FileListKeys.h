#pragma once

#include <QString>

// Keys of one picture-list entry (a "File List" element), declared in the schema.
namespace vellora::model::keys::fileList {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaFileListEntry.inc"
#undef SETTING

} // namespace vellora::model::keys::fileList

// Keys of one run of consecutive entries from one folder (the folder list's rows).
namespace vellora::model::keys::folderList {

inline const QString folderPath = QStringLiteral("folderPath");
inline const QString fileCount = QStringLiteral("fileCount");
inline const QString firstListRow = QStringLiteral("firstListRow");

} // namespace vellora::model::keys::folderList
