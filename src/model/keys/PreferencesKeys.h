#pragma once

#include <QString>

// Keys of the "Preferences" area, declared with their kinds and defaults in the schema.
namespace vellora::model::keys::preferences {

#define SETTING(name, ...) inline const QString name = QStringLiteral(#name);
#include "model/SchemaPreferences.inc"
#undef SETTING

} // namespace vellora::model::keys::preferences
