#pragma once

#include <QString>

// Keys of one name-component slot of the "File Naming" area (slots "0" to "8"), declared in
// the schema.
namespace vellora::model::keys::fileNaming {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaFileNamingSlot.inc"
#undef SETTING

} // namespace vellora::model::keys::fileNaming

// Keys of the arguments dictionary of one file-name composition.
namespace vellora::model::keys::fileNameArguments {

inline const QString documentName = QStringLiteral("documentName");
inline const QString pageSequence = QStringLiteral("pageSequence");

} // namespace vellora::model::keys::fileNameArguments
